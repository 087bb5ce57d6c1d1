#include "platform/Files.h"
#include "platform/NativeFiles.h"
#include "platform/XdgFolders.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// A u8 literal is made of char8_t, which does not convert to std::string; the cast keeps the bytes
// unchanged.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(NativePaths, FoldersWithJapaneseLettersAreUsedAsGiven) {
    fixtures::TempDir dir;
    // "ア" is E3 82 A2 and "か/" is E3 81 8B 2F: read as Shift-JIS, the first
    // becomes other characters and the second swallows its slash.
    for (const std::string& folder : {U8(u8"ア"), U8(u8"か")}) {
        // Adds the folder's name to a failure message, since both rounds run the same checks.
        SCOPED_TRACE(folder);
        const std::string file = dir / (folder + "/x");
        ASSERT_TRUE(platform::NativeMakeDirectories(dir / folder));
        EXPECT_TRUE(platform::NativeDirectoryExists(dir / folder));
        EXPECT_FALSE(platform::NativeFileExists(file));
        const std::vector<std::uint8_t> data{1, 2, 3, 4, 5};
        ASSERT_TRUE(platform::NativeWriteFileAtomic(file, data));
        EXPECT_EQ(dir.Read(folder + "/x"), data);
        EXPECT_TRUE(platform::NativeFileExists(file));
        EXPECT_FALSE(platform::NativeDirectoryExists(file));
        EXPECT_EQ(platform::NativeFileLength(file), 5);

        const platform::FileHandle h = platform::NativeOpenRead(file);
        ASSERT_NE(h, platform::NoFileHandle);
        std::uint8_t back[5] = {};
        EXPECT_EQ(platform::FileRead(h, back, 5), 5);
        EXPECT_EQ(back[4], 5);
        platform::FileClose(h);

        // 2024-03-05 14:07:32 local time.
        tm local{};
        // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024. With tm_isdst
        // at -1, mktime works out daylight saving for itself.
        local.tm_year = 124, local.tm_mon = 2, local.tm_mday = 5;
        local.tm_hour = 14, local.tm_min = 7, local.tm_sec = 32, local.tm_isdst = -1;
        const utimbuf times{std::mktime(&local), std::mktime(&local)};
        ASSERT_EQ(::utime(file.c_str(), &times), 0);
        // The packed form has the date in the high half (years from 1980, month, day) and the time
        // in the low half (hours, minutes, seconds halved). So 2024 is 44 and 32 seconds are 16.
        EXPECT_EQ(static_cast<std::uint32_t>(platform::NativeFilePackedDate(file)),
                  (44u << 9 | 3u << 5 | 5u) << 16 | (14u << 11 | 7u << 5 | 16u));
    }
    // No folding of case for the machine's own paths.
    EXPECT_FALSE(platform::NativeFileExists(dir / (U8(u8"ア") + "/X")));
    EXPECT_EQ(platform::NativeFileLength(dir / "missing"), -1);
    EXPECT_EQ(platform::NativeFilePackedDate(dir / "missing"), 0);
    // A folder is not a readable file, even though it exists.
    EXPECT_EQ(platform::NativeOpenRead(dir.Path()), platform::NoFileHandle);
}

TEST(NativePaths, AGamePathIsResolvedBelowANativeFolder) {
    fixtures::TempDir dir;
    const std::string root = dir / U8(u8"ア");
    dir.Write(U8(u8"ア/DATA/SysMenu.MBF"), {7});
    dir.Write(U8(u8"ア/イベント/表示.bmp"), {8});
    // The result takes its spelling from the disk, not from the game's path.
    EXPECT_EQ(platform::ResolveGamePathBelow(root, "data\\sysmenu.mbf"), root + "/DATA/SysMenu.MBF");
    // In Shift-JIS the second byte of 表 is 5C, the code of a backslash, so splitting such a path
    // byte by byte would break the name in two. The slash already at the end of the folder must
    // not be doubled.
    EXPECT_EQ(platform::ResolveGamePathBelow(root + "/", "イベント\\表示.BMP"), root + U8(u8"/イベント/表示.bmp"));
    // A missing part keeps the game's spelling, converted; the folder stays.
    EXPECT_EQ(platform::ResolveGamePathBelow(root, "Saves\\表.SAV"), root + U8(u8"/Saves/表.SAV"));
    EXPECT_TRUE(platform::NativeFileExists(platform::ResolveGamePathBelow(root, "Data\\SYSMENU.mbf")));
}

TEST(NativePaths, AFolderSpelledAsAGameNameLeadsBackToItself) {
    fixtures::TempDir dir;
    // "ソ" ends in a backslash byte in Shift-JIS; "ー" and the space are the
    // kind of letters a disc's mount point under /media has.
    for (const std::string& folder : {std::string("plain"), U8(u8"ユーザー/ディスク ソフト")}) {
        SCOPED_TRACE(folder);
        dir.Write(folder + "/Pelmira.BMX", {5});
        std::string spelled;
        ASSERT_TRUE(platform::GamePathOfNative(dir / folder, spelled));
        EXPECT_TRUE(platform::FileExists(spelled + "\\pelmira.bmx"));
        EXPECT_EQ(platform::ResolveGamePath(spelled + "/Pelmira.BMX"), dir / (folder + "/Pelmira.BMX"));
    }
    // Letters Shift-JIS has no room for, or that it brings back as others,
    // and bytes that are not UTF-8.
    for (const std::string& folder : {U8(u8"/media/café"), U8(u8"/media/a〜b"), std::string("/media/\xff\xfe")}) {
        std::string spelled = "kept";
        EXPECT_FALSE(platform::GamePathOfNative(folder, spelled)) << folder;
        EXPECT_EQ(spelled, "kept");
    }
}

TEST(NativePaths, AFileTooLargeForTheReadersBoundIsNotRead) {
    fixtures::TempDir dir;
    dir.Write("f", std::vector<std::uint8_t>(100, 9));
    // Starts with one byte, so that the empty check after the refusal proves the buffer was
    // cleared.
    std::vector<std::uint8_t> out{1};
    EXPECT_FALSE(platform::NativeReadFile(dir / "f", 99, out));
    EXPECT_TRUE(out.empty());
    // The bound is inclusive: 100 bytes fit in 100.
    EXPECT_TRUE(platform::NativeReadFile(dir / "f", 100, out));
    EXPECT_EQ(out.size(), 100u);
    // Neither the refused read nor the good one may leave its handle open.
    EXPECT_EQ(platform::OpenFileHandleCount(), 0);
}

TEST(NativePaths, TheExecutablesFolderHoldsTheRunningProgram) {
    const std::string folder = platform::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // Callers add the slash themselves, as the next check does.
    EXPECT_NE(folder.back(), '/');
    // This ties the test to the name of its own program: renaming the binary fails it.
    EXPECT_TRUE(platform::NativeFileExists(folder + "/platform_tests"));
}

} // namespace
