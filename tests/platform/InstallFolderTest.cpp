/*
 * Checks how the install folder is read from an ini file in the user's configuration folder, which
 * is XDG_CONFIG_HOME or else .config under HOME. The tests write the file into a TempDir and
 * either point the environment at it or pass its path directly. Whatever is missing, too big or
 * unreadable gives an empty string.
 */
#include "platform/InstallFolder.h"

#include "tests/fixtures/TempDir.h"
#include "tests/platform/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// char8_t is a type of its own, so the cast is needed to get a std::string. The u8 literals keep
// the key in UTF-8 whatever encoding plain literals have.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(InstallFolder, TheValueOfTheSectionFolderAsWritten) {
    // The folder comes back as written, with no slash added or removed. Blanks around the key and
    // the value are cut unless quotes hold them, and a section that appears twice is searched in
    // both places.
    struct Case {
        const char* Name;
        std::string File; // "" : no file at all
        std::string Folder;
    } cases[] = {
        {"absent", "", ""},
        {"no section", U8(u8"[Other]\nぽるかむ=/opt/x/\n"), ""},
        {"no value", "[Folder]\nother=/opt/x/\n", ""},
        {"an empty value", U8(u8"[Folder]\nぽるかむ=\n"), ""},
        {"with a trailing slash", U8(u8"[Folder]\nぽるかむ=/opt/Sorvanek/ぽるかむ/\n"), U8(u8"/opt/Sorvanek/ぽるかむ/")},
        {"without one", U8(u8"[Folder]\nぽるかむ=/opt/Sorvanek/ぽるかむ"), U8(u8"/opt/Sorvanek/ぽるかむ")},
        {"non-ASCII folders, spaces, CR LF, a BOM and comments",
         U8(u8"\xEF\xBB\xBF; made by the installer\r\n[Folder]\r\n# x\r\n  ぽるかむ = /media/ア/か x/ \r\n"),
         U8(u8"/media/ア/か x/")},
        {"quotes keep spaces", U8(u8"[Folder]\nぽるかむ=\" /srv/a \"\n"), " /srv/a "},
        {"the value in another section is not it",
         U8(u8"[Folder]\nx=1\n[Other]\nぽるかむ=/wrong\n[Folder]\nぽるかむ=/right\n"), "/right"},
        {"a Shift-JIS key is not the key", "[Folder]\n\x82\xDB\x82\xE9\x82\xA9\x82\xDE=/opt\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case keeps the file of the last one from answering for the case
        // without a file.
        fixtures::TempDir dir;
        fixtures::ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
        if (!c.File.empty()) dir.Write("Sorvanek/Install.ini", Bytes(c.File));
        EXPECT_EQ(platform::InstallKeyFilePath(), dir / "Sorvanek/Install.ini");
        EXPECT_EQ(platform::ReadInstallFolder(), c.Folder);
    }
}

TEST(InstallFolder, TheConfigFolderDefaultsToDotConfigInHome) {
    fixtures::TempDir dir;
    fixtures::ScopedEnv home("HOME", dir.Path());
    fixtures::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    dir.Write(".config/Sorvanek/Install.ini", Bytes(U8(u8"[Folder]\nぽるかむ=/games/p/\n")));
    EXPECT_EQ(platform::ReadInstallFolder(), "/games/p/");
}

TEST(InstallFolder, AHugeOrUnreadableFileIsNoValue) {
    fixtures::TempDir dir;
    std::string big = U8(u8"[Folder]\nぽるかむ=/x\n");
    // The value at the top is valid, so only the size of over 70 KiB can be the reason for the
    // empty answer.
    big.append(70 * 1024, '\n');
    dir.Write("big.ini", Bytes(big));
    EXPECT_EQ(platform::ReadInstallFolderFrom(dir / "big.ini"), "");
    // A folder given in place of a file is unreadable and counts as no value.
    EXPECT_EQ(platform::ReadInstallFolderFrom(dir.Path()), "");
}

} // namespace
