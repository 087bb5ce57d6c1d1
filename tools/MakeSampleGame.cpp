#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/JpegWriter.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/fixtures/MusicBankWriter.h"
#include "tests/fixtures/PictureWriter.h"

#include <cstdio>
#include <filesystem>

// Builds the sample game folder from the same writers the tests use, so the
// game can be run without the original data. It grows with the engine: each
// format the engine reads is added here once it is read.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-game FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make-sample-game: cannot make %s\n", folder.c_str());
        return 1;
    }

    // The picture archive: one picture of each kind the loader reads.
    fixtures::ArcgWriter pictures;
    fixtures::Picture title = fixtures::MakeTestPicture(800, 600, 24, 1);
    pictures.Add("BG", "TITLE.BMP", fixtures::WriteBM(title));
    fixtures::Picture overlay = fixtures::MakeTestPicture(200, 120, 32, 2);
    overlay.X = 300;
    overlay.Y = 240;
    pictures.Add("BG", "OVERLAY.BMP", fixtures::WriteBC(overlay));
    pictures.Add("EV", "EV001.JPG", fixtures::MakeTestJpeg(800, 600));
    fixtures::Picture icon = fixtures::MakeTestPicture(32, 32, 8, 3);
    pictures.Add("SYS", "ICON.BMP", fixtures::WriteBC(icon));

    // The data archive: an image set and an animation bundle.
    fixtures::ArcgWriter data;
    fixtures::MbfWriter menu;
    menu.Add("item1", fixtures::MakeBmp(120, 32, 32, 4, 340, 200));
    menu.Add("item2", fixtures::MakeBmp(120, 32, 32, 5, 340, 240));
    data.Add("SYS", "SAMPLE.MBF", menu.Build());
    fixtures::BalBundle cursor;
    const std::vector<std::uint32_t> palette = {0x000000, 0xFFFFFF, 0xFFCC00};
    std::vector<std::uint8_t> dot(16 * 16, 1);
    dot[0] = 0;
    cursor.Images.push_back({true, 0, 0, 0, fixtures::MakeBankImage8(16, 16, dot, palette)});
    cursor.Patterns = {{"wait", {{0, 0, 0}}}};
    cursor.Animations = {{"wait", {{1, 0, 10, {}}, {7, 0, 10, {}}, {3, 0, 0, {}}}}};
    data.Add("PAnm", "CURSOR.bal", fixtures::WriteBal(cursor));

    const fixtures::MusicBankWriter music = fixtures::SampleMusicBank();

    if (!pictures.WriteTo((folder / "Pelmira.BMX").string()) || !data.WriteTo((folder / "Pelmira.arc").string()) ||
        !music.WriteTo((folder / "Pelmira.wsm").string())) {
        std::fprintf(stderr, "make-sample-game: cannot write the archives\n");
        return 1;
    }
    std::printf("sample game folder: %s\n", folder.c_str());
    return 0;
}
