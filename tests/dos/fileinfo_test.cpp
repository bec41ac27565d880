// File times, attributes and sizes at FIL_STANDARD, and free space.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>

#include <cstring>

#include "bsedos.h"
#include "emu_fixture.h"
#include "os2crt.h"

namespace {

// Sets and queries file records through the OS/2 calls on a drive kept in a host folder, and
// compares the results with what the host itself reports through stat and statvfs. SetUp leaves
// one known file on C:, and most tests query its record, change some fields and write the whole
// record back. Since a set takes times and attributes together, starting from a queried record
// keeps the fields a test is not about.
class FileInfoTest : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        // Asking for the boot drive makes the fresh system. It is C: here because the base fixture
        // cleared OS2EMU_BOOTDRIVE.
        ASSERT_EQ(os2emu::boot_drive(), 'C');
        make_file(drive('C') + "/Data/file.txt", "hello world");
    }
    // A failed query is reported but does not stop the test; the caller then gets a zeroed record.
    FILESTATUS3 query(const char* path) {
        FILESTATUS3 fs{};
        EXPECT_EQ(DosQueryPathInfo(path, FIL_STANDARD, &fs, sizeof fs), NO_ERROR) << path;
        return fs;
    }
};

// The year is kept as an offset from 1980, so 2107 is stored as 127, the most its seven bits hold.
FDATE date(int y, int m, int d) {
    FDATE f{};
    f.year = USHORT(y - 1980), f.month = USHORT(m), f.day = USHORT(d);
    return f;
}
// Seconds are kept in steps of two: 58 is stored as 29, and 59 would be too. The cases below use
// even seconds so that they come back exactly.
FTIME time_of(int h, int m, int s) {
    FTIME t{};
    t.hours = USHORT(h), t.minutes = USHORT(m), t.twosecs = USHORT(s / 2);
    return t;
}
bool same(FDATE a, FDATE b) { return a.year == b.year && a.month == b.month && a.day == b.day; }
bool same(FTIME a, FTIME b) { return a.hours == b.hours && a.minutes == b.minutes && a.twosecs == b.twosecs; }

TEST_F(FileInfoTest, TimesRoundTripInLocalTime) {
    // The spelling differs from the host's Data/file.txt on purpose. The size of 11 is "hello
    // world".
    FILESTATUS3 fs = query("c:\\data\\FILE.TXT");
    EXPECT_EQ(fs.cbFile, 11u);
    EXPECT_EQ(fs.attrFile, FILE_NORMAL);
    // The second and last cases lie on the first and last day an FDATE can hold.
    const struct {
        int y, mo, d, h, mi, s;
    } cases[] = {{2001, 2, 3, 4, 5, 6}, {1980, 1, 1, 0, 0, 0}, {2024, 7, 31, 23, 59, 58}, {2107, 12, 31, 12, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        fs.fdateLastWrite = fs.fdateLastAccess = fs.fdateCreation = date(c.y, c.mo, c.d);
        fs.ftimeLastWrite = fs.ftimeLastAccess = fs.ftimeCreation = time_of(c.h, c.mi, c.s);
        ASSERT_EQ(DosSetPathInfo("C:\\Data\\file.txt", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
        FILESTATUS3 back = query("C:\\Data\\file.txt");
        EXPECT_TRUE(same(back.fdateLastWrite, date(c.y, c.mo, c.d)));
        EXPECT_TRUE(same(back.ftimeLastWrite, time_of(c.h, c.mi, c.s)));
        EXPECT_TRUE(same(back.fdateLastAccess, date(c.y, c.mo, c.d)));
        // The host file carries the same moment, read as local time.
        struct stat st;
        ASSERT_EQ(::stat((drive('C') + "/Data/file.txt").c_str(), &st), 0);
        // localtime_r uses the same time zone rules as the process, so the check holds in whatever
        // zone the test runs.
        struct tm lt {};
        localtime_r(&st.st_mtime, &lt);
        EXPECT_EQ(lt.tm_year + 1900, c.y);
        EXPECT_EQ(lt.tm_hour, c.h);
        EXPECT_EQ(lt.tm_sec, c.s);
    }

    // Fields of zeroes leave their time alone.
    FILESTATUS3 keep = query("C:\\Data\\file.txt");
    // Date and time zero is no valid moment, since months and days start at 1, so it can mean
    // "leave as is".
    FILESTATUS3 zero{};
    zero.attrFile = FILE_NORMAL;
    ASSERT_EQ(DosSetPathInfo("C:\\Data\\file.txt", FIL_STANDARD, &zero, sizeof zero, 0), NO_ERROR);
    FILESTATUS3 after = query("C:\\Data\\file.txt");
    EXPECT_TRUE(same(after.fdateLastWrite, keep.fdateLastWrite));
    EXPECT_TRUE(same(after.ftimeLastWrite, keep.ftimeLastWrite));

    FILESTATUS3 bad = keep;
    // 13 fits the four bits of the month but is no month. The rest of the record is valid, so the
    // refusal is due to this field.
    bad.fdateLastWrite.month = 13;
    EXPECT_EQ(DosSetPathInfo("C:\\Data\\file.txt", FIL_STANDARD, &bad, sizeof bad, 0), ERROR_INVALID_PARAMETER);
}

TEST_F(FileInfoTest, TimesBefore1980ReadAsItsStart) {
    // 315532800 is the start of 1980 in UTC; 400 days earlier is 27 November 1978, far enough from
    // the edge that no time zone matters.
    struct timespec t[2] = {{315532800 - 86400 * 400, 0}, {315532800 - 86400 * 400, 0}};  // 1978
    ASSERT_EQ(::utimensat(AT_FDCWD, (drive('C') + "/Data/file.txt").c_str(), t, 0), 0);
    FILESTATUS3 fs = query("C:\\Data\\file.txt");
    EXPECT_TRUE(same(fs.fdateLastWrite, date(1980, 1, 1)));
}

TEST_F(FileInfoTest, ReadOnlyAttributeGuardsTheFile) {
    FILESTATUS3 fs = query("C:\\Data\\file.txt");
    fs.attrFile = FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo("C:\\Data\\file.txt", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    EXPECT_EQ(query("C:\\Data\\file.txt").attrFile & FILE_READONLY, FILE_READONLY);
    // Opening for writing, removing and the W_OK check must all fail, while opening for reading
    // further down still works.
    EXPECT_EQ(crt::fopen("C:\\Data\\file.txt", "wb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(crt::remove("C:\\Data\\file.txt"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(crt::access("C:\\Data\\file.txt", W_OK), -1);
    FILE* r = crt::fopen("C:\\Data\\file.txt", "rb");
    ASSERT_NE(r, nullptr);
    std::fclose(r);

    // Writing back the queried record with no attributes makes it writable.
    fs = query("C:\\Data\\file.txt");
    // The times in the record are those just queried, so the attribute is what changes. The
    // removal at the end proves the guard is gone.
    fs.attrFile = 0;
    ASSERT_EQ(DosSetPathInfo("C:\\Data\\file.txt", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    EXPECT_EQ(query("C:\\Data\\file.txt").attrFile, FILE_NORMAL);
    EXPECT_EQ(crt::remove("C:\\Data\\file.txt"), 0);
}

TEST_F(FileInfoTest, OtherAttributesWhereTheHostKeepsThem) {
    std::string host = drive('C') + "/Data/file.txt";
    // Tries the host file itself, as support depends on the file system under the temporary
    // folder. Ordinary users may write names in the "user." namespace.
    unsigned char probe = 0;
    if (::setxattr(host.c_str(), "user.probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << "no extended attributes on " << base_;
    FILESTATUS3 fs = query("C:\\Data\\file.txt");
    fs.attrFile = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
    ASSERT_EQ(DosSetPathInfo("C:\\Data\\file.txt", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    EXPECT_EQ(query("C:\\Data\\file.txt").attrFile, FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    // Writing fewer attributes must clear the others: the set replaces what was there and does not
    // add to it.
    fs.attrFile = FILE_ARCHIVED;
    ASSERT_EQ(DosSetPathInfo("C:\\Data\\file.txt", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    EXPECT_EQ(query("C:\\Data\\file.txt").attrFile, FILE_ARCHIVED);
}

TEST_F(FileInfoTest, DirectoriesAndFailures) {
    EXPECT_EQ(query("C:\\Data").attrFile, FILE_DIRECTORY);
    EXPECT_EQ(query("C:\\").attrFile, FILE_DIRECTORY);
    FILESTATUS3 fs{};
    // One thing is wrong in each row. A missing last name gives ERROR_FILE_NOT_FOUND, a missing
    // folder before it ERROR_PATH_NOT_FOUND, and a buffer one byte short is already refused.
    const struct {
        const char* path;
        ULONG level, size;
        APIRET rc;
    } cases[] = {
        {"C:\\Data\\none.txt", FIL_STANDARD, sizeof fs, ERROR_FILE_NOT_FOUND},
        {"C:\\None\\none.txt", FIL_STANDARD, sizeof fs, ERROR_PATH_NOT_FOUND},
        {"Q:\\x", FIL_STANDARD, sizeof fs, ERROR_INVALID_DRIVE},
        {"C:\\x?", FIL_STANDARD, sizeof fs, ERROR_INVALID_NAME},
        {"C:\\Data\\file.txt", 2, sizeof fs, ERROR_INVALID_LEVEL},
        {"C:\\Data\\file.txt", FIL_STANDARD, sizeof fs - 1, ERROR_BUFFER_OVERFLOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DosQueryPathInfo(c.path, c.level, &fs, c.size), c.rc);
    }
    EXPECT_EQ(DosSetPathInfo("C:\\Data\\none.txt", FIL_STANDARD, &fs, sizeof fs, 0), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileInfoTest, FreeSpaceOfTheDriveFolder) {
    char buf[160] = {};
    // Drives count from 1 for A:, so 3 is C:.
    ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, buf, sizeof buf), NO_ERROR);
    FSALLOCATE fa;
    // Copied out because a char buffer need not be aligned for the structure.
    std::memcpy(&fa, buf, sizeof fa);
    struct statvfs vs;
    ASSERT_EQ(::statvfs(drive('C').c_str(), &vs), 0);
    // The products are made in long double so that the byte counts of large disks do not overflow.
    long double unit = (long double)fa.cSectorUnit * fa.cbSector;
    long double avail = (long double)fa.cUnitAvail * unit;
    long double host = (long double)vs.f_bavail * vs.f_frsize;
    EXPECT_EQ(fa.cbSector, 512);
    EXPECT_GE(fa.cUnit, fa.cUnitAvail);
    // The host's free space changes as others write; a few MiB apart at most.
    EXPECT_LT(std::abs(double(avail - host)), 64.0 * 1024 * 1024 + double(unit));
    // The total size does not move as the free space does, so it may differ by no more than the
    // rounding to one unit.
    EXPECT_NEAR(double((long double)fa.cUnit * unit), double((long double)vs.f_blocks * vs.f_frsize), double(unit));

    // Drive 0 means the default drive, hence C: is made the default first. Drive 1 has no folder,
    // and 27 is past Z:.
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    EXPECT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, buf, sizeof buf), NO_ERROR);
    EXPECT_EQ(DosQueryFSInfo(1, FSIL_ALLOC, buf, sizeof buf), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(27, FSIL_ALLOC, buf, sizeof buf), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(3, 2, buf, sizeof buf), ERROR_INVALID_LEVEL);
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, buf, 4), ERROR_BUFFER_OVERFLOW);
}

}  // namespace
