/*
 * Checks what a TDIBUnit holds after loading BM, BC and JPEG pictures from an open file handle,
 * and where that handle is left. Fixture writers build each file in memory, the fixture class
 * stores it in a temporary directory and loads it, and the unit is compared with the picture the
 * file was made from. Later tests patch or cut those valid files and expect the unit to keep its
 * old picture or stay empty. Handle counts and allocation probes are started before the load they
 * judge, because the helper opens its file inside that step.
 */
#include "graphics/DibUnit.h"
#include "graphics/Picture.h"
#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "tests/fixtures/JpegWriter.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/graphics/AllocationProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

using fixtures::Picture;
using Bytes = std::vector<std::uint8_t>;

class PictureTest : public ::testing::Test {
protected:
    // Writes the bytes behind a few bytes of something else, as an entry
    // inside an archive would stand, and opens a handle at the picture.
    platform::FileHandle OpenAt(const Bytes& bytes, const Bytes& after = {}) {
        // The filler before the picture catches a loader that seeks from the start of the file: it
        // would land seven bytes early and read 0xEE where a header field should be.
        Bytes file(Lead + bytes.size() + after.size(), 0xEE);
        std::copy(bytes.begin(), bytes.end(), file.begin() + Lead);
        std::copy(after.begin(), after.end(), file.begin() + Lead + static_cast<std::ptrdiff_t>(bytes.size()));
        // Each call overwrites the same pic.bin, so a handle from an earlier call must be finished
        // with before the next one.
        Dir.Write("pic.bin", file);
        platform::FileHandle h = platform::FileOpenRead(Dir / "pic.bin");
        // EXPECT rather than ASSERT, because a fatal assertion can't return from a function that
        // yields a value.
        EXPECT_NE(h, platform::NoFileHandle);
        platform::FileSeek(h, Lead, platform::SeekFrom::Begin);
        return h;
    }

    // Passes true as the last argument, which hands the handle over: LoadImage has to close it on
    // success and on failure alike. The size stays 0 for BM and BC pictures, whose own headers
    // give their extent; JPEG callers pass a length.
    void Load(TDIBUnit& u, const Bytes& bytes, std::uint32_t size = 0) {
        platform::FileHandle h = OpenAt(bytes);
        u.LoadImage(h, size, true);
    }

    // Distance from the start of the file to the picture; expected file positions have to add it.
    static const int Lead = 7;
    fixtures::TempDir Dir;
};

// The rows of a unit as a picture writer lays them out.
Bytes StoredRows(const TDIBUnit& u) { return Bytes(u.Pixels, u.Pixels + std::size_t(u.Stride) * u.Height); }

TEST_F(PictureTest, BmAndBcLoadAtEveryDepth) {
    // The widths cover rows with and without padding: at 24 bits, width 1 takes 3 bytes and 1 of
    // padding, while at 32 bits no row needs any.
    for (int bits : {8, 16, 24, 32})
        for (int width : {1, 2, 3, 5, 17})
            for (bool packed : {false, true}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, width " << width << (packed ? " BC" : " BM"));
                Picture p = fixtures::MakeTestPicture(width, 4, bits, static_cast<std::uint32_t>(width * bits));
                p.X = -10;
                p.Y = 20;
                TDIBUnit u;
                // Counted before Load opens its handle, so an equal count afterwards proves that
                // LoadImage closed it.
                const int before = platform::OpenFileHandleCount();
                Load(u, packed ? fixtures::WriteBC(p) : fixtures::WriteBM(p));
                EXPECT_EQ(platform::OpenFileHandleCount(), before);
                // Fatal, because a failed load leaves no pixels and StoredRows below would read
                // through a null pointer.
                ASSERT_EQ(u.Width, width);
                ASSERT_EQ(u.Height, 4);
                EXPECT_EQ(u.BytesPerPixel, bits / 8);
                EXPECT_EQ(u.Stride, fixtures::PictureStride(width, bits));
                EXPECT_EQ(u.GetBitCount(), bits);
                EXPECT_EQ(u.HasAlpha, bits == 32);
                EXPECT_EQ(u.AlphaBytes, bits == 32 ? 1 : 0);
                // The buffer is larger than its rows by a fixed spare amount, so PixelBytes must
                // not be used as the size of the picture itself.
                EXPECT_EQ(u.PixelBytes, std::size_t(u.Stride) * 4 + PictureSpareBytes);
                EXPECT_EQ(StoredRows(u), p.Pixels);
                // Only colour pictures carry a screen position.
                EXPECT_EQ(u.X, bits >= 24 ? -10 : 0);
                EXPECT_EQ(u.Y, bits >= 24 ? 20 : 0);
                if (bits == 8)
                    for (int i = 0; i < 256; ++i) {
                        const PaletteEntry& e = u.Info.Colours[i];
                        // The writer's palette holds red in bits 16 to 23, green in 8 to 15 and
                        // blue in 0 to 7; its top byte is masked off and not compared.
                        EXPECT_EQ(std::uint32_t(e.Red << 16 | e.Green << 8 | e.Blue), p.Palette[i] & 0xFFFFFF);
                    }
            }
}

TEST_F(PictureTest, StridesOfFivePixelRows) {
    // Rows are padded to a multiple of four bytes. Five pixels take 5, 10, 15 and 20 bytes at the
    // four depths, which become 8, 12, 16 and 20.
    const std::pair<int, int> cases[] = {{8, 8}, {16, 12}, {24, 16}, {32, 20}};
    for (auto [bits, stride] : cases) {
        TDIBUnit u;
        Load(u, fixtures::WriteBM(fixtures::MakeTestPicture(5, 2, bits)));
        EXPECT_EQ(u.Stride, stride) << bits;
    }
}

TEST_F(PictureTest, ColourTableSizes) {
    // colours-used 16 reads 16 entries and leaves the rest as they were;
    // 300 reads the whole table of 1,024 bytes and no more.
    for (std::uint32_t used : {16u, 300u}) {
        Picture p = fixtures::MakeTestPicture(4, 2, 8);
        p.ColoursUsed = used;
        TDIBUnit u;
        // Marks every entry with a value that shows whether the loader wrote it; the entries past
        // the stated count must still hold 9 afterwards.
        for (PaletteEntry& e : u.Info.Colours) e = {9, 9, 9, 9};
        Load(u, fixtures::WriteBM(p));
        ASSERT_EQ(u.Width, 4);
        // A count of 300 is capped at the table's 256 entries; reading on would take pixel bytes
        // for colours and write past the table.
        const std::uint32_t read = std::min(used, 256u);
        for (std::uint32_t i = 0; i < 256; ++i) {
            const PaletteEntry& e = u.Info.Colours[i];
            if (i < read)
                EXPECT_EQ(std::uint32_t(e.Red << 16 | e.Green << 8 | e.Blue), p.Palette[i] & 0xFFFFFF);
            else
                EXPECT_EQ(e.Blue, 9);
        }
    }
}

TEST_F(PictureTest, ThirtyTwoBitMasksAreTheLoadersOwn) {
    Picture p = fixtures::MakeTestPicture(3, 2, 32);
    // Red and blue are swapped against the layout the loader uses. If it took the masks from the
    // file, the first and third checks below would find each other's values.
    p.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    TDIBUnit u;
    Load(u, fixtures::WriteBM(p));
    ASSERT_EQ(u.Width, 3);
    // In a 32-bit unit the first twelve bytes of the colour table hold three masks, in the order
    // red, green, blue, instead of palette entries.
    const std::uint8_t* table = reinterpret_cast<const std::uint8_t*>(u.Info.Colours);
    EXPECT_EQ(platform::LoadU32(table), 0x00FF0000u);
    EXPECT_EQ(platform::LoadU32(table + 4), 0x0000FF00u);
    EXPECT_EQ(platform::LoadU32(table + 8), 0x000000FFu);
}

TEST_F(PictureTest, BcDeltaIsUndoneFromTheLeft) {
    Picture p;
    p.Width = 3;
    p.Height = 1;
    p.BitCount = 24;
    // One row of three pixels, each channel one higher than in the pixel to its left, then three
    // padding bytes that bring 9 bytes up to a stride of 12.
    p.Pixels = {10, 20, 30, 11, 21, 31, 12, 22, 32, 0, 0, 0};
    // Literals only, so the stream holds the differences as plain bytes at known places instead of
    // references to earlier data.
    const Bytes file = fixtures::WriteBC(p, fixtures::TX04Mode::LiteralsOnly);
    // The stored rows really are the differences 10 20 30, 1 1 1, 1 1 1.
    const std::uint32_t dataOffset = platform::LoadU32(&file[10]);
    // The stream has an 8-byte header and then its first two data bytes. The byte at offset 10 is
    // control data and is stepped over, so the other ten of the twelve row bytes start at offset
    // 11.
    const Bytes stored = {file[dataOffset + 8], file[dataOffset + 9]};
    EXPECT_EQ(stored, (Bytes{10, 20}));
    const Bytes rest(file.begin() + dataOffset + 11, file.begin() + dataOffset + 21);
    // The padding is stored as 0 0 0 and not as a difference from the last pixel.
    EXPECT_EQ(rest, (Bytes{30, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    TDIBUnit u;
    Load(u, file);
    EXPECT_EQ(StoredRows(u), p.Pixels);
}

TEST_F(PictureTest, HandleStandsBehindEachPictureWhenKeptOpen) {
    const Bytes bm = fixtures::WriteBM(fixtures::MakeTestPicture(5, 3, 24));
    const Bytes bc = fixtures::WriteBC(fixtures::MakeTestPicture(6, 4, 32));
    Bytes both = bm;
    both.insert(both.end(), bc.begin(), bc.end());
    // The 50 bytes behind the second picture let a loader that reads too far succeed in doing so,
    // which the position check then shows; at the end of the file the read would just stop.
    platform::FileHandle h = OpenAt(both, Bytes(50, 0xAB));
    TDIBUnit a, b;
    // LoadFromFile leaves the handle open and placed right behind the picture, so the second call
    // needs no seek. This caller closes the handle itself.
    a.LoadFromFile(h);
    EXPECT_EQ(platform::FileTell(h), Lead + std::int64_t(bm.size()));
    b.LoadFromFile(h);
    EXPECT_EQ(platform::FileTell(h), Lead + std::int64_t(both.size()));
    EXPECT_EQ(a.Width, 5);
    EXPECT_EQ(b.Width, 6);
    platform::FileClose(h);
}

TEST_F(PictureTest, JpegBecomesABottomUp24BitUnit) {
    const Bytes jpeg = fixtures::MakeTestJpeg(37, 21);
    // Makes sure the fixture really is a JFIF file: two marker pairs and a length field come
    // first, which puts the identifier at byte 6.
    ASSERT_EQ(std::memcmp(&jpeg[6], "JFIF", 4), 0);
    TDIBUnit u;
    // Set before the load so that the checks below can tell an untouched position from one reset
    // to zero.
    u.X = 3;
    u.Y = 4;
    const int before = platform::OpenFileHandleCount();
    Load(u, jpeg, static_cast<std::uint32_t>(jpeg.size()));
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    ASSERT_EQ(u.Width, 37);
    ASSERT_EQ(u.Height, 21);
    // 37 pixels of 3 bytes make 111, padded to 112.
    EXPECT_EQ(u.Stride, 112);
    EXPECT_EQ(u.BytesPerPixel, 3);
    EXPECT_FALSE(u.HasAlpha);
    EXPECT_EQ(u.PixelBytes, 112u * 21 + PictureSpareBytes);
    EXPECT_EQ(u.X, 3); // a JPEG carries no screen position
    EXPECT_EQ(u.Y, 4);
    const BitmapInfoHeader& h = u.Info.Header;
    EXPECT_EQ(h.Size, 40u);
    EXPECT_EQ(h.Width, 37);
    EXPECT_EQ(h.Height, 21);
    EXPECT_EQ(h.Planes, 1);
    EXPECT_EQ(h.BitCount, 24);
    EXPECT_EQ(h.Compression, 0u);
    EXPECT_EQ(h.ImageSize, 112u * 21);

}

TEST_F(PictureTest, JpegRowsAndColourOrder) {
    // Top half red, bottom half blue, left column green: solid blocks survive
    // the lossy coding, and the loader must turn the rows bottom-up and the
    // colours into blue, green, red.
    const int w = 32, h = 32;
    // The source rows run from the top down with red first, the reverse of the loaded unit in both
    // respects.
    Bytes rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            if (x < 8) { p[0] = 0; p[1] = 255; p[2] = 0; }
            else if (y < h / 2) { p[0] = 255; p[1] = 0; p[2] = 0; }
            else { p[0] = 0; p[1] = 0; p[2] = 255; }
        }
    const Bytes jpeg = fixtures::WriteJpeg(w, h, rgb, 95);
    TDIBUnit u;
    Load(u, jpeg, static_cast<std::uint32_t>(jpeg.size()));
    ASSERT_EQ(u.Width, w);
    // JPEG coding is lossy, so each channel may be off by up to 23. The samples below are taken
    // several pixels away from the colour borders, where the coding smears most.
    auto near = [](const std::uint8_t* p, int b, int g, int r) {
        return std::abs(p[0] - b) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - r) < 24;
    };
    // GetRow counts from the top of the picture, while Pixels points at the bottom row; 3 * 24 is
    // the byte offset of column 24.
    EXPECT_TRUE(near(u.GetRow(2) + 3 * 24, 0, 0, 255)) << "top is red";
    EXPECT_TRUE(near(u.GetRow(h - 3) + 3 * 24, 255, 0, 0)) << "bottom is blue";
    EXPECT_TRUE(near(u.GetRow(4) + 3 * 2, 0, 255, 0)) << "left is green";
    EXPECT_TRUE(near(u.Pixels + 3 * 24, 255, 0, 0)) << "the first stored row is the bottom row";
}

// The loader must survive every damaged or odd file: the unit keeps the
// picture it had, and the handle is closed when that was asked for.
struct Damage {
    const char* Name;
    // Called once per case inside the loop, so every case starts from a freshly built valid file.
    std::function<Bytes()> Make;
    // The length given to LoadImage; the BM and BC cases leave it at 0.
    std::uint32_t Size = 0;
};

// Takes the bytes by value and returns the patched copy, so calls can be nested to change several
// fields. The field must lie wholly inside the bytes, as nothing checks the offset.
Bytes WithU32(Bytes b, std::size_t at, std::uint32_t v) {
    platform::StoreU32(&b[at], v);
    return b;
}
Bytes WithU16(Bytes b, std::size_t at, std::uint16_t v) {
    platform::StoreU16(&b[at], v);
    return b;
}
// Meant for sizes up to the present one; a larger size would append zeros instead of cutting.
Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// Six pixels by five rows; 18 bytes of colour padded to a stride of 20, so 100 bytes of pixels.
Bytes Bm24() { return fixtures::WriteBM(fixtures::MakeTestPicture(6, 5, 24)); }
Bytes Bc24() { return fixtures::WriteBC(fixtures::MakeTestPicture(6, 5, 24)); }
Bytes Bm8() { return fixtures::WriteBM(fixtures::MakeTestPicture(6, 5, 8)); }
Bytes Bm32() { return fixtures::WriteBM(fixtures::MakeTestPicture(6, 5, 32)); }
// The file header keeps the offset of the pixel data at byte 10; in a BC file the packed stream
// begins there.
std::size_t TxAt(const Bytes& b) { return platform::LoadU32(&b[10]); }

TEST_F(PictureTest, DamagedFilesLeaveTheUnitAsItWas) {
    // The file header takes 14 bytes, so 14 + 4 is the width, 14 + 8 the height and 14 + 14 the
    // bit count; offset 2 is the file size. The cases with no rows matter because any stride times
    // 0 is 0, so a limit on the total size alone would let an overflowing row through. 60000 by
    // 60000 at 3 bytes is 10,800,000,000, more than 32 bits can hold. In the stream, offset 10 is
    // the first control byte.
    const std::vector<Damage> cases = {
        {"short file header", [] { return Cut(Bm24(), 13); }},
        {"short info header", [] { return Cut(Bm24(), 14 + 39); }},
        {"not a picture", [] { Bytes b = Bm24(); b[0] = 'X'; return b; }},
        {"4-bit picture", [] { return WithU16(Bm24(), 14 + 14, 4); }},
        {"1-bit picture", [] { return WithU16(Bm24(), 14 + 14, 1); }},
        {"negative width", [] { return WithU32(Bm24(), 14 + 4, static_cast<std::uint32_t>(-6)); }},
        {"negative height (top-down)", [] { return WithU32(Bm24(), 14 + 8, static_cast<std::uint32_t>(-5)); }},
        {"huge width", [] { return WithU32(Bm24(), 14 + 4, 0x7FFFFFFF); }},
        {"huge width over no rows", [] { return WithU32(WithU32(Bm24(), 14 + 4, 0x7FFFFFFF), 14 + 8, 0); }},
        {"32-bit row past 2^31 bytes over no rows", [] { return WithU32(WithU32(Bm32(), 14 + 4, 0x7FFF0001), 14 + 8, 0); }},
        {"huge size", [] { return WithU32(WithU32(Bm24(), 14 + 4, 60000), 14 + 8, 60000); }},
        {"data offset past the data", [] { Bytes b = Bm24(); return WithU32(b, 10, static_cast<std::uint32_t>(b.size())); }},
        {"BM pixels cut short", [] { Bytes b = Bm24(); return Cut(b, b.size() - 1); }},
        {"palette cut short", [] { return Cut(Bm8(), 14 + 40 + 100); }},
        {"info size moves the palette away", [] { return WithU32(Bm8(), 14, 0x7FFFFFF0); }},
        {"BC file size past the data", [] { Bytes b = Bc24(); return WithU32(b, 2, static_cast<std::uint32_t>(b.size() + 1)); }},
        {"BC file size before the stream", [] { Bytes b = Bc24(); return WithU32(b, 2, static_cast<std::uint32_t>(TxAt(b) + 5)); }},
        {"BC stream cut short", [] { Bytes b = Bc24(); b = Cut(b, b.size() - 3); return WithU32(b, 2, static_cast<std::uint32_t>(b.size())); }},
        {"BC stream width differs", [] { Bytes b = Bc24(); return WithU16(b, TxAt(b) + 4, 24); }},
        {"BC stream height differs", [] { Bytes b = Bc24(); return WithU16(b, TxAt(b) + 6, 4); }},
        {"BC stream magic", [] { Bytes b = Bc24(); b[TxAt(b) + 2] = '1'; return b; }},
        {"BC stream version", [] { Bytes b = Bc24(); b[TxAt(b) + 3] = '3'; return b; }},
        {"BC reference before the start", [] { Bytes b = Bc24(); b[TxAt(b) + 10] = 0x38; return b; }},
        {"BC row reference in the first row", [] { Bytes b = Bc24(); b[TxAt(b) + 10] = 0x40; return b; }},
        {"JPEG of size 0", [] { return fixtures::MakeTestJpeg(8, 8); }, 0},
        {"JPEG corrupt", [] { Bytes b = fixtures::MakeTestJpeg(8, 8); for (std::size_t i = 20; i < b.size(); ++i) b[i] = 0x5A; return b; }, 400},
        {"JPEG header only", [] { return Cut(fixtures::MakeTestJpeg(8, 8), 14); }, 14},
        {"JPEG cut in its data", [] { Bytes b = fixtures::MakeTestJpeg(64, 64); return Cut(b, b.size() / 2); }, 100000},
        {"JPEG without its end marker", [] { Bytes b = fixtures::MakeTestJpeg(64, 64); return Cut(b, b.size() - 2); }, 100000},
        {"BM of 2^31 - 1 squared", [] { return WithU32(WithU32(Bm24(), 14 + 4, 0x7FFFFFFF), 14 + 8, 0x7FFFFFFF); }},
        {"BC of 2^31 - 1 squared", [] { return WithU32(WithU32(Bc24(), 14 + 4, 0x7FFFFFFF), 14 + 8, 0x7FFFFFFF); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIBUnit u;
        // A valid 32-bit picture goes in first; the damaged ones are BM or BC files of other sizes
        // and JPEGs, so even a partial takeover shows in the fields.
        Load(u, fixtures::WriteBM(fixtures::MakeTestPicture(3, 2, 32)));
        ASSERT_EQ(u.Width, 3);
        // Set after the first load, so a damaged file that still gets its position stored would
        // overwrite 5 and 6.
        u.X = 5;
        u.Y = 6;
        const Bytes rows = StoredRows(u);
        // Together with the copied rows this shows that the buffer was neither replaced nor
        // written into: the address must match and so must the bytes behind it.
        const std::uint8_t* pixels = u.Pixels;
        const BitmapInfoHeader header = u.Info.Header;

        const int before = platform::OpenFileHandleCount();
        Load(u, c.Make(), c.Size);
        EXPECT_EQ(platform::OpenFileHandleCount(), before);
        EXPECT_EQ(u.Pixels, pixels);
        EXPECT_EQ(u.Width, 3);
        EXPECT_EQ(u.Height, 2);
        EXPECT_EQ(u.BytesPerPixel, 4);
        EXPECT_TRUE(u.HasAlpha);
        EXPECT_EQ(u.X, 5);
        EXPECT_EQ(u.Y, 6);
        EXPECT_EQ(std::memcmp(&u.Info.Header, &header, sizeof header), 0);
        EXPECT_EQ(StoredRows(u), rows);
    }
}

// Every cut of a valid file, for each kind: no crash, no handle left open,
// and a BM or BC picture that is not whole is never taken.
TEST_F(PictureTest, EveryTruncationIsSafe) {
    // Odd widths give several of these rows padding: 7 pixels of 8 bits take 7 of 8 bytes, and 9
    // pixels of 24 bits take 27 of 28. Cuts inside the last row's padding count as damage too.
    const std::pair<const char*, Bytes> files[] = {
        {"BM 8", fixtures::WriteBM(fixtures::MakeTestPicture(7, 4, 8))},
        {"BM 32", fixtures::WriteBM(fixtures::MakeTestPicture(7, 4, 32))},
        {"BC 16", fixtures::WriteBC(fixtures::MakeTestPicture(7, 4, 16))},
        {"BC 24", fixtures::WriteBC(fixtures::MakeTestPicture(9, 6, 24))},
        {"JPEG", fixtures::MakeTestJpeg(16, 16)},
    };
    for (const auto& [name, whole] : files) {
        // In a BM or BC file, bytes 6 to 9 are reserved header fields, so this test tells the JPEG
        // entry apart without another flag.
        const bool jpeg = std::memcmp(&whole[6], "JFIF", 4) == 0;
        // Starts with no picture bytes at all and stops one byte short of the whole file.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE(testing::Message() << name << " cut to " << size);
            Bytes cut(whole.begin(), whole.begin() + size);
            // A BC file that is cut still claims its whole size.
            TDIBUnit u;
            const int before = platform::OpenFileHandleCount();
            // A JPEG is announced at its full length, so the loader meets the end of the file
            // before the length it was promised.
            Load(u, cut, jpeg ? static_cast<std::uint32_t>(whole.size()) : 0);
            EXPECT_EQ(platform::OpenFileHandleCount(), before);
            EXPECT_EQ(u.Pixels, nullptr);
        }
        // The counterpart to the loop: the same file must load when it is whole, or every refusal
        // above would prove nothing.
        TDIBUnit u;
        Load(u, whole, jpeg ? static_cast<std::uint32_t>(whole.size()) : 0);
        EXPECT_NE(u.Pixels, nullptr) << name << " whole";
    }
}

// A header that claims a huge picture is refused by the checks that need no
// pixels, so its claim never becomes an allocation: not in one load, and not
// again at each lazy read of a damaged entry.
TEST_F(PictureTest, HugeClaimsAreRefusedBeforeTheirPixelsAreAllocated) {
    // 4 x 15,282,224 pixels of 32 bits (244 MB) stated by headers alone.
    Bytes bm = fixtures::WriteBM(fixtures::MakeTestPicture(4, 1, 32));
    // 54 bytes are the two headers, 14 + 40, with no pixels behind them; the height field is then
    // raised.
    bm = WithU32(Cut(bm, 54), 14 + 8, 15282224);
    Bytes bc = fixtures::WriteBC(fixtures::MakeTestPicture(4, 1, 32));
    // Only the info header is changed, so the stream still states one row.
    bc = WithU32(bc, 14 + 8, 15282224);
    // Rows that agree with the stream's header, but 128 MB from a few bytes.
    Bytes bcShortStream = fixtures::WriteBC(fixtures::MakeTestPicture(1000, 1, 32));
    // Here both heights are raised to 32,767, so comparing them finds no fault. The rows would
    // need 4,000 * 32,767 = 131,068,000 bytes, which the short stream can't supply.
    bcShortStream = WithU32(WithU16(bcShortStream, TxAt(bcShortStream) + 6, 0x7FFF), 14 + 8, 0x7FFF);
    // A JPEG of a few hundred bytes whose frame announces 65,282 x 1,274 pixels.
    Bytes jpeg = fixtures::MakeTestJpeg(8, 8);
    std::size_t sof = 0;
    // Looks for the baseline frame marker FF C0 from behind the two-byte start marker. The bound
    // keeps the four bytes patched below inside the file.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    // JPEG stores height and then width, high byte first: 1274 becomes 4 and 250, and 65282
    // becomes 255 and 2.
    jpeg[sof + 5] = 1274 >> 8;
    jpeg[sof + 6] = 1274 & 0xFF;
    jpeg[sof + 7] = 65282 >> 8;
    jpeg[sof + 8] = 65282 & 0xFF;

    const struct {
        const char* Name;
        // References to the local arrays above, which outlive the loop.
        const Bytes& File;
    } cases[] = {{"BM rows past the file", bm}, {"BC rows past its stream", bc},
                 {"BC stream too short for its rows", bcShortStream}, {"JPEG frame past its data", jpeg}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIBUnit u;
        // Started before Load, so it also sees the helper's own copies of the file; these stay far
        // below the limit of 1 MiB.
        AllocationProbe probe;
        Load(u, c.File, static_cast<std::uint32_t>(c.File.size()));
        EXPECT_EQ(u.Pixels, nullptr);
        EXPECT_LT(probe.Largest(), std::size_t{1} << 20);
    }
}

// The file-size field of a BC picture is only an upper bound: a 4 x 4
// picture that claims 512 MiB (in a file that long) reads no more of its
// stream than its rows can take.
TEST_F(PictureTest, BcFileSizeDoesNotDecideHowMuchIsRead) {
    const Picture picture = fixtures::MakeTestPicture(4, 4, 24);
    const std::uint32_t claimed = std::uint32_t{512} << 20;
    const Bytes bc = WithU32(fixtures::WriteBC(picture), 2, claimed);
    // Written without the usual filler in front, so the claimed size and the length of the file
    // are the same number.
    Dir.Write("big.bin", bc);
    // Sparse: the zeros behind the picture take no disk.
    ASSERT_EQ(::truncate((Dir / "big.bin").c_str(), claimed), 0);
    const platform::FileHandle h = platform::FileOpenRead(Dir / "big.bin");
    ASSERT_NE(h, platform::NoFileHandle);

    TDIBUnit u;
    // Started after the file is written, so it covers only the load.
    AllocationProbe probe;
    u.LoadImage(h, 0, true);
    EXPECT_LT(probe.Largest(), std::size_t{1} << 20);
    ASSERT_NE(u.Pixels, nullptr);
    // The picture must load in full; refusing the file would also keep the allocations small.
    EXPECT_EQ(StoredRows(u), picture.Pixels);
}

} // namespace
