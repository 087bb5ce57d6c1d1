/*
 * Checks how optical discs are found through a mount table and how a file is then looked up on
 * them. ParseOpticalMounts works on the table's text, OpticalMountPoints reads the table from a
 * file, and FindOnDiscDrive searches the resulting folders in their sorted order. Tests hand in
 * their own table, so no real drive is needed.
 */
#include "platform/DiscDrives.h"
#include "platform/Files.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Points = std::vector<std::string>;

struct MountsCase {
    const char* What;
    std::string Table;
    Points Expected;
};

// GoogleTest finds this by name and prints the case's title instead of the raw bytes of the
// struct.
void PrintTo(const MountsCase& c, std::ostream* os) { *os << c.What; }

class OpticalMountsTable : public testing::TestWithParam<MountsCase> {};

TEST_P(OpticalMountsTable, ListsTheOpticalMountPoints) {
    EXPECT_EQ(platform::ParseOpticalMounts(GetParam().Table), GetParam().Expected);
}

// Fields are split at blanks or tabs, and the third one, the type, decides. An escape is a
// backslash with exactly three octal digits, so \0401 is a space followed by the digit 1, while
// \9b and \04 stay as they are. Results are sorted by byte and hold each point once.
INSTANTIATE_TEST_SUITE_P(
    Mounts, OpticalMountsTable,
    testing::Values(
        MountsCase{"empty", "", {}},
        MountsCase{"other file systems skipped",
                   "/dev/sda1 / ext4 rw,relatime 0 0\n"
                   "proc /proc proc rw 0 0\n"
                   "/dev/sdb1 /media/usb vfat rw 0 0\n"
                   "tmpfs /tmp tmpfs rw 0 0\n",
                   {}},
        MountsCase{"iso9660 and udf",
                   "/dev/sda1 / ext4 rw 0 0\n"
                   "/dev/sr0 /media/cdrom iso9660 ro,nosuid 0 0\n"
                   "/dev/sr1 /media/dvd udf ro 0 0\n",
                   {"/media/cdrom", "/media/dvd"}},
        MountsCase{"several in byte order, not in mount order",
                   "/dev/sr2 /mnt/b udf ro 0 0\n"
                   "/dev/sr0 /mnt/a iso9660 ro 0 0\n"
                   "/dev/sr1 /media/Z iso9660 ro 0 0\n",
                   {"/media/Z", "/mnt/a", "/mnt/b"}},
        MountsCase{"escapes decoded",
                   "/dev/sr0 /media/user/POLCAM\\040DISC\\0401 iso9660 ro 0 0\n"
                   "/dev/sr1 /media/tab\\011and\\134slash\\012line udf ro 0 0\n",
                   {"/media/tab\tand\\slash\nline", "/media/user/POLCAM DISC 1"}},
        MountsCase{"a bad escape kept as it is",
                   "/dev/sr0 /media/a\\9b\\04 iso9660 ro 0 0\n", {"/media/a\\9b\\04"}},
        MountsCase{"tabs, no last newline, the type not taken from other fields",
                   "/dev/sr0\t/media/x\tiso9660\tro 0 0\n"
                   "iso9660 /media/dev-named ext4 ro 0 0\n"
                   "/dev/sr1 /media/y udf",
                   {"/media/x", "/media/y"}},
        MountsCase{"short and blank lines skipped",
                   "\n   \n/dev/sr0\n/dev/sr0 /media/only-point\n/dev/sr0 /media/ok udf ro 0 0\n",
                   {"/media/ok"}},
        MountsCase{"the same point listed twice once",
                   "/dev/sr0 /media/cd iso9660 ro 0 0\n/dev/sr0 /media/cd iso9660 ro 0 0\n",
                   {"/media/cd"}}),
    [](const testing::TestParamInfo<MountsCase>& param) {
        // GoogleTest allows only letters, digits and underscores here, so "iso9660 and udf"
        // becomes iso9660_and_udf. Two titles that differ only in punctuation would clash.
        std::string name;
        for (const char* p = param.param.What; *p; ++p)
            name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
        return name;
    });

TEST(OpticalMounts, AMissingTableListsNone) {
    fixtures::TempDir dir;
    EXPECT_TRUE(platform::OpticalMountPoints(dir / "no-such-mounts").empty());
}

TEST(OpticalMounts, TheMachinesOwnTableCanBeRead) {
    // /proc reports a length of 0 for its files: they are read to their end.
    const Points points = platform::OpticalMountPoints();
    // Which discs are mounted depends on the machine, so only the order is checked; an empty list
    // passes too.
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
}

TEST(FindOnDiscDrive, TheFirstDiscHoldingTheNameWithoutRegardToCase) {
    fixtures::TempDir dir;
    dir.Write("disc a/readme.txt", {1});
    dir.Write("disc b/PELMIRA.bmx", {2});
    dir.Write("disc c/Pelmira.BMX", {3});
    dir.Write("hard disk/Pelmira.VPK", {4});
    dir.Write("disc c/Movie/Karesu_OP.MPG", {5});
    // A plain space would end the field, so "disc a" has to be written as disc\040a, as in a real
    // mount table.
    auto escaped = [](std::string path) {
        std::string out;
        for (char c : path) {
            if (c == ' ') out += "\\040";
            else out += c;
        }
        return out;
    };
    // Listed out of byte order, with a hard disk holding a file of the name.
    dir.Write("mounts", [&] {
        const std::string table = "/dev/sr2 " + escaped(dir / "disc c") + " udf ro 0 0\n" +
                                  "/dev/sda1 " + escaped(dir / "hard disk") + " ext4 rw 0 0\n" +
                                  "/dev/sr0 " + escaped(dir / "disc a") + " iso9660 ro 0 0\n" +
                                  "/dev/sr1 " + escaped(dir / "disc b") + " iso9660 ro 0 0\n" +
                                  "/dev/sr3 " + escaped(dir / "gone") + " iso9660 ro 0 0\n";
        return std::vector<std::uint8_t>(table.begin(), table.end());
    }());
    const std::string mounts = dir / "mounts";

    // "gone" is listed although no such folder exists: the points come from the table alone. The
    // search below must therefore get along with a missing folder.
    EXPECT_EQ(platform::OpticalMountPoints(mounts),
              (Points{dir / "disc a", dir / "disc b", dir / "disc c", dir / "gone"}));
    const std::string found = platform::FindOnDiscDrive("Pelmira.BMX", mounts);
    // Disc c comes first in the table and holds the name too, but the search follows byte order:
    // disc a lacks the file, so disc b wins.
    EXPECT_EQ(found, dir / "disc b");
    // The search returns the mount point, not the file; this second step finds the file's real
    // spelling below it.
    EXPECT_EQ(platform::ResolveGamePathBelow(found, "Pelmira.BMX"), dir / "disc b/PELMIRA.bmx");
    // A backslash parts folders as a slash does, and case is ignored in the folder's name as well
    // as in the file's.
    EXPECT_EQ(platform::FindOnDiscDrive("movie\\karesu_op.mpg", mounts), dir / "disc c");
    // The file exists, but only on the ext4 mount, which is no optical disc; a failed search gives
    // an empty string.
    EXPECT_EQ(platform::FindOnDiscDrive("Pelmira.VPK", mounts), "");
    EXPECT_EQ(platform::FindOnDiscDrive("readme.txt", mounts), dir / "disc a");
    EXPECT_EQ(platform::FindOnDiscDrive("Pelmira.BMX", dir / "no-such-mounts"), "");
}

} // namespace
