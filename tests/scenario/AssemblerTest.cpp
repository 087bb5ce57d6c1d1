/*
 * Checks the scenario assembler against exact bytes written out by hand, and the disassembler by
 * feeding its listings back in. A script record or table entry opens with a byte that counts the
 * whole of it, itself included, and a final 0 closes the script or table. The early tests fix that
 * layout, the directives that break it on purpose, and the helpers that walk records and find
 * labels. The round trips at the end lean on that base: they compare bytes before and after, so
 * they can only show that the two directions agree.
 */
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScenarioDisassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using fixtures::AssembleNameTable;
using fixtures::AssembleScenario;
using fixtures::AssembleScript;
using fixtures::DisassembleNameTable;
using fixtures::DisassembleScript;
using Bytes = std::vector<std::uint8_t>;

using fixtures::Utf8;

// Script files and name tables share one list, in the order their headings appear in the source. A
// label before a trailing comment and a jump into another file check that the text after ';' is
// dropped and that the '@file:label' form stays in the record.
TEST(AssemblerTest, SectionsBecomeEntriesInSourceOrder) {
    const fixtures::AssembledScenario s = AssembleScenario(u8R"(
        ; the opening
        file start
        label top        ; a label
        jump @回想A:here
        table RegTbl
        var SYS.STAGE = 5
        file 回想A
        label here
        end
        table FlgTbl
    )");
    ASSERT_EQ(s.Entries.size(), 4u);
    EXPECT_EQ(s.Entries[0].Name, "start");
    EXPECT_EQ(s.Entries[1].Name, "RegTbl");
    EXPECT_EQ(s.Entries[2].Name, "回想A");  // Shift-JIS, as the player asks for it
    EXPECT_EQ(s.Entries[3].Name, "FlgTbl");
    // The first record is 6 bytes: length, ':', three letters and a 0. The jump is 14: length,
    // '!', '@', four bytes for the two kanji, 'A', ':', four letters and a 0. The last 0 ends the
    // script and belongs to no record.
    EXPECT_EQ(s["start"], (Bytes{6, ':', 't', 'o', 'p', 0, 14, '!', '@', 0x89, 0xF1, 0x91, 0x7A, 'A', ':', 'h',
                                 'e', 'r', 'e', 0, 0}));
    // The value sits between length and name, low byte first: 1 + 2 + 9 letters + 1 for the 0
    // gives 13.
    EXPECT_EQ(s["RegTbl"], (Bytes{13, 5, 0, 'S', 'Y', 'S', '.', 'S', 'T', 'A', 'G', 'E', 0, 0}));
    // A table without entries still gets its final 0, so the entry is one byte long and not empty.
    EXPECT_EQ(s["FlgTbl"], Bytes{0});
    EXPECT_THROW(s["missing"], std::out_of_range);
}

TEST(AssemblerTest, TheExampleOfTheFormatsDescriptionAssembles) {
    const fixtures::AssembledScenario s = AssembleScenario(u8R"(
      file start                      ; a script file, the entry "start"
      label start                     ; ':' record
      msg 12                          ; 0x07 message number
      speaker "ミナ" "mina_smile"     ; '%' name and face
      text "こんにちは。/n"           ; 0x09 text (the text codes stay as written)
      pageend                         ; 0x0a
      reg 5 = 3                       ; 'R': also += and -=
      flag 12 on                      ; 'F': on or off
      if reg 5 >= 3                   ; '.' 1 with a register test
        jump @other:here              ; '!' jump to a label of another file
      else                            ; '.' 3
        call sub                      ; '!' call: the target gets its leading '!'
      endif                           ; '.' 4
      end                             ; '@'

      file other
      label here
      return                          ; '.' 6

      table RegTbl                    ; a name table (FlgTbl the same way)
      var SYS.STAGE = 5
      var SYS.SEL2 = -1
    )");
    ASSERT_EQ(s.Entries.size(), 3u);
    // Thirteen statements give thirteen offsets, so the walk does not count the final 0 as a
    // record.
    EXPECT_EQ(fixtures::RecordOffsets(s["start"]).size(), 13u);
    EXPECT_EQ(s["other"], (Bytes{7, ':', 'h', 'e', 'r', 'e', 0, 3, '.', 6, 0}));
}

TEST(AssemblerTest, NameTableEntriesHaveTheirLayout) {
    // -1 is stored as FF FF and 1023, which is 0x03FF, as FF 03. The quoted name takes two bytes a
    // character, so its entry is 1 + 2 + 4 + 1 = 8 long.
    EXPECT_EQ(AssembleNameTable(u8"var SYS.SEL2 = -1\nvar \"体力\" = 1023"),
              (Bytes{12, 0xFF, 0xFF, 'S', 'Y', 'S', '.', 'S', 'E', 'L', '2', 0, 8, 0xFF, 0x03, 0x91, 0xCC, 0x97,
                     0xCD, 0, 0}));
    // The entries a reader must survive: 1 or 2 bytes, no terminator, a
    // length running past the table, no final 0.
    EXPECT_EQ(AssembleNameTable(u8"bytes 01\nbytes 02 05"), (Bytes{1, 2, 5, 0}));
    // Without the terminator the length drops to 5 (1 + 2 + 2) as well. The 0 after 'B' is
    // therefore the end of the table, not of the name.
    EXPECT_EQ(AssembleNameTable(u8"[noterm] var AB = 1"), (Bytes{5, 1, 0, 'A', 'B', 0}));
    // [length 90] changes only the count; the bytes after it stay as they were. Here the 0 is the
    // name's own terminator, since nofinalzero leaves out the one that closes the table.
    EXPECT_EQ(AssembleNameTable(u8"[length 90] var AB = 1\nnofinalzero"), (Bytes{90, 1, 0, 'A', 'B', 0}));
    // An entry counts its own length in a byte of at most 127.
    EXPECT_THROW(AssembleNameTable("var " + std::string(124, 'x') + " = 1"), fixtures::ScenarioSourceError);
    // 123 letters make 1 + 2 + 123 + 1 = 127, the longest entry allowed; the 124 above make 128
    // and are refused.
    EXPECT_NO_THROW(AssembleNameTable("var " + std::string(123, 'x') + " = 1"));
    // A script statement is refused inside a name table.
    EXPECT_THROW(AssembleNameTable(u8"text \"a\""), fixtures::ScenarioSourceError);
}

// The directives bend one property at a time, so a reader can be given a known defect. [length n]
// alters the count and keeps the real bytes: the text record is truly 5 long but says 9, and the
// nop says 1 though its opcode byte still follows. A bytes line gets no length of its own, but the
// final 0 is still added.
TEST(AssemblerTest, NamedMalformedScriptsHaveTheirBytes) {
    struct Case {
        const char* Name;
        const char8_t* Source;
        Bytes Expected;
    };
    const Case cases[] = {
        {"no final 0", u8"pageend\nnofinalzero", {2, 0x0A}},
        {"a length running past the end", u8"[length 9] text \"ab\"", {9, 9, 'a', 'b', 0, 0}},
        {"length 1", u8"[length 1] nop\npageend", {1, 0, 2, 0x0A, 0}},
        {"an unterminated target", u8"[noterm] jump ab\nnofinalzero", {4, '!', 'a', 'b'}},
        {"raw bytes", u8"bytes 2E 01 'F' \"+\" i16:-1", {0x2E, 1, 'F', '+', 0xFF, 0xFF, 0}},
        {"a 200-byte record", u8"[size 200] title x", {}},
    };
    for (const Case& c : cases) {
        const Bytes actual = AssembleScript(c.Source);
        // An empty Expected marks the long record, which is checked by size and first two bytes
        // instead of 200 listed ones. The size is 201 because of the final 0.
        if (c.Expected.empty()) {
            ASSERT_EQ(actual.size(), 201u) << c.Name;
            EXPECT_EQ(actual[0], 200) << c.Name;
            EXPECT_EQ(actual[1], '&') << c.Name;
            continue;
        }
        EXPECT_EQ(actual, c.Expected) << c.Name;
    }
}

TEST(AssemblerTest, PadtoAndRepeatMakeLargeScripts) {
    // padto fills up to an absolute offset, so label b starts at exactly 140000 whatever came
    // before. The total adds 4 bytes for that label, three 7-byte reg records and the final 0.
    const Bytes big = AssembleScript(u8"label a\npadto 140000\nlabel b\nrepeat 3 reg 1 += 1");
    ASSERT_EQ(big.size(), 140000u + 4 + 3 * 7 + 1);
    // A label's position is the first byte after its record, where the script would go on: 140000
    // + 4.
    EXPECT_EQ(fixtures::LabelPosition(big, "b"), 140004u);
    // Only records of opcode 0 fill the gap, and the walk lands on "b".
    const std::vector<std::size_t> offsets = fixtures::RecordOffsets(big);
    for (std::size_t at : offsets) {
        // Offset 0 is label a, which is no filler, and from 140000 on the real records start
        // again.
        if (at > 0 && at < 140000) {
            ASSERT_EQ(big[at + 1], 0) << at;
        }
    }
    // The last four offsets are label b and the three reg records, so the fourth from the end must
    // be the padding's target. The filler records have to add up to the gap exactly for this to
    // hold.
    EXPECT_EQ(offsets[offsets.size() - 4], 140000u);
    // Two reg records take 14 bytes after the label, so this is the length byte of the third.
    EXPECT_EQ(big[140000 + 4 + 14], 7);
    EXPECT_EQ(big.back(), 0);

    // The inner block is expanded within each outer pass: nop, pageend, pageend, and the same
    // again. repeat 0 drops its body, so no '@' record appears.
    EXPECT_EQ(AssembleScript(u8"repeat 2\nnop\nrepeat 2\npageend\nendrepeat\nendrepeat\nrepeat 0\nend\nendrepeat"),
              (Bytes{2, 0, 2, 0x0A, 2, 0x0A, 2, 0, 2, 0x0A, 2, 0x0A, 0}));
    EXPECT_THROW(AssembleScript(u8"repeat 2\nnop"), fixtures::ScenarioSourceError);
    try {
        AssembleScenario(u8"file a\nrepeat 2\nfile b\nendrepeat");
        ADD_FAILURE() << "a repeat ran on into the next file";
    } catch (const fixtures::ScenarioSourceError& e) {
        EXPECT_EQ(std::string(e.what()), "line 2: repeat without its endrepeat\n    repeat 2");
    }
    EXPECT_THROW(AssembleScript(u8"endrepeat"), fixtures::ScenarioSourceError);
    // Ten million records of 255 bytes would come to about 2.5 GB, so the assembler has to refuse
    // the count instead of building the result.
    EXPECT_THROW(AssembleScript(u8"repeat 10000000 [size 255] nop"), fixtures::ScenarioSourceError);

    // The smallest record is a length and an opcode, so a gap of 2 can be filled and a gap of 1
    // cannot. In the last case label abc already takes 6 bytes, and padding cannot go back to 3.
    EXPECT_EQ(AssembleScript(u8"padto 2"), (Bytes{2, 0, 0}));
    EXPECT_THROW(AssembleScript(u8"padto 1"), fixtures::ScenarioSourceError);
    EXPECT_THROW(AssembleScript(u8"label abc\npadto 3"), fixtures::ScenarioSourceError);
}

// Both names take 8 bytes, so "start" gives 8 and the first "Start" gives 16. A later label of the
// same name is ignored, case counts, and the beginning of a name is no match.
TEST(AssemblerTest, LabelPositionFindsTheFirstExactName) {
    const Bytes s = AssembleScript(u8"label start\nlabel Start\npageend\nlabel Start");
    EXPECT_EQ(fixtures::LabelPosition(s, "Start"), 16u);
    EXPECT_EQ(fixtures::LabelPosition(s, "start"), 8u);
    EXPECT_FALSE(fixtures::LabelPosition(s, "star"));
}

// The records start at 0, 8 and 13 (lengths 8, 5 and 2), the final 0 is at 15 and the size is 16.
// The cases cover a record's start, its inside, the final 0 and the first offset beyond the
// script. At a start the preceding record is named too, except at 0, which has none.
TEST(AssemblerTest, DescribePositionNamesTheRecordAtAProgramCounter) {
    const Bytes s = AssembleScript(u8"label start\ntext \"あ\"\npageend");
    const struct {
        std::size_t Position;
        const char8_t* Expected;
    } cases[] = {
        {0, u8"offset 0: label start"},
        {8, u8"offset 8: text \"あ\" (after label start)"},
        {10, u8"offset 10: inside the record at 8: text \"あ\""},
        {13, u8"offset 13: pageend (after text \"あ\")"},
        {15, u8"offset 15: the final 0 (after pageend)"},
        {16, u8"offset 16: past the end of the 16 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixtures::DescribePosition(s, c.Position), Utf8(c.Expected));
}

TEST(AssemblerTest, AByteOrderMarkAndWindowsLineEndsAreIgnored) {
    EXPECT_EQ(AssembleScript("\xEF\xBB\xBFpageend\r\nend\r\n"), (Bytes{2, 0x0A, 2, '@', 0}));
}

TEST(AssemblerTest, ErrorsGiveTheLineNumber) {
    try {
        AssembleScenario(u8"file a\nlabel x\n\nreg 1 = x\n");
        FAIL() << "accepted";
    } catch (const fixtures::ScenarioSourceError& e) {
        EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("reg 1 = x"), std::string::npos) << e.what();
    }
    // A scenario needs a heading before its first statement and takes no name twice; a single
    // script takes no heading at all.
    EXPECT_THROW(AssembleScenario(u8"label x"), fixtures::ScenarioSourceError);
    EXPECT_THROW(AssembleScenario(u8"file a\nfile a"), fixtures::ScenarioSourceError);
    EXPECT_THROW(AssembleScript(u8"file a"), fixtures::ScenarioSourceError);
}

// One script that mixes ordinary statements with the odd framings: a padded text, a jump without
// terminator, a record given by its opcode, and a stray length byte before the last statement.
TEST(AssemblerTest, AScenarioRoundTripsThroughTheDisassembler) {
    const Bytes script = AssembleScript(u8R"(
        label start
        title "第一話"
        window イベント
        msg 1
        speaker "ミナ" "mina1"
        voice 1 2048 4096
        text "「こんにちは。」/n"
        pageend
        picture 0 0 0 "EV\EV01"
        transition 1
        flag 3 on
        reg 5 = 3
        if reg 5 >= 3
        call sub
        else
        jump @other:here
        endif
        button place 100 200 0 40
        button 0 0 はい yes layout 選択パネル
        choice いいえ no
        waitchoice
        label sub
        [size 200] text "long"
        [noterm] jump start
        record 'Z' 01
        bytes 01
        end
    )");
    const std::string lines = DisassembleScript(script);
    EXPECT_EQ(AssembleScript(lines), script) << lines;
    // The offsets are comments, so the listing with them assembles the same.
    EXPECT_EQ(AssembleScript(DisassembleScript(script, true)), script);
    EXPECT_NE(lines.find(Utf8(u8"text \"「こんにちは。」/n\"")), std::string::npos) << lines;
    // A call and a jump share the opcode '!', so the listing has to tell them apart by the
    // target's leading '!'.
    EXPECT_NE(lines.find("call sub"), std::string::npos) << lines;
}

TEST(AssemblerTest, TextsThatDoNotConvertComeBackAsRawBytes) {
    // A lead byte with a control byte after it, and 0xED 0x40, a second code
    // of a character that converts back under its other code 0xFA 0x5C.
    const Bytes script{9, 0x09, 'a', 0x82, 0x01, 'b', 0xED, 0x40, 0x00, 0x00};
    const std::string lines = DisassembleScript(script);
    // Only the parts that would not convert back to the same bytes are written as hex, joined to
    // the readable parts with '+'. Written as a character, ED 40 would come back as FA 5C.
    EXPECT_EQ(lines, "text \"a\" + 82 01 + \"b\" + ED 40\n") << lines;
    EXPECT_EQ(AssembleScript(lines), script);
}

TEST(AssemblerTest, AnyBytesRoundTripThroughTheDisassembler) {
    // Scripts and tables of random bytes and of random well-formed records:
    // whatever the framing, the listing assembles to the same bytes.
    std::mt19937 random(12345);
    // The seed is fixed and the generator is defined by the C++ standard, so a failing round comes
    // up again on the next run. 'Z' and others give the listing opcodes with unrelated contents
    // behind them.
    const std::uint8_t opcodes[] = {0x00, 0x01, 0x07, 0x09, 0x0A, 'L', '.', ':', '!', '@', 0xFF, '&', 'F', 'R',
                                    'C', '>', 'G', '~', '*', 'P', 'B', '%', '$', '?', 'W', 'M', '#', 'Z'};
    for (int round = 0; round < 400; ++round) {
        Bytes data;
        const int records = static_cast<int>(random() % 12);
        for (int k = 0; k < records; ++k) {
            // Lengths run from 2 to 25 and match the bytes that follow, so up to the tail the
            // framing is sound.
            const std::size_t length = 2 + random() % 24;
            data.push_back(static_cast<std::uint8_t>(length));
            data.push_back(opcodes[random() % std::size(opcodes)]);
            for (std::size_t b = 2; b < length; ++b) {
                // Mostly small bytes and zeros, so texts and numbers turn up.
                const unsigned pick = random() % 4;
                data.push_back(static_cast<std::uint8_t>(pick == 0 ? 0 : pick == 1 ? 0x30 + random() % 64
                                                                                    : random() % 256));
            }
        }
        // Up to three loose bytes break the framing at the end. As the data need not end in 0, the
        // listing must also carry whether a final 0 was there.
        const int tail = static_cast<int>(random() % 4);
        for (int k = 0; k < tail; ++k) data.push_back(static_cast<std::uint8_t>(random() % 256));
        const std::string script = DisassembleScript(data);
        ASSERT_EQ(AssembleScript(script), data) << script;
        // The same bytes are read as a name table too, though they were laid out as script
        // records.
        const std::string table = DisassembleNameTable(data);
        ASSERT_EQ(AssembleNameTable(table), data) << table;
    }
}

} // namespace
