/*
 * Builds three archives in memory for the seed program to write: mixed entries, a repeated folder
 * name, and no entries at all.
 */
#include "fuzz/SeedWriters.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/JpegWriter.h"
#include "tests/fixtures/PictureWriter.h"

// Archives holding the names the target looks up, with pictures of each kind
// to load from the archive's handle.
PELMIRA_FUZZ_SEEDS(Archive) {
    fuzzseeds::SeedList seeds;
    {
        fixtures::ArcgWriter w;
        w.Add("SE", "click.wav", "RIFF....WAVE");
        w.Add("BG", "ev01.bmp", fixtures::WriteBM(fixtures::MakeTestPicture(5, 3, 24, 1)));
        w.Add("BG", "EV02.bmp", fixtures::WriteBC(fixtures::MakeTestPicture(6, 4, 32, 2)));
        w.Add("BG", "cg.jpg", fixtures::MakeTestJpeg(8, 8));
        w.Add("", "readme", "text");
        // In Shift-JIS both 表 and ソ end in the byte 0x5C, the backslash, so a split made byte by
        // byte would cut these names.
        w.Add("表", "ソ.txt", "double-byte names");
        w.Add("data\\sub", "x.dat", std::vector<std::uint8_t>{1, 2, 3, 4});
        seeds.push_back({"mixed.arc", w.Build()});
    }
    {
        fixtures::ArcgWriter w;
        w.Add("BG", "ev01.bmp", fixtures::WriteBC(fixtures::MakeTestPicture(7, 5, 8, 3)));
        // TArcLoad takes the first folder whose name matches, so a file listed only under a second
        // BG is not found.
        w.AddDuplicateDirectory("BG", "ev02.bmp", fixtures::WriteBM(fixtures::MakeTestPicture(3, 3, 16, 4)));
        w.Add("SE", "click.wav", std::vector<std::uint8_t>{});
        seeds.push_back({"duplicate-folder.arc", w.Build()});
    }
    seeds.push_back({"empty.arc", fixtures::ArcgWriter().Build()});
    return seeds;
}
