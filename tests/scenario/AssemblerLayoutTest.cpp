/*
 * Pins the byte layout of scenario records with one table of source lines and expected bytes. The
 * table serves twice: each line must assemble to its bytes, and the assembled bytes must
 * disassemble to a line that gives them again. Other tests cover long records and the length byte,
 * the errors for faulty lines and the refusal of Shift-JIS source. A row added to the table is
 * covered both ways.
 */
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScenarioDisassembler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using fixtures::AssembleRecord;
using Bytes = std::vector<std::uint8_t>;

// "XX XX ..." to bytes, so the expected layouts read like a hex dump.
Bytes Hex(const char* text) {
    // Builds a byte from every two hex digits and skips other characters without resetting the
    // count, so spaces are only for the eye. "2C" gives 2 * 16 + 12 = 44. A lone digit at the end
    // is dropped without an error, so a mistyped row shows up only as a mismatch.
    Bytes out;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) continue;
        value = value * 16 + static_cast<unsigned>(d);
        if (++digits == 2) {
            out.push_back(static_cast<std::uint8_t>(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

// Both sides of a comparison go through this, so a failure shows two hex lines in the form used by
// the table.
std::string Dump(const Bytes& bytes) {
    std::string out;
    // Two digits, a space and the terminating zero fill the 4 characters exactly.
    char b[4];
    for (std::uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        out += b;
    }
    return out;
}

// Line is char8_t so that the assembler gets UTF-8 whatever plain literals are compiled to.
// Expected is read by Hex. For example, "reg 5 += -1" gives 07 52 2B 05 00 FF FF: 7 bytes in all,
// opcode 52, '+' as 2B, then register 5 and -1 as 16-bit little-endian values.
struct LayoutCase {
    const char8_t* Line;
    const char* Expected;
};

// Each record kind as the interpreter reads it: the length byte counting
// itself, the opcode, the payload with little-endian integers and
// zero-terminated Shift-JIS texts.
const LayoutCase Layouts[] = {
    {u8"msg 70000", "06 07 70 11 01 00"},
    {u8"text \"こんにちは\"", "0D 09 82 B1 82 F1 82 C9 82 BF 82 CD 00"},
    {u8"text \"A/n\"", "06 09 41 2F 6E 00"},
    {u8"pageend", "02 0A"},
    {u8"number -2", "04 01 FE FF"},
    {u8"nop", "02 00"},
    {u8"window イベント", "0B 4C 83 43 83 78 83 93 83 67 00"},
    {u8"closewindow イベント", "0C 4C 2D 83 43 83 78 83 93 83 67 00"},
    {u8"label start", "08 3A 73 74 61 72 74 00"},
    {u8"jump @b:x", "07 21 40 62 3A 78 00"},
    {u8"call sub", "07 21 21 73 75 62 00"},
    {u8"call @b:x", "08 21 21 40 62 3A 78 00"},
    {u8"end", "02 40"},
    {u8"end FF", "02 FF"},
    {u8"title \"T\"", "04 26 54 00"},
    {u8"flag 12 on", "05 46 2B 0C 00"},
    {u8"flag 1023 off", "05 46 2D FF 03"},
    {u8"flag 2 'x'", "05 46 78 02 00"},
    {u8"reg 1 00 2", "07 52 00 01 00 02 00"},
    {u8"if flag 7 '*'", "07 2E 01 46 2A 07 00"},
    {u8"reg 5 = 3", "07 52 3D 05 00 03 00"},
    {u8"reg 5 += -1", "07 52 2B 05 00 FF FF"},
    {u8"reg 5 -= 2", "07 52 2D 05 00 02 00"},
    {u8"reg 5 '?' 2", "07 52 3F 05 00 02 00"},
    {u8"countdown 30", "04 43 1E 00"},
    {u8"host アタックモード", "11 3E 83 41 83 5E 83 62 83 4E 83 82 81 5B 83 68 00"},
    {u8"host", "02 3E"},
    {u8"picture 0 10 -20 \"EV\\EV01\"", "10 47 00 00 0A 00 EC FF 45 56 5C 45 56 30 31 00"},
    {u8"picture 3 0 0 \"\"", "09 47 03 00 00 00 00 00 00"},
    {u8"transition 23", "04 7E 17 00"},
    {u8"effect 0", "04 2A 00 00"},
    {u8"overlay O \"b.p\"", "08 50 4F 00 62 2E 70 00"},
    {u8"overlay A w \"b.a\"", "08 50 41 77 62 2E 61 00"},
    {u8"overlay M H \"s.u\"", "08 50 4D 48 73 2E 75 00"},
    {u8"overlay M \"\"", "05 50 4D 00 00"},
    {u8"overlay nop", "03 50 00"},
    {u8"slider 7 b.p t c", "0C 42 07 00 62 2E 70 00 74 00 63 00"},
    {u8"speaker \"ミナ\" face1", "0D 25 83 7E 83 69 00 66 61 63 65 31 00"},
    {u8"speaker \"ミナ\"", "08 25 83 7E 83 69 00 00"},
    {u8"speaker", "04 25 00 00"},
    {u8"button place 10 20 0 40", "0B 24 5B 0A 00 14 00 00 00 28 00"},
    {u8"button shuffle", "03 24 2A"},
    {u8"button 1 2 \"c\" t image m", "0D 24 01 00 02 00 63 00 74 00 4D 6D 00"},
    {u8"button 1 2 c t anim m", "0D 24 01 00 02 00 63 00 74 00 41 6D 00"},
    {u8"button 1 2 c t pattern m", "0D 24 01 00 02 00 63 00 74 00 4F 6D 00"},
    {u8"button 0 0 c t layout 選択パネル", "15 24 00 00 00 00 63 00 74 00 91 49 91 F0 83 70 83 6C 83 8B 00"},
    {u8"button remove c", "0B 24 00 00 00 00 2D 63 00 00 00"},
    {u8"choice c t", "06 3F 63 00 74 00"},
    {u8"choice clear", "03 3F 00"},
    {u8"se 250 1 \"a.wav\"", "0C 57 FA 00 01 00 61 2E 77 61 76 00"},
    {u8"se -5 0 a", "08 57 FB FF 00 00 61 00"},
    {u8"se stop", "07 57 00 00 00 00 00"},
    {u8"music play 3", "05 4D 00 03 00"},
    {u8"music fadein 4", "05 4D 3C 04 00"},
    {u8"music fadeout", "05 4D 3E 01 00"},
    {u8"music stop", "05 4D 00 00 00"},
    {u8"voice 3 4096 512", "16 23 00 00 00 00 00 00 00 00 03 00 00 00 00 10 00 00 00 02 00 00"},
    {u8"voice second 3 4096 512", "16 23 00 00 00 00 00 00 00 00 03 00 00 00 00 10 00 80 00 02 00 00"},
    {u8"voice file 2 \"v.ogg\"", "18 23 00 00 00 00 00 00 00 00 02 00 FF 00 00 00 00 00 76 2E 6F 67 67 00"},
    {u8"record 'Z' 01 i16:-2 \"ab\" 00", "08 5A 01 FE FF 61 62 00"},
    {u8"record 0A", "02 0A"},

    // Control commands.
    {u8"stop", "03 2E 00"},
    {u8"if flag 7 on", "07 2E 01 46 2B 07 00"},
    {u8"ifnot flag 7 off", "07 2E 02 46 2D 07 00"},
    {u8"if reg 1 == 5", "0B 2E 01 52 43 3D 3D 01 00 05 00"},
    {u8"if reg 1 < 5", "0B 2E 01 52 43 3C 00 01 00 05 00"},
    {u8"if reg 1 <= reg 2", "0B 2E 01 52 52 3C 3D 01 00 02 00"},
    {u8"if reg 1 > -1", "0B 2E 01 52 43 3E 00 01 00 FF FF"},
    {u8"ifnot reg 1 >= 5", "0B 2E 02 52 43 3E 3D 01 00 05 00"},
    {u8"if seen s1", "07 2E 01 40 73 31 00"},
    {u8"else", "03 2E 03"},
    {u8"endif", "03 2E 04"},
    {u8"waitchoice", "03 2E 05"},
    {u8"return", "03 2E 06"},
    {u8"windowtoggled 0", "03 2E 09"},
    {u8"windowtoggled 1", "03 2E 0A"},
    {u8"option", "03 2E 0B"},
    {u8"option2", "03 2E 0C"},
    {u8"instant on", "03 2E 0D"},
    {u8"instant off", "03 2E 0E"},
    {u8"timerstart", "03 2E 10"},
    {u8"timerwait 1000", "07 2E 11 E8 03 00 00"},
    {u8"loadimages NAMES.mbf", "0D 2E 12 4E 41 4D 45 53 2E 6D 62 66 00"},
    {u8"freeimages N", "05 2E 13 4E 00"},
    {u8"menu m.mbf", "09 2E 14 6D 2E 6D 62 66 00"},
    {u8"menuclose", "03 2E 15"},
    {u8"menu2 m", "05 2E 16 6D 00"},
    {u8"menu2close", "03 2E 17"},
    {u8"subwindowclose", "03 2E 18"},
    {u8"showwindowfade", "03 2E 19"},
    {u8"disableunseencg", "03 2E 1A"},
    {u8"check k", "05 2E 1B 6B 00"},
    {u8"uncheck *SEL", "08 2E 1C 2A 53 45 4C 00"},
    {u8"menuvalue -1", "05 2E 1D FF FF"},
    {u8"scenariofilter 1", "04 2E 1E 01"},
    {u8"ifseen s", "05 2E 1F 73 00"},
    {u8"ifunseen s", "05 2E 20 73 00"},
    {u8"disable k", "05 2E 21 6B 00"},
    {u8"scriptcmd \"go on\"", "09 2E 22 67 6F 20 6F 6E 00"},
    {u8"clip loop c", "06 2E 23 4C 63 00"},
    {u8"clip once c", "06 2E 23 4E 63 00"},
    {u8"filterreturn", "03 2E 24"},
    {u8"cornerwait", "03 2E 28"},
    {u8"drawpart p", "05 2E 29 70 00"},
    {u8"pan 12 0 5 -1", "0B 2E 2A 0C 00 00 00 05 00 FF FF"},
    {u8"waitanim", "03 2E 2B"},
    {u8"hidewindows", "03 2E 2C"},
    {u8"waitvoice", "03 2E 2D"},
    {u8"cmd 39 i16:7", "05 2E 27 07 00"},
    {u8"cmd 8", "03 2E 08"},

    // Texts with raw bytes, and the prefixes that damage a record.
    {u8"text \"あ\" + 82", "06 09 82 A0 82 00"},
    {u8"text \"\" + 00 41 + \"B\"", "06 09 00 41 42 00"},
    {u8"text \"say \"\"hi\"\"\"", "0B 09 73 61 79 20 22 68 69 22 00"},
    {u8"[length 250] text \"ab\"", "FA 09 61 62 00"},
    {u8"[length 1] reg 1 = 1", "01 52 3D 01 00 01 00"},
    {u8"[noterm] jump start", "07 21 73 74 61 72 74"},
    {u8"[size 8] text \"ab\"", "08 09 61 62 00 00 00 00"},
};

TEST(AssemblerLayoutTest, EveryRecordKindHasItsByteLayout) {
    for (const LayoutCase& c : Layouts) {
        // C++20 deletes stream output of char8_t text, so the failure messages need a plain
        // string.
        const std::string line(fixtures::Utf8(c.Line));
        Bytes actual;
        // A row that throws is reported and passed over; uncaught, it would end the test and hide
        // the rows after it.
        try {
            actual = AssembleRecord(c.Line);
        } catch (const std::exception& e) {
            ADD_FAILURE() << line << ": " << e.what();
            continue;
        }
        EXPECT_EQ(Dump(actual), Dump(Hex(c.Expected))) << line;
    }
}

TEST(AssemblerLayoutTest, ARecordOf200BytesKeepsItsLengthByte) {
    // 200 is above 127, so a length handled as a signed char would turn into -56.
    const Bytes record = AssembleRecord(u8"[size 200] text \"long\"");
    ASSERT_EQ(record.size(), 200u);
    EXPECT_EQ(record[0], 200);
    // The same size without a prefix: length byte, opcode and final zero are 3 bytes, and 3 + 197
    // = 200.
    const Bytes natural = AssembleRecord("text \"" + std::string(197, 'x') + "\"");
    ASSERT_EQ(natural.size(), 200u);
    EXPECT_EQ(natural[0], 200);
}

// Message is looked for anywhere in the error text, so the wording around it is free to change.
struct BadLine {
    const char8_t* Line;
    const char* Message;  // a part of the error
};

TEST(AssemblerLayoutTest, MistakesNameTheLineAndTheFault) {
    // Some rows fail for less plain reasons. 40000 would fit two bytes only as an unsigned number,
    // and reg takes signed ones. "[size 3]" is too small because "abc" needs 3 + 3 = 6 bytes.
    // "button 91" would start its payload with 91 = 5B, the byte that marks "button place" in the
    // layouts above, so the two records could not be told apart.
    const BadLine bad[] = {
        {u8"frobnicate 3", "not a record"},
        {u8"reg 5 = 40000", "outside"},
        {u8"flag 3 maybe", "not on, off"},
        {u8"music loud 3", "not one of"},
        {u8"text \"open", "no closing quote"},
        {u8"countdown", "missing"},
        {u8"countdown 3 4", "left over"},
        {u8"[noterm] pageend", "[noterm]"},
        {u8"[size 3] text \"abc\"", "smaller"},
        {u8"button 91 0 c t layout L", "place or shuffle"},
        {u8"record 'Z' zz", "not a hex byte"},
    };
    for (const BadLine& b : bad) {
        const std::string line(fixtures::Utf8(b.Line));
        try {
            AssembleRecord(b.Line);
            ADD_FAILURE() << line << " was accepted";
        } catch (const fixtures::ScenarioSourceError& e) {
            // Only ScenarioSourceError is caught; another exception type leaves the loop and fails
            // the test.
            const std::string what = e.what();
            EXPECT_NE(what.find(b.Message), std::string::npos) << line << " gave: " << what;
            EXPECT_NE(what.find("line 1"), std::string::npos) << what;
        }
    }
    // 254 letters and 3 bytes of framing make 257, more than the 255 a length byte can hold.
    EXPECT_THROW(AssembleRecord("text \"" + std::string(254, 'x') + "\""), fixtures::ScenarioSourceError);
}

// こ is 82 B1 in Shift-JIS, and 82 cannot start a character in UTF-8, which is how such a source
// can be recognised.
TEST(AssemblerLayoutTest, AShiftJisSourceIsRefused) {
    // A plain literal is Shift-JIS already; converting it again would garble
    // every text, so the assembler says so instead.
    EXPECT_THROW(AssembleRecord(std::string_view("text \"こんにちは\"")), fixtures::ScenarioSourceError);
}

} // namespace

namespace {

TEST(AssemblerLayoutTest, EveryRecordDisassemblesToALineOfTheSameBytes) {
    for (const LayoutCase& c : Layouts) {
        // Starts from the assembled bytes, not from Expected, so this test shows that the trip
        // back works but not that the layout is right; the first test does that.
        Bytes record = AssembleRecord(c.Line);
        // A record whose length byte lies about its size is only framing in
        // a script, so it goes through as one.
        const bool framed = record[0] == record.size();
        // "[length 250] text "ab"" is such a case: FA 09 61 62 00 claims 250 bytes and has 5. The
        // added zero ends the script, as the result of AssembleScript must end too for the bytes
        // to match.
        if (!framed) record.push_back(0);
        const std::string line = framed ? fixtures::DisassembleRecord(record) : fixtures::DisassembleScript(record);
        Bytes again;
        try {
            // Uses the counterpart of the call that made the line: a single record goes back as a
            // record, a script as a script.
            again = framed ? AssembleRecord(line) : fixtures::AssembleScript(line);
        } catch (const std::exception& e) {
            ADD_FAILURE() << fixtures::Utf8(c.Line) << " came back as " << line << ": " << e.what();
            continue;
        }
        // Only bytes are compared, since the line may differ from the row's: "pageend" and "record
        // 0A" both give 02 0A, so they come back as the same text.
        EXPECT_EQ(Dump(again), Dump(record)) << fixtures::Utf8(c.Line) << " came back as " << line;
    }
}

} // namespace
