/*
 * Puts deliberately damaged input through the graphics readers and checks what they leave behind.
 * Formats() pairs the bytes of a well-formed file with a function that loads a file of that kind
 * from disk. The first test damages those bytes round after round, writes them to one temporary
 * file, runs the loader and compares the count of open handles before and after. The second test
 * needs no file: it damages a bare TX04 stream in memory and decodes it into a buffer of exactly
 * the size on offer. Both draw from fixed seeds, so a failing round can be repeated.
 */
#include "graphics/Arcload.h"
#include "graphics/Bal.h"
#include "graphics/DibUnit.h"
#include "graphics/Mbf.h"
#include "graphics/TX04.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/Damage.h"
#include "tests/fixtures/JpegWriter.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

// Every reader of the game's files meets files damaged at random: a few bytes
// changed, or the file cut. Whatever the damage, a reader must neither crash
// nor read outside what it was given (the sanitizers watch), nor hang, nor
// leave a handle open.

namespace {

using Bytes = std::vector<std::uint8_t>;

using fixtures::Damage;

struct Format {
    const char* Name;
    Bytes Good;
    // Loads the file at path; returns normally whatever it finds.
    std::function<void(const std::string& path)> Load;
};

// Does not close the handle itself, so LoadImage has to, or the handle count in the calling test
// no longer matches. For JPEG, size is the length of the undamaged file, so a cut file is shorter
// than the size given here.
void LoadPicture(const std::string& path, std::uint32_t size) {
    TDIBUnit u;
    platform::FileHandle h = platform::FileOpenRead(path);
    u.LoadImage(h, size, true);
    // A unit that took a picture must be whole.
    if (u.Pixels) {
        // The product is formed in size_t, so a large damaged stride and height do not overflow
        // int. A failed ASSERT leaves only this function; the test has to look for the failure
        // itself.
        ASSERT_GE(u.PixelBytes, static_cast<std::size_t>(u.Stride) * u.Height);
    }
}

std::vector<Format> Formats() {
    std::vector<Format> formats;
    {
        fixtures::ArcgWriter w;
        w.Add("SE", "click.wav", "click");
        w.Add("BG", "ev01.bmp", "picture");
        w.Add("", "readme", "text");
        formats.push_back({"archive", w.Build(), [](const std::string& path) {
                               // Declared before arc, so it outlives the reader that is built with
                               // it.
                               platform::RecordedMessageBoxes boxes;
                               TArcLoad arc(boxes);
                               arc.Open(path);
                               // Asks in other letter case, without a folder, and for a name that
                               // was never added.
                               for (const char* name : {"SE\\click.wav", "bg\\EV01.BMP", "readme", "x\\y"}) {
                                   if (arc.Locate(name)) {
                                       char buffer[16];
                                       // Asks for 16 bytes of entries that hold at most 7
                                       // ("picture"), so Read also meets the end of an entry.
                                       arc.Read(buffer, sizeof buffer);
                                       arc.Close();
                                   }
                               }
                           }});
    }
    // At width 9 the 8-bit and 24-bit rows take 9 and 27 bytes, neither a multiple of four, so DIB
    // rows need padding at these depths.
    for (int bits : {8, 24, 32}) {
        const fixtures::Picture p = fixtures::MakeTestPicture(9, 5, bits, static_cast<std::uint32_t>(bits));
        formats.push_back({"BM picture", fixtures::WriteBM(p), [](const std::string& path) { LoadPicture(path, 0); }});
        formats.push_back({"BC picture", fixtures::WriteBC(p), [](const std::string& path) { LoadPicture(path, 0); }});
    }
    {
        const Bytes jpeg = fixtures::MakeTestJpeg(24, 16);
        const auto size = static_cast<std::uint32_t>(jpeg.size());
        // The size is captured by value because the loader runs long after this block has ended.
        formats.push_back({"JPEG picture", jpeg, [size](const std::string& path) { LoadPicture(path, size); }});
    }
    {
        fixtures::MbfWriter w;
        w.SetBase(fixtures::MakeBmp(6, 4, 24, 1));
        w.Add("item1", fixtures::MakeBmp(3, 2, 32, 2, 5, 6));
        w.Add("item2", fixtures::WriteBC(fixtures::MakeTestPicture(4, 3, 24, 3)));
        const Bytes eager = w.Build();
        // Changes the writer itself, so the eager bytes must be built before this call.
        w.MakeLazy();
        const Bytes lazy = w.Build();
        const auto load = [](const std::string& path) {
            TMBF set;
            set.Load(path, platform::FileOpenRead(path));
            // Goes one index past each end: with a count of 2 it asks for -1, 0, 1 and 2.
            for (int i = -1; i <= set.GetCount(); ++i) {
                if (TDIBUnit* u = set.GetUnit(i)) {
                    if (u->Pixels) {
                        ASSERT_GE(u->PixelBytes, static_cast<std::size_t>(u->Stride) * u->Height);
                    }
                }
            }
            set.FindUnit("item2");
        };
        formats.push_back({"image set", eager, load});
        formats.push_back({"lazy image set", lazy, load});
    }
    for (int version : {1, 3, 4}) {
        fixtures::BalBundle b;
        b.AnmVersion = version;
        b.BankVersion = version == 1 ? 0 : 1;
        b.Patterns = {{"p", {{0, 1, 2}, {1, -1, 0}}}};
        // An image op, a pattern op and a jump back to op 0. The loader below never steps the
        // animation, so the jump cannot loop.
        b.Animations = {{"a", {{1, 0, 2, {}}, {2, 0, 1, {}}, {3, 0, 0, {}}}}};
        b.Images.push_back({true, 0, 0, 0, fixtures::MakeBankImage8(3, 2, {0, 1, 2, 3, 4, 5}, {0x112233})});
        b.Images.push_back({true, 1, 1, 0x30, fixtures::MakeBankImage32(2, 2, {0x80FFFFFF, 0, 0xFF000000, 0x01010101})});
        formats.push_back({"bundle", fixtures::WriteBal(b), [](const std::string& path) {
                               TBal* bal = new TBal;
                               bal->Load(platform::FileOpenRead(path));
                               // Images is used without a null check, so Load must leave a bank
                               // object in place even when the file is useless.
                               for (int i = -1; i <= bal->Images->ImageCount; ++i) {
                                   if (const BitmapInfoHeader* h = bal->Images->GetInfoHeader(i)) {
                                       ASSERT_NE(bal->Images->GetBits(i), nullptr);
                                       ASSERT_GE(h->Width, 0);
                                   }
                               }
                               bal->Release();
                           }});
    }
    return formats;
}

TEST(DamagedData, EveryReaderSurvivesRandomDamage) {
    fixtures::TempDir dir;
    const std::string path = dir / "damaged.bin";
    platform::Random r(20061219);
    for (const Format& f : Formats()) {
        SCOPED_TRACE(f.Name);
        for (int round = 0; round < 150; ++round) {
            const Bytes damaged = Damage(f.Good, r);
            dir.Write("damaged.bin", damaged);
            // Taken afresh after the damaged file is written, so only what the loader opens or
            // closes can change it.
            const int handles = platform::OpenFileHandleCount();
            f.Load(path);
            ASSERT_EQ(platform::OpenFileHandleCount(), handles) << "round " << round;
            // A fatal assertion inside a loader only returns from that loader; without this check
            // the rounds would go on.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(DamagedData, TX04StreamsNeverWritePastTheirOutput) {
    const fixtures::Picture p = fixtures::MakeTestPicture(13, 7, 24, 5);
    const Bytes file = fixtures::WriteBC(p);
    // The field at byte 10 gives the start of the picture data, as in a BMP file header. The
    // header is dropped so that the damage falls on the stream alone.
    const std::uint32_t at = platform::LoadU32(&file[10]);
    const Bytes good(file.begin() + at, file.end());
    platform::Random r(7);
    for (int round = 0; round < 2000; ++round) {
        Bytes stream = Damage(good, r);
        int w = 0, h = 0;
        std::size_t room = 16;
        // The multiplication is done in 64 bits: a claimed 70000 x 70000 is 4.9 billion, too much
        // for int. Sizes from 1 << 20 up, and unreadable or non-positive ones, keep the 16-byte
        // buffer, which bounds the allocation and gives the decoder too little room. About half of
        // the other rounds leave out the TX04Spare bytes.
        if (ReadTX04Size(stream, w, h) && w > 0 && h > 0 && static_cast<std::int64_t>(w) * h < (1 << 20))
            room = static_cast<std::size_t>(w) * h + (r.Rand15() % 2 ? TX04Spare : 0);
        // Exactly sized, so the address sanitizer sees any write past it.
        std::vector<std::uint8_t> out(room);
        const int result = DecodeTX04(stream, out);
        // A decode ends either in one of the three named errors or in a result from 0 up to room.
        EXPECT_TRUE(result == TX04NotTX0 || result == TX04BadVersion || result == TX04Corrupt ||
                    (result >= 0 && static_cast<std::size_t>(result) <= room));
    }
}

} // namespace
