#include "platform/Files.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The disk's answer to a sync, played by the test: what fails, if anything.
enum class SyncFailure { None, Files, Folders };
std::atomic<SyncFailure> FailSync{SyncFailure::None};

} // namespace

// This program's fsync stands in front of the C library's, so that a test can
// make the disk refuse a sync, which no real folder does on request.
extern "C" int fsync(int fd) {
    struct stat st{};
    const SyncFailure failure = FailSync.load();
    if (failure != SyncFailure::None && ::fstat(fd, &st) == 0 &&
        S_ISDIR(st.st_mode) == (failure == SyncFailure::Folders)) {
        errno = EIO;
        return -1;
    }
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

TEST(GamePaths, SplitAtBackslashesOutsideDoubleByteCharacters) {
    using V = std::vector<std::string>;
    EXPECT_EQ(platform::SplitGamePath("Saves\\PelmiraX.SAV"), (V{"Saves", "PelmiraX.SAV"}));
    // The literal holds a/b, two backslashes and c: a forward slash separates as well, and a
    // doubled separator gives no empty part.
    EXPECT_EQ(platform::SplitGamePath("a/b\\\\c"), (V{"a", "b", "c"}));
    // 0x95 0x5C is one character, not a folder and a separator.
    EXPECT_EQ(platform::SplitGamePath("EV\\表示.bmp"), (V{"EV", "表示.bmp"}));
    // The second byte of this character is 0x5C, so a split by bytes would cut it in half at the
    // very end of the string.
    EXPECT_EQ(platform::SplitGamePath("表"), (V{"表"}));
}

TEST(GamePaths, EveryPartIsMatchedWithoutRegardToAsciiCase) {
    fixtures::TempDir dir;
    dir.Write("Saves/PELMIRAx.sav", {1, 2, 3});
    // The file gets its UTF-8 name, while the lookup below passes the plain literal with
    // double-byte characters. The path must be converted as well as matched.
    dir.Write(reinterpret_cast<const char*>(u8"データ/表示.BMP"), {4});
    const std::string root = dir.Path() + "/";
    EXPECT_EQ(platform::ResolveGamePath(root + "saves\\PelmiraX.SAV"), root + "Saves/PELMIRAx.sav");
    EXPECT_EQ(platform::ResolveGamePath(root + "データ\\表示.bmp"),
              root + reinterpret_cast<const char*>(u8"データ/表示.BMP"));
    EXPECT_TRUE(platform::FileExists(root + "SAVES\\pelmirax.SAV"));
    EXPECT_TRUE(platform::DirectoryExists(root + "saves"));
    EXPECT_FALSE(platform::FileExists(root + "saves"));
    // Missing parts keep the game's spelling.
    EXPECT_EQ(platform::ResolveGamePath(root + "saves\\New\\File.Sav"), root + "Saves/New/File.Sav");
}

// Bytes that are not Shift-JIS cannot be converted, so such a part is taken
// as it is; folding it would fold second bytes as letters (0x85 0x41 is no
// character, but its 0x41 is no letter either).
TEST(GamePaths, APartThatIsNotShiftJisMatchesOnlyExactly) {
    fixtures::TempDir dir;
    dir.Write("\x85" "ax.bin", {1});
    const std::string root = dir.Path() + "/";
    EXPECT_FALSE(platform::FileExists(root + "\x85" "Ax.bin"));
    EXPECT_EQ(platform::ResolveGamePath(root + "\x85" "Ax.bin"), root + "\x85" "Ax.bin");
    EXPECT_TRUE(platform::FileExists(root + "\x85" "ax.bin"));
}

TEST(GamePaths, AnExactMatchWinsOverAnotherCase) {
    fixtures::TempDir dir;
    dir.Write("a.txt", {1});
    // Both spellings lie in one folder, so a search that stopped at the first match without regard
    // to case would depend on the order of the directory.
    dir.Write("A.txt", {2});
    const std::string root = dir.Path() + "/";
    EXPECT_EQ(platform::ResolveGamePath(root + "A.txt"), root + "A.txt");
    EXPECT_EQ(platform::ResolveGamePath(root + "a.txt"), root + "a.txt");
}

TEST(GamePaths, NamesFromGameDataStayInTheGameFolder) {
    struct Case {
        const char* Name;
        bool Inside;
    };
    // Only a whole part of two dots counts as a step up, so a..b is fine. Such a part is refused
    // even where the path would end up inside again, as in Voice/../x.
    const Case cases[] = {
        {"Voice\\a001.ogg", true},
        {"Saves/PelmiraX.SAV", true},
        {".\\Pelmira.arc", true},
        {"a..b\\..c", true},
        // 0x81 0x5C is one character; its second byte is no separator.
        {"EV\\\x81\x5C..", true},
        {"", false},
        {"\\", false},
        {"/etc/passwd", false},
        {"\\Windows\\win.ini", false},
        {"C:\\Pelmira.arc", false},
        {"c:Pelmira.arc", false},
        {"..", false},
        {"..\\Pelmira.arc", false},
        {"Voice\\..\\..\\x", false},
        {"Voice/../x", false},
        {"Voice\\..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::StaysInGameFolder(c.Name), c.Inside) << c.Name;
    // The explicit length carries the view past the zero after a. A plain const char* would end
    // there and the step up behind it would go unseen.
    EXPECT_FALSE(platform::StaysInGameFolder(std::string_view("a\0/../b", 8)));
}

TEST(Files, ReadSeekAndCountHandles) {
    fixtures::TempDir dir;
    dir.Write("data.bin", {10, 11, 12, 13, 14});
    // The count covers the whole process, so it is compared with its value at the start and not
    // with 0.
    const int before = platform::OpenFileHandleCount();
    platform::FileHandle h = platform::FileOpenRead(dir / "DATA.BIN");
    ASSERT_NE(h, platform::NoFileHandle);
    EXPECT_EQ(platform::OpenFileHandleCount(), before + 1);
    EXPECT_EQ(platform::FileLength(h), 5);
    EXPECT_EQ(platform::FileSeek(h, 3, platform::SeekFrom::Begin), 3);
    std::uint8_t b[4] = {};
    // From position 3 of 5 only two bytes are left: a request for 4 answers 2, and the next one
    // answers 0 at the end without an error.
    EXPECT_EQ(platform::FileRead(h, b, 4), 2);
    EXPECT_EQ(b[0], 13);
    EXPECT_EQ(platform::FileRead(h, b, 4), 0);
    EXPECT_EQ(platform::FileTell(h), 5);
    platform::FileClose(h);
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    EXPECT_EQ(platform::FileOpenRead(dir / "none"), platform::NoFileHandle);
    EXPECT_EQ(platform::FileOpenRead(dir.Path()), platform::NoFileHandle); // a folder is no file
    // The two failed opens above must not leave a handle counted.
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    EXPECT_EQ(platform::FileRead(platform::NoFileHandle, b, 1), 0);
}

TEST(Files, PackedDate) {
    // 1999-12-31 23:59:58 local time; seconds are stored halved.
    tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 99 and 11 mean December 1999.
    t.tm_year = 99;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    // With -1 mktime works out daylight saving by itself; a fixed value could move the hour.
    t.tm_isdst = -1;
    const std::int32_t packed = platform::PackFileDate(mktime(&t));
    // The high half holds the years since 1980, the month and the day: 1999 - 1980 = 19. The
    // unsigned cast matters from 2044 on, when 64 << 9 sets the top bit and a signed shift would
    // smear it.
    EXPECT_EQ(static_cast<std::uint32_t>(packed) >> 16, (19u << 9) | (12u << 5) | 31u);
    EXPECT_EQ(packed & 0xFFFF, (23 << 11) | (59 << 5) | 29);
}

TEST(Files, AtomicWriteReplacesWholeOrNotAtAll) {
    fixtures::TempDir dir;
    dir.Write("Saves/Pelmira1.Sav", {1, 1, 1});
    const std::vector<std::uint8_t> data(1000, 7);
    // The file that exists in another case is the one written.
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "saves\\PELMIRA1.SAV", data));
    EXPECT_EQ(dir.Read("Saves/Pelmira1.Sav"), data);
    // Nothing else is left beside it.
    int files = 0;
    // Counting the entries catches both a leftover temporary file and a second file in the
    // spelling that was asked for.
    for (auto& e : std::filesystem::directory_iterator(dir / "Saves")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
    // A new file is made; one in a folder that does not exist is refused.
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "new.bin", data));
    EXPECT_EQ(dir.Read("new.bin"), data);
    EXPECT_FALSE(platform::WriteFileAtomic(dir / "missing\\x.bin", data));
    ASSERT_TRUE(platform::EnsureDirectory(dir / "made"));
    EXPECT_TRUE(platform::DirectoryExists(dir / "MADE"));
}

// A write the disk did not take is reported, and an existing file survives a
// write that failed before the rename.
TEST(Files, AtomicWriteReportsEveryFailedStep) {
    fixtures::TempDir dir;
    const std::vector<std::uint8_t> old{1, 2, 3}, data(500, 9);
    dir.Write("save.dat", old);
    const auto entries = [&] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) n += e.is_regular_file() || e.is_directory();
        return n;
    };

    FailSync = SyncFailure::Files;
    EXPECT_FALSE(platform::WriteFileAtomic(dir / "save.dat", data));
    FailSync = SyncFailure::None;
    EXPECT_EQ(dir.Read("save.dat"), old);
    EXPECT_EQ(entries(), 1); // no temporary file left behind

    // The temporary file's place is taken: the write cannot start.
    std::filesystem::create_directory(dir / ("save.dat.tmp" + std::to_string(::getpid())));
    EXPECT_FALSE(platform::WriteFileAtomic(dir / "save.dat", data));
    EXPECT_EQ(dir.Read("save.dat"), old);
    std::filesystem::remove(dir / ("save.dat.tmp" + std::to_string(::getpid())));

    // The rename that did not reach the disk is a failure too, though the
    // new file already stands in the folder.
    FailSync = SyncFailure::Folders;
    EXPECT_FALSE(platform::WriteFileAtomic(dir / "save.dat", data));
    FailSync = SyncFailure::None;
    EXPECT_EQ(entries(), 1);
    EXPECT_TRUE(platform::WriteFileAtomic(dir / "save.dat", data));
    EXPECT_EQ(dir.Read("save.dat"), data);
}

// The temporary file beside the target is made anew: whatever a link at its
// name points to is left alone, and the target keeps its permissions.
TEST(Files, AtomicWriteMakesItsOwnTemporaryFileAndKeepsTheTargetsMode) {
    namespace fs = std::filesystem;
    fixtures::TempDir dir;
    const std::vector<std::uint8_t> old{1, 2, 3}, data(100, 7), elsewhere{4, 4};
    dir.Write("save.dat", old);
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(dir / "save.dat", own);
    dir.Write("other", elsewhere);
    const std::string temp = dir / ("save.dat.tmp" + std::to_string(::getpid()));
    fs::create_symlink(dir / "other", temp);

    EXPECT_TRUE(platform::WriteFileAtomic(dir / "save.dat", data));
    EXPECT_EQ(dir.Read("save.dat"), data);
    EXPECT_EQ(dir.Read("other"), elsewhere);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    EXPECT_EQ(fs::status(dir / "save.dat").permissions() & fs::perms::all, own);
}

} // namespace
