/*
 * Tests the TX04 decoder and the picture file built round its streams. The first tests encode
 * pictures, decode them again and walk the tokens to confirm the encoder's tally. The next ones
 * put streams together by hand to cover single tokens, wrong magic, broken references and
 * truncation. A file test then follows a picture through header, delta-coded rows and loader. The
 * last test gives pseudo-random streams to the decoder and to a plain byte-by-byte one and
 * compares them. Output buffers start out filled with a marker byte, which shows what was written.
 */
#include "graphics/TX04.h"

#include "graphics/DibUnit.h"
#include "platform/Files.h"

#include "platform/ByteReader.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/TX04Writer.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::TX04Mode;
using fixtures::TX04TokenCounts;

// A byte that still holds this value after decoding counts as not written.
constexpr std::uint8_t Untouched = 0xA5;

// A stream of the given size, stored bytes and tokens.
Bytes Stream(int w, int h, std::uint8_t first, std::uint8_t second, const Bytes& tokens, const char* magic = "TX04") {
    // The header size takes in the two stored bytes at 8 and 9, so the tokens start right behind
    // them.
    Bytes s(TX04HeaderSize + tokens.size());
    // Four bytes are copied whatever they are, so a magic with a zero byte in it, such as "TX0\0",
    // arrives whole.
    std::copy(magic, magic + 4, s.begin());
    // The cast lets a negative size through as its 16-bit pattern: -4 is stored as 0xFFFC, which
    // reads back as -4 when taken as signed.
    platform::StoreU16(s.data() + 4, static_cast<std::uint16_t>(w));
    platform::StoreU16(s.data() + 6, static_cast<std::uint16_t>(h));
    s[8] = first;
    s[9] = second;
    std::copy(tokens.begin(), tokens.end(), s.begin() + TX04HeaderSize);
    return s;
}

// The output buffer a caller gives: the picture and the spare room, filled
// with a marker so that untouched bytes show.
Bytes OutputFor(std::size_t total) { return Bytes(total + TX04Spare, Untouched); }

// Walks a stream's tokens by their first byte, independently of the encoder's
// own tally; false when a token is cut short or bytes follow the last token.
bool CountTokens(const Bytes& s, int total, TX04TokenCounts& n) {
    std::size_t at = TX04HeaderSize;
    // The two stored bytes are output already, so the tokens have to make only what follows them.
    int pos = 2;
    while (pos < total) {
        if (at >= s.size()) return false;
        const std::uint8_t c = s[at++];
        int count = 0;
        std::size_t extra = 0;
        // The first byte alone tells the kind: from 0xE0 a literal run, from 0xC0 a far copy, from
        // 0x80 two rows above, from 0x40 the row above, and below that a near repeat. The tests
        // must go from the top down, as each relies on the ones before it.
        if (c >= 0xE0) {
            ++n.Literal;
            count = (c & 0x1F) + 1;
            extra = static_cast<std::size_t>(count);
        } else if (c >= 0xC0) {
            ++n.FarCopy;
            extra = 2;
            // The count is the second of the two extra bytes. It is read only if it is there; a
            // token cut short leaves count at 0 and is caught by the length check below.
            if (at + 2 <= s.size()) count = s[at + 1];
        } else {
            // Near tokens keep 3 bits for the count, row tokens 2, so short counts run from 2 to 8
            // and from 2 to 4. With all those bits set, the next byte is the count itself and
            // nothing is added: 0x06 repeats 8 bytes, but 0x07 0x05 repeats 5.
            const int shortMask = c < 0x40 ? 7 : 3;
            ++(c < 0x40 ? n.Near : c < 0x80 ? n.RowAbove : n.TwoRowsAbove);
            count = (c & shortMask) + 2;
            if ((c & shortMask) == shortMask) {
                extra = 1;
                if (at < s.size()) count = s[at];
            }
        }
        if (s.size() - at < extra) return false;
        at += extra;
        pos += count;
    }
    // The encoder has to stop at the token that completes the picture, so a leftover byte is a
    // failure too.
    return at == s.size();
}

// Every byte of the picture comes back, the result is its size and nothing
// beyond it is written.
void ExpectRoundTrip(const Bytes& data, int w, int h, TX04Mode mode, TX04TokenCounts& counts) {
    const Bytes stream = fixtures::EncodeTX04(data, w, h, mode, &counts);
    const int total = w * h;
    Bytes out = OutputFor(static_cast<std::size_t>(total));
    ASSERT_EQ(DecodeTX04(stream, out), total);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + total, out.begin()));
    // The two stored bytes are written even when the picture has fewer, hence the check starts at
    // 2 for a total of 0 or 1. It also shows that the encoder's last token ends exactly at the
    // total.
    EXPECT_TRUE(std::all_of(out.begin() + std::max(total, 2), out.end(), [](std::uint8_t b) { return b == Untouched; }));

    TX04TokenCounts walked;
    EXPECT_TRUE(CountTokens(stream, total, walked));
    EXPECT_EQ(walked.Literal, counts.Literal);
    EXPECT_EQ(walked.FarCopy, counts.FarCopy);
    EXPECT_EQ(walked.Near, counts.Near);
    EXPECT_EQ(walked.RowAbove, counts.RowAbove);
    EXPECT_EQ(walked.TwoRowsAbove, counts.TwoRowsAbove);
}

TEST(TX04RoundTrip, PicturesOfEveryWidthAndPixelSize) {
    for (int bpp = 1; bpp <= 4; ++bpp) {
        // Summed over all sizes of one pixel size, because a tiny picture need not give rise to
        // every kind of token.
        TX04TokenCounts full;
        for (int width = 1; width <= 40; ++width) {
            for (int height : {1, 2, 3, 7}) {
                const fixtures::Picture p = fixtures::MakeTestPicture(width, height, bpp * 8, 7);
                const int stride = fixtures::PictureStride(width, bpp * 8);
                SCOPED_TRACE("bpp " + std::to_string(bpp) + ", " + std::to_string(width) + " x " +
                             std::to_string(height) + ", stride " + std::to_string(stride));
                TX04TokenCounts c;
                // The stream's width is the stride in bytes, not the width in pixels, so that a
                // row reference lands on the byte straight above, fill bytes included.
                ExpectRoundTrip(p.Pixels, stride, height, TX04Mode::Full, c);
                full.Literal += c.Literal;
                full.FarCopy += c.FarCopy;
                full.Near += c.Near;
                full.RowAbove += c.RowAbove;
                full.TwoRowsAbove += c.TwoRowsAbove;

                // Literal runs of 32 bytes and one shorter run for the rest.
                const int rest = stride * height - 2;
                // Division rounded up, one token byte for each run. For 72 picture bytes rest is
                // 70, which gives 101 / 32 = 3 runs of 32, 32 and 6, and 73 bytes after the
                // header.
                const int runs = (rest + 31) / 32;
                const Bytes literal = fixtures::EncodeTX04(p.Pixels, stride, height, TX04Mode::LiteralsOnly);
                EXPECT_EQ(literal.size(), static_cast<std::size_t>(TX04HeaderSize + rest + runs));
                // c still holds the tally of the full encoding here; the counts below fit only if
                // the encoder sets it afresh instead of adding to it.
                ExpectRoundTrip(p.Pixels, stride, height, TX04Mode::LiteralsOnly, c);
                EXPECT_EQ(c.Literal, runs);
                EXPECT_EQ(c.FarCopy + c.Near + c.RowAbove + c.TwoRowsAbove, 0);
            }
        }
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        EXPECT_GT(full.Literal, 0);
        EXPECT_GT(full.FarCopy, 0);
        EXPECT_GT(full.Near, 0);
        EXPECT_GT(full.RowAbove, 0);
        EXPECT_GT(full.TwoRowsAbove, 0);
    }
}

TEST(TX04RoundTrip, OutputsShorterThanTheStoredBytes) {
    // The two stored bytes are in every stream; what lies past W x H of them
    // is padding the decoder writes into the spare room.
    struct Case { int W, H; Bytes Data; };
    const Case cases[] = {{0, 0, {}}, {0, 5, {}}, {3, 0, {}}, {1, 1, {0x42}}, {2, 1, {0x42, 0x43}}, {1, 2, {0x42, 0x43}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        const Bytes stream = fixtures::EncodeTX04(c.Data, c.W, c.H);
        // Decoding starts at position 2, so a picture of two bytes or fewer needs no token at all.
        EXPECT_EQ(stream.size(), static_cast<std::size_t>(TX04HeaderSize));
        TX04TokenCounts counts;
        ExpectRoundTrip(c.Data, c.W, c.H, TX04Mode::Full, counts);
        // Stored bytes that the picture does not have are written as 0.
        EXPECT_EQ(stream[8], c.Data.size() > 0 ? c.Data[0] : 0);
        EXPECT_EQ(stream[9], c.Data.size() > 1 ? c.Data[1] : 0);
    }
}

TEST(TX04RoundTrip, LongRepeatsUseTwoByteCountsOf255) {
    // Scrambled bytes give a row no plain pattern of its own, so the repeat between rows is what
    // the encoder has to find.
    const auto noise = [](std::size_t n, unsigned seed) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 151 + seed) * 2654435761u >> 13);
        return b;
    };
    struct Case {
        const char* Name;
        int W, H;
        Bytes Data;
        // A pointer to member, so that each case names the one counter its repeat should raise.
        int TX04TokenCounts::*Kind;
        int Repeated; // bytes the repeat covers
    };
    std::vector<Case> cases;
    // The first two of the 2000 bytes are stored in the header, which leaves 1998 for near
    // repeats.
    cases.push_back({"one byte over and over", 100, 20, Bytes(2000, 0x33), &TX04TokenCounts::Near, 1998});
    {
        const Bytes row = noise(64, 1);
        Bytes d;
        for (int y = 0; y < 20; ++y) d.insert(d.end(), row.begin(), row.end());
        // Row 0 has nothing above it to copy; the 19 rows after it are repeats.
        cases.push_back({"every row the same", 64, 20, d, &TX04TokenCounts::RowAbove, 64 * 19});
    }
    {
        const Bytes a = noise(64, 2), b = noise(64, 3);
        Bytes d;
        for (int y = 0; y < 20; ++y) d.insert(d.end(), (y % 2 ? b : a).begin(), (y % 2 ? b : a).end());
        // Rows 0 and 1 are both new. From row 2 on, each row equals the one two above and differs
        // from the one directly above.
        cases.push_back({"rows alternating", 64, 20, d, &TX04TokenCounts::TwoRowsAbove, 64 * 18});
    }
    {
        Bytes d(2000);
        // 37 is odd, so the 20 bytes of the motif are all different and the nearest match lies 20
        // back. That is beyond a near repeat, which reaches 8, but within a far copy, which
        // reaches 32; a single row has no row above.
        for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>((i % 20) * 37 + 11);
        cases.push_back({"a 20-byte motif along one row", 2000, 1, d, &TX04TokenCounts::FarCopy, 1980});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TX04TokenCounts counts;
        ExpectRoundTrip(c.Data, c.W, c.H, TX04Mode::Full, counts);
        // A count byte holds at most 255, so this is the repeat's length over 255, rounded up:
        // 1998 bytes need (1998 + 254) / 255 = 8 tokens.
        EXPECT_EQ(counts.*c.Kind, (c.Repeated + 254) / 255);
    }
}

TEST(TX04Decoder, WrongMagicOrVersionWritesNothing) {
    struct Case { const char* Magic; int Result; };
    const Case cases[] = {{"TX04", 4}, {"TX14", TX04NotTX0}, {"TY04", TX04NotTX0}, {"tx04", TX04NotTX0},
                          {"BM04", TX04NotTX0}, {"TX03", TX04BadVersion}, {"TX05", TX04BadVersion},
                          {"TX0\0", TX04BadVersion}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Magic);
        Bytes out = OutputFor(4);
        ASSERT_EQ(DecodeTX04(Stream(2, 2, 1, 2, {0xE1, 3, 4}, c.Magic), out), c.Result);
        // After a refusal even the two stored bytes must not have been written, so magic and
        // version have to be checked before any output.
        if (c.Result <= 0) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == Untouched; }));
        }
    }
    // Too short to hold the magic at all.
    const Bytes magic{'T', 'X', '0'};
    // Tries the empty stream, "T" and "TX".
    for (std::ptrdiff_t n = 0; n < 3; ++n) {
        Bytes out = OutputFor(4);
        EXPECT_EQ(DecodeTX04(Bytes(magic.begin(), magic.begin() + n), out), TX04NotTX0);
    }
}

TEST(TX04Decoder, TokensCopyAsTheyAreDefined) {
    struct Case {
        const char* Name;
        int W, H;
        Bytes Tokens; // after the stored bytes 0x01 0x02
        Bytes Expected;
    };
    // In a row token, bits 2 to 5 shift the source sideways, with 8 meaning straight above. 0x40
    // holds 0 and looks 8 to the left, 0x7C holds 15 and looks 7 to the right. 0xA6 holds 9 and
    // goes two rows up: at width 4 that is 2 * 4 + 8 - 9 = 7 back, so from position 8 it copies 4
    // bytes starting at position 1.
    const Case cases[] = {
        {"literal run", 5, 1, {0xE2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"0x00 repeats the last byte twice", 4, 1, {0x00}, {1, 2, 2, 2}},
        {"0x07 0x00 copies nothing", 4, 1, {0x07, 0x00, 0xE1, 9, 8}, {1, 2, 9, 8}},
        {"near, two-byte count", 7, 1, {0x0F, 5}, {1, 2, 1, 2, 1, 2, 1}},
        {"0xC5 x 0x04 copies 4 bytes from 6 back", 10, 1, {0xE3, 3, 4, 5, 6, 0xC5, 0x77, 0x04},
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 4}},
        {"far copy with count 0", 4, 1, {0xC0, 0, 0, 0xE1, 9, 8}, {1, 2, 9, 8}},
        {"straight above", 4, 2, {0xE1, 3, 4, 0x62}, {1, 2, 3, 4, 1, 2, 3, 4}},
        {"above, 8 to the left", 10, 2, {0xEF, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0x40},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2}},
        {"above, 7 to the right", 9, 2, {0xE6, 3, 4, 5, 6, 7, 8, 9, 0x7C, 0xE6, 20, 21, 22, 23, 24, 25, 26},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 20, 21, 22, 23, 24, 25, 26}},
        {"above, two-byte count", 3, 2, {0xE0, 3, 0x63, 3}, {1, 2, 3, 1, 2, 3}},
        {"two rows above, one to the right", 4, 3, {0xE5, 3, 4, 5, 6, 7, 8, 0xA6}, {1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int total = c.W * c.H;
        Bytes out = OutputFor(static_cast<std::size_t>(total));
        ASSERT_EQ(DecodeTX04(Stream(c.W, c.H, 1, 2, c.Tokens), out), total);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + total), c.Expected);
    }
}

TEST(TX04Decoder, LastTokenRunsIntoTheSpareRoomButNotPastTheOutput) {
    const Bytes stream = Stream(3, 1, 1, 2, {0x07, 10}); // 10 copies of 2 for one missing byte
    Bytes spare = OutputFor(3);
    ASSERT_EQ(DecodeTX04(stream, spare), 3);
    // The 2 stored bytes and all 10 copies make 12 written bytes, though the result stays 3; the
    // thirteenth byte must still be the marker.
    EXPECT_EQ(Bytes(spare.begin(), spare.begin() + 13), (Bytes{1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, Untouched}));

    Bytes exact(3, Untouched); // no spare: the sanitizer catches a write past it
    // Without spare room the same token has to be cut off at the end of the buffer, and the stream
    // still counts as good.
    ASSERT_EQ(DecodeTX04(stream, exact), 3);
    EXPECT_EQ(exact, (Bytes{1, 2, 2}));
}

TEST(TX04Decoder, CorruptStreamsAreRejected) {
    struct Case { const char* Name; int W, H; Bytes Tokens; };
    // With two bytes written, 0x10 looks 3 back and so does 0xC2, both to before the start. At
    // width 2, 0x68 gives 2 + 8 - 10 = 0 back and 0x7C gives -5, neither of which is a byte
    // already written. The tokens of the negative sizes are a complete literal run, so the size
    // alone is what gets them refused.
    const Case cases[] = {
        {"near reference before the start", 8, 1, {0x10}},
        {"far copy before the start", 8, 1, {0xC2, 0, 1}},
        {"row reference in row 0", 16, 2, {0x60}},
        {"two rows above from row 1", 4, 3, {0xE3, 3, 4, 5, 6, 0xA0}},
        {"row reference onto the write position", 2, 3, {0x68}},
        {"row reference ahead of the write position", 2, 3, {0x7C}},
        {"negative width", -4, 2, {0xE5, 1, 2, 3, 4, 5, 6}},
        {"negative height", 4, -2, {0xE5, 1, 2, 3, 4, 5, 6}},
        {"no tokens", 4, 1, {}},
        {"literal run cut short", 8, 1, {0xE5, 3, 4}},
        {"far copy without its count", 8, 1, {0xE0, 3, 0xC0, 0}},
        {"near reference without its count", 8, 1, {0x07}},
        {"row reference without its count", 8, 2, {0xE5, 3, 4, 5, 6, 7, 8, 0x63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes out = OutputFor(64);
        EXPECT_EQ(DecodeTX04(Stream(c.W, c.H, 1, 2, c.Tokens), out), TX04Corrupt);
    }
}

TEST(TX04Decoder, EveryTruncationOfAValidStreamIsRejected) {
    const fixtures::Picture p = fixtures::MakeTestPicture(13, 6, 24, 3);
    const int stride = fixtures::PictureStride(p.Width, p.BitCount);
    const int total = stride * p.Height;
    for (TX04Mode mode : {TX04Mode::Full, TX04Mode::LiteralsOnly}) {
        TX04TokenCounts c;
        const Bytes stream = fixtures::EncodeTX04(p.Pixels, stride, p.Height, mode, &c);
        if (mode == TX04Mode::Full) {
            // The cuts fall inside every kind of token.
            ASSERT_TRUE(c.Literal && c.FarCopy && c.Near && c.RowAbove && c.TwoRowsAbove);
        }
        // n runs up to the full size, so the last pass is the uncut stream and proves that the
        // others fail through the cut alone.
        for (std::size_t n = 0; n <= stream.size(); ++n) {
            SCOPED_TRACE(std::to_string(n) + " of " + std::to_string(stream.size()) + " bytes");
            // A buffer of exactly n bytes, so that reading past it is caught.
            const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
            Bytes out = OutputFor(static_cast<std::size_t>(total));
            const int result = DecodeTX04(cut, out);
            if (n == stream.size()) {
                EXPECT_EQ(result, total);
                EXPECT_TRUE(std::equal(p.Pixels.begin(), p.Pixels.end(), out.begin()));
            } else if (n < 3) {
                EXPECT_EQ(result, TX04NotTX0);
            } else if (n == 3) {
                EXPECT_LT(result, 0); // "TX0" with nothing after it
            } else {
                // From 4 bytes on, magic and version are there, so the lack of size, stored bytes
                // or tokens has to be reported as corruption.
                EXPECT_EQ(result, TX04Corrupt);
            }
        }
    }
}

TEST(BCPicture, StreamHoldsTheDeltaCodedRowsAndLoadsWhole) {
    // The example of a 24-bit row: 10 20 30, 11 21 31, 12 22 32 is stored as
    // 10 20 30, 1 1 1, 1 1 1 and its fill bytes as they are.
    fixtures::Picture example;
    example.Width = 3;
    example.Height = 1;
    example.Pixels = {10, 20, 30, 11, 21, 31, 12, 22, 32, 0, 0, 0};
    {
        const Bytes file = fixtures::WriteBC(example);
        // The file header holds the position of the stream at byte 10; what lies between depends
        // on the pixel size.
        const std::uint32_t offset = platform::LoadU32(file.data() + 10);
        Bytes out = OutputFor(12);
        ASSERT_EQ(DecodeTX04(Bytes(file.begin() + offset, file.end()), out), 12);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), (Bytes{10, 20, 30, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    }

    fixtures::TempDir dir;
    for (int bits : {8, 16, 24, 32}) {
        for (int width : {1, 3, 5, 13}) {
            for (TX04Mode mode : {TX04Mode::Full, TX04Mode::LiteralsOnly}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width) +
                             (mode == TX04Mode::Full ? ", full" : ", literals"));
                fixtures::Picture p = fixtures::MakeTestPicture(width, 5, bits, 11);
                // One negative and one positive position show that both are stored as signed
                // 16-bit values: -10 is kept as 0xFFF6.
                p.X = -10;
                p.Y = 20;
                const Bytes file = fixtures::WriteBC(p, mode);
                const int stride = fixtures::PictureStride(width, bits);
                const int bpp = bits / 8;
                // The header fields read below all lie within these 54 bytes, so a shorter file
                // has to end the test here.
                ASSERT_GE(file.size(), 54u);
                EXPECT_EQ(file[0], 'B');
                EXPECT_EQ(file[1], 'C');
                EXPECT_EQ(platform::LoadU32(file.data() + 2), file.size());
                EXPECT_EQ(static_cast<std::int16_t>(platform::LoadU16(file.data() + 6)), -10);
                EXPECT_EQ(static_cast<std::int16_t>(platform::LoadU16(file.data() + 8)), 20);
                const std::uint32_t offset = platform::LoadU32(file.data() + 10);
                EXPECT_EQ(offset, 54u + (bits == 8 ? 1024u : 0u));
                ASSERT_LT(offset, file.size());

                const Bytes stream(file.begin() + offset, file.end());
                int w = 0, h = 0;
                ASSERT_TRUE(ReadTX04Size(stream, w, h));
                EXPECT_EQ(w, stride);
                EXPECT_EQ(h, 5);
                Bytes stored = OutputFor(static_cast<std::size_t>(stride) * 5);
                ASSERT_EQ(DecodeTX04(stream, stored), stride * 5);
                // Drops the spare room, leaving exactly the rows of the picture.
                stored.resize(static_cast<std::size_t>(stride) * 5);
                // The first pixel of each row and the fill bytes are stored as
                // they are; 8-bit rows are not delta coded at all.
                for (int y = 0; y < 5; ++y) {
                    const std::size_t row = static_cast<std::size_t>(y) * stride;
                    // A 24-bit row keeps its first 3 bytes, one whole pixel; an 8-bit row is
                    // compared over its full stride.
                    const std::size_t kept = bpp > 1 ? static_cast<std::size_t>(bpp) : static_cast<std::size_t>(stride);
                    EXPECT_TRUE(std::equal(stored.begin() + row, stored.begin() + row + kept, p.Pixels.begin() + row));
                    // The fill bytes lie between the last pixel and the stride: in the 3-pixel
                    // example above, bytes 9 to 11 of 12.
                    EXPECT_TRUE(std::equal(stored.begin() + row + width * bpp, stored.begin() + row + stride,
                                           p.Pixels.begin() + row + width * bpp));
                }

                // The loader undoes the delta step: the picture comes back whole.
                dir.Write("p.bc", file);
                const platform::FileHandle handle = platform::FileOpenRead(dir / "p.bc");
                TDIBUnit unit;
                unit.LoadImage(handle, 0, true);
                // The comparison below reads through this pointer, so a failed load has to stop
                // the test first.
                ASSERT_NE(unit.Pixels, nullptr);
                EXPECT_EQ(Bytes(unit.Pixels, unit.Pixels + static_cast<std::size_t>(stride) * 5), p.Pixels);
            }
        }
    }
}

} // namespace

namespace {

// The decoder written out token by token from the format, every copy byte
// by byte; pos reports how far it got.
int ReferenceDecode(const Bytes& s, Bytes& out, std::int64_t& pos) {
    // The header is read without a length check, so s must hold all of it and out at least two
    // bytes. Magic and version are not looked at either; the caller below builds good headers and
    // cuts only among the tokens.
    const int w = static_cast<std::int16_t>(s[4] | s[5] << 8), h = static_cast<std::int16_t>(s[6] | s[7] << 8);
    const std::int64_t total = std::int64_t{w} * h, room = static_cast<std::int64_t>(out.size());
    out[0] = s[8];
    out[1] = s[9];
    pos = 2;
    std::size_t at = TX04HeaderSize;
    auto put = [&](std::uint8_t b) {
        // Past the end of the buffer the byte is dropped but pos still moves on, so a last token
        // that overruns leaves the same count as one that fits.
        if (pos < room) out[static_cast<std::size_t>(pos)] = b;
        ++pos;
    };
    auto copy = [&](std::int64_t back, int count) {
        // Refuses a source at or ahead of the write position, or before the first byte. Nothing
        // has been written by then, so pos stays at the end of the last good token.
        if (back <= 0 || pos - back < 0) return false;
        // pos moves with every put, so a copy longer than its distance reads bytes it has just
        // written: 1 back with count 3 after a 7 gives 7 7 7. The 0 stands for a source beyond the
        // buffer; put drops it, as pos is then further out still.
        for (int i = 0; i < count; ++i) put(pos - back < room ? out[static_cast<std::size_t>(pos - back)] : 0);
        return true;
    };
    while (pos < total) {
        if (at >= s.size()) return TX04Corrupt;
        const std::uint8_t c = s[at++];
        if (c >= 0xE0) {
            const int n = (c & 0x1F) + 1;
            // Checked before the first byte is put, so a run cut short adds nothing to the output.
            if (s.size() - at < static_cast<std::size_t>(n)) return TX04Corrupt;
            for (int i = 0; i < n; ++i) put(s[at++]);
        } else if (c >= 0xC0) {
            if (s.size() - at < 2) return TX04Corrupt;
            // The byte before the count plays no part in the copy and is stepped over.
            const int m = s[at + 1];
            at += 2;
            if (!copy((c & 0x1F) + 1, m)) return TX04Corrupt;
        } else {
            const bool near = c < 0x40;
            const int mask = near ? 7 : 3;
            int count = (c & mask) + 2;
            if ((c & mask) == mask) {
                if (at >= s.size()) return TX04Corrupt;
                count = s[at++];
            }
            // Near tokens reach 1 to 8 back. For rows at width 64, 0x60 gives 64 + 8 - 8 = 64,
            // straight above; 0x40 gives 72 and 0x7C gives 57.
            const std::int64_t back = near ? ((c >> 3) & 7) + 1 : (c < 0x80 ? 1 : 2) * std::int64_t{w} + 8 - ((c >> 2) & 15);
            if (!copy(back, count)) return TX04Corrupt;
        }
    }
    // The result is the picture's size even if the last token ran beyond it.
    return static_cast<int>(total);
}

} // namespace

// Long random streams of every kind of token, short repeats that overlap
// what they write among them, and cuts of them, against the byte-by-byte
// decoder: the same result, the same bytes as far as it got, and on success
// the same bytes in the spare room too.
TEST(TX04Decoder, RandomStreamsDecodeAsByteByByteCopies) {
    // A fixed seed makes every run test the same streams, so a failing round can be repeated.
    std::uint32_t x = 12345;
    auto next = [&](std::uint32_t n) {
        x = x * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, so they are shifted out before
        // the remainder is taken.
        return (x >> 8) % n;
    };
    int succeeded = 0;
    for (int round = 0; round < 120; ++round) {
        const int w = std::array{3, 17, 64, 301, 2400}[next(5)];
        // The height shrinks as the width grows, which keeps a picture to about 40000 bytes: width
        // 3 allows up to 13335 rows, width 2400 up to 18.
        const int h = 1 + static_cast<int>(next(40000 / w + 2));
        Bytes tokens;
        const std::int64_t total = std::int64_t{w} * h;
        // made follows the position a decoder would reach. Going 40 bytes past the total means a
        // whole stream does not run out of tokens, so it can fail only through a bad reference,
        // and a cut may fall in the unneeded tail and do no harm.
        for (std::int64_t made = 2; made < total + 40;) {
            const std::uint32_t kind = next(10);
            if (kind < 3) {
                const int n = 1 + static_cast<int>(next(32));
                tokens.push_back(static_cast<std::uint8_t>(0xE0 + n - 1));
                for (int i = 0; i < n; ++i) tokens.push_back(static_cast<std::uint8_t>(next(256)));
                made += n;
            } else if (kind < 5) {
                // Three times in four the count is below 40, otherwise anything up to 255; 0 can
                // come up and is a valid copy of nothing.
                const int m = static_cast<int>(next(4) ? next(40) : next(256));
                tokens.insert(tokens.end(), {static_cast<std::uint8_t>(0xC0 + next(32)), 0, static_cast<std::uint8_t>(m)});
                made += m;
            } else if (kind < 8) {
                const std::uint8_t c = static_cast<std::uint8_t>(next(64));
                tokens.push_back(c);
                int m = (c & 7) + 2;
                // The assignment inside the call both stores the count byte and replaces the short
                // count, so made stays right.
                if ((c & 7) == 7) tokens.push_back(static_cast<std::uint8_t>(m = static_cast<int>(next(256))));
                made += m;
            } else {
                // Rows above only once there are rows above.
                const std::uint8_t c = static_cast<std::uint8_t>((made > 2 * w + 8 ? 0x40 + next(128) : next(64)));
                tokens.push_back(c);
                const int mask = c < 0x40 ? 7 : 3;
                int m = (c & mask) + 2;
                if ((c & mask) == mask) tokens.push_back(static_cast<std::uint8_t>(m = static_cast<int>(next(256))));
                made += m;
            }
        }
        const Bytes whole = Stream(w, h, static_cast<std::uint8_t>(next(256)), static_cast<std::uint8_t>(next(256)), tokens);
        for (int cut = 0; cut < 2; ++cut) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << w << " x " << h << (cut ? ", cut" : ""));
            // The cut keeps the whole header and loses at least one token byte; it may fall inside
            // a token.
            const Bytes s(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(
                                                           cut ? TX04HeaderSize + next(static_cast<std::uint32_t>(tokens.size())) : whole.size()));
            // Both buffers start with the same marker, so comparing them whole also finds a byte
            // that just one decoder wrote in the spare room.
            Bytes expected = OutputFor(static_cast<std::size_t>(total)), got = expected;
            std::int64_t reached = 0;
            const int want = ReferenceDecode(s, expected, reached);
            ASSERT_EQ(DecodeTX04(s, got), want);
            if (want >= 0) {
                ++succeeded;
                ASSERT_TRUE(got == expected);
            } else {
                // After a failure only the bytes up to the last good token are compared; what the
                // decoder left behind them is not laid down.
                const auto n = static_cast<std::ptrdiff_t>(std::min<std::int64_t>(reached, static_cast<std::int64_t>(got.size())));
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, expected.begin()));
            }
        }
    }
    // Most whole streams decode; the cuts and the references before the
    // start are the rest.
    EXPECT_GT(succeeded, 30);
}
