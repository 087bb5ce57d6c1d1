/*
 * Checks where saved games go and that the game's "Saves" names then lead there. ChooseSavesFolder
 * tries the game folder, then the data folder, and sets a redirection for the whole process that
 * the ordinary file calls follow. The fixture clears it after each test and catches the messages
 * in a temporary file.
 */
#include "platform/Files.h"
#include "platform/NativeFiles.h"
#include "platform/SavesFolder.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Gives the UTF-8 bytes of a u8 literal as a plain string.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Leaves the choice as it was.
struct SavesFolder : ::testing::Test {
    // The redirection outlives a test, so one left in place would send the "Saves" paths of later
    // tests to a deleted folder.
    void TearDown() override { platform::SetSavesFolder(""); }

    // Captures what the choice says on its log.
    std::string Said() {
        // The stream was last written to; C requires a flush or a seek before it is read.
        // Rewinding then gives the text from the beginning.
        std::fflush(Log);
        std::rewind(Log);
        std::string text;
        // The result stays an int until it is compared, so that a byte of FF is not taken for EOF.
        for (int c; (c = std::fgetc(Log)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }

    // The system data file and a slot written through the game's names, and
    // found again with their dates.
    void WriteAndFindAgain(const std::string& folder) {
        const std::vector<std::uint8_t> system{1, 2, 3}, slot{4, 5};
        // Must come before the writes. The names below mix case and both kinds of slash on
        // purpose, as they have to reach the same two files.
        ASSERT_TRUE(platform::EnsureDirectory("Saves"));
        ASSERT_TRUE(platform::WriteFileAtomic("Saves\\PelmiraX.SAV", system));
        ASSERT_TRUE(platform::WriteFileAtomic("saves\\Pelmira03.sav", slot));
        EXPECT_TRUE(platform::NativeFileExists(folder + "/PelmiraX.SAV"));
        EXPECT_TRUE(platform::NativeFileExists(folder + "/Pelmira03.sav"));
        EXPECT_TRUE(platform::DirectoryExists("SAVES"));
        EXPECT_TRUE(platform::FileExists("Saves\\pelmirax.sav"));
        EXPECT_TRUE(platform::FileExists("Saves/Pelmira03.SAV"));
        const platform::FileHandle h = platform::FileOpenRead("Saves\\Pelmira03.sav");
        ASSERT_NE(h, platform::NoFileHandle);
        EXPECT_EQ(platform::FileLength(h), 2);
        // A missing file has date 0, so without this check the comparison below could pass on two
        // failures.
        EXPECT_NE(platform::FilePackedDate(h), 0);
        EXPECT_EQ(platform::FilePackedDate(h), platform::NativeFilePackedDate(folder + "/Pelmira03.sav"));
        platform::FileClose(h);
        EXPECT_EQ(platform::NativeFilePackedDate(platform::ResolveGamePath("Saves\\PelmiraX.SAV")),
                  platform::NativeFilePackedDate(folder + "/PelmiraX.SAV"));
    }

    std::FILE* Log = std::tmpfile();
    ~SavesFolder() override { std::fclose(Log); }
};

TEST_F(SavesFolder, AWritableGameFolderKeepsItsSaves) {
    fixtures::TempDir dir;
    const std::string game = dir / U8(u8"ぽるかむ");
    ASSERT_TRUE(platform::NativeMakeDirectories(game));
    // The game's paths are relative, so the game folder is made the current one for this test.
    const fixtures::ScopedCurrentDirectory inGame(game);
    const platform::SavesChoice choice = platform::ChooseSavesFolder(game, dir / "data", Log);
    EXPECT_TRUE(choice.InGameFolder);
    EXPECT_EQ(choice.Folder, game + "/Saves");
    EXPECT_TRUE(platform::NativeDirectoryExists(game + "/Saves"));
    EXPECT_EQ(Said(), "");
    WriteAndFindAgain(game + "/Saves");
    // The data folder is a fallback and must not be created when it is not needed.
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

TEST_F(SavesFolder, AFolderSavesOfAnotherCaseIsTheOne) {
    fixtures::TempDir dir;
    dir.Write("SAVES/PELMIRAX.SAV", {9});
    const platform::SavesChoice choice = platform::ChooseSavesFolder(dir.Path(), dir / "data", Log);
    // The existing folder is taken with its own spelling, not joined by a second one called
    // "Saves".
    EXPECT_EQ(choice.Folder, dir / "SAVES");
    // The current directory was not changed here, so the file is found through the redirection
    // alone.
    EXPECT_TRUE(platform::FileExists("Saves\\PelmiraX.SAV"));
}

TEST_F(SavesFolder, AReadOnlyGameFolderSendsThemToTheDataFolderAndSaysSoOnce) {
    fixtures::TempDir dir;
    const std::string game = fixtures::UnwritableFolder(dir);
    const std::string data = dir / U8(u8"データ");
    const platform::SavesChoice choice = platform::ChooseSavesFolder(game, data, Log);
    EXPECT_FALSE(choice.InGameFolder);
    EXPECT_EQ(choice.Folder, data + "/pelmira/Saves");
    // Comparing the whole log shows that the message was written once and names the folder really
    // used.
    EXPECT_EQ(Said(), "pelmira: the game folder cannot be written; saves go to " + choice.Folder + "\n");
    WriteAndFindAgain(choice.Folder);
    // Nothing of it was written in the current directory's "Saves".
    EXPECT_FALSE(std::filesystem::exists("Saves/PelmiraX.SAV"));
}

TEST_F(SavesFolder, OnlyNamesBeginningWithSavesAreSent) {
    fixtures::TempDir dir;
    // This folder does not exist: resolving a path only rewrites the name and does not look at the
    // disk.
    platform::SetSavesFolder(dir / "elsewhere");
    std::string path;
    EXPECT_TRUE(platform::ResolveSavesPath("SAVES\\a", path));
    // The first part of the path is replaced by the folder and the rest is kept, with a forward
    // slash.
    EXPECT_EQ(path, dir / "elsewhere/a");
    EXPECT_TRUE(platform::ResolveSavesPath("Saves", path));
    EXPECT_EQ(path, dir / "elsewhere");
    // The first part has to match as a whole. "SavesX" only begins with the word, and in the next
    // two paths "Saves" is not the first part.
    EXPECT_FALSE(platform::ResolveSavesPath("SavesX\\a", path));
    EXPECT_FALSE(platform::ResolveSavesPath("Data\\Saves\\a", path));
    EXPECT_FALSE(platform::ResolveSavesPath("/tmp/Saves/a", path));
    // An empty folder switches the redirection off, so even "Saves" is left alone.
    platform::SetSavesFolder("");
    EXPECT_FALSE(platform::ResolveSavesPath("Saves\\a", path));
}

TEST_F(SavesFolder, NeitherPlaceWritableMeansNoFolderAndAWord) {
    fixtures::TempDir dir;
    const std::string game = fixtures::UnwritableFolder(dir);
    // The data folder lies below the unwritable one, so it cannot be created either and both
    // choices fail.
    const platform::SavesChoice choice = platform::ChooseSavesFolder(game, game + "/x", Log);
    EXPECT_EQ(choice.Folder, "");
    EXPECT_NE(Said().find("the game cannot save"), std::string::npos);
}

} // namespace
