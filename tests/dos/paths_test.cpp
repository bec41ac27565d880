// Drive letters, current directories and the mapping of OS/2 paths.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "bsedos.h"
#include "emu_fixture.h"
#include "os2crt.h"

namespace {

// Checks how OS/2 paths become host paths: drive letters, current directories, case-blind names,
// length limits, and the system folder made on first use. Most tests map a path with host_path and
// compare the result with the host folder, changing files either through the crt calls or straight
// on the host to see that both are noticed. PathTest starts with drives C: and D:, and C:\Apps as
// the current directory, which relative paths in the tests depend on. Settings come from the
// environment and take effect at reload_settings. FreshSystemTest leaves the system unmade, so its
// tests can watch that happen.
class PathTest : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        ASSERT_EQ(os2emu::boot_drive(), 'C');  // makes the fresh system
        make_file(drive('C') + "/Apps/Editor/readme.TXT");
        make_dir(drive('D'));
        ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
        ASSERT_EQ(DosSetCurrentDir("C:\\apps"), NO_ERROR);
    }
    // The call reports neither the drive nor a leading backslash, so C:\Apps comes back as "Apps".
    // Disk 0 is the default drive.
    std::string current_dir(ULONG disk) {
        char buf[CCHMAXPATH];
        ULONG len = sizeof buf;
        EXPECT_EQ(DosQueryCurrentDir(disk, reinterpret_cast<PBYTE>(buf), &len), NO_ERROR);
        return buf;
    }
};

// One row of a mapping table; the host path is relative to the test root.
struct MapCase {
    const char* os2;
    const char* host;  // under the root; nullptr when an error is expected
    APIRET rc;
};

TEST_F(PathTest, MapsPathsToHostFolders) {
    // Relative rows start from C:\Apps: "..\..\.." climbs past the root and stops at C. Names that
    // exist take the host's spelling, and names that do not are kept as written, as in
    // New\Sub\file.txt. Both kinds of slash separate, and repeated or trailing ones vanish.
    const MapCase cases[] = {
        {"C:\\CONFIG.SYS", "C/CONFIG.SYS", NO_ERROR},
        {"c:/config.sys", "C/CONFIG.SYS", NO_ERROR},
        {"C:\\os2\\install", "C/OS2/INSTALL", NO_ERROR},
        {"C:\\APPS\\EDITOR\\README.txt", "C/Apps/Editor/readme.TXT", NO_ERROR},
        {"editor\\readme.txt", "C/Apps/Editor/readme.TXT", NO_ERROR},
        {"C:editor", "C/Apps/Editor", NO_ERROR},
        {"\\os2", "C/OS2", NO_ERROR},
        {".", "C/Apps", NO_ERROR},
        {"..\\..\\..", "C", NO_ERROR},
        {"C:\\..\\..\\CONFIG.SYS", "C/CONFIG.SYS", NO_ERROR},
        {"C:\\Apps\\.\\Editor\\..\\New\\Sub\\file.txt", "C/Apps/New/Sub/file.txt", NO_ERROR},
        {"C:\\a//b\\/c\\", "C/a/b/c", NO_ERROR},
        {"D:\\x", "D/x", NO_ERROR},
        {"d:y", "D/y", NO_ERROR},
        {"Q:\\x", nullptr, ERROR_INVALID_DRIVE},
        {"1:\\x", nullptr, ERROR_INVALID_NAME},
        {":x", nullptr, ERROR_INVALID_NAME},
        {"C:\\a:b", nullptr, ERROR_INVALID_NAME},
        {"C:\\a<b", nullptr, ERROR_INVALID_NAME},
        {"C:\\a>b", nullptr, ERROR_INVALID_NAME},
        {"C:\\a|b", nullptr, ERROR_INVALID_NAME},
        {"C:\\a\"b", nullptr, ERROR_INVALID_NAME},
        {"C:\\*.txt", nullptr, ERROR_INVALID_NAME},
        {"C:\\a?", nullptr, ERROR_INVALID_NAME},
        {"C:\\tab\there", nullptr, ERROR_INVALID_NAME},
        {"", nullptr, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.os2);
        std::string host;
        ASSERT_EQ(os2emu::host_path(c.os2, host), c.rc);
        // On an expected error the output string is not looked at.
        if (c.host) {
            EXPECT_EQ(host, root_ + "/" + c.host);
        }
    }
}

TEST_F(PathTest, NamesDifferingOnlyInCase) {
    // The exact spelling wins; else the same entry every time (the smallest).
    make_file(drive('C') + "/Apps/Editor/README.TXT");
    // "Readme.Txt" matches neither file exactly. README.TXT wins because capitals sort before
    // small letters, and the fixture's file is readme.TXT.
    const MapCase cases[] = {
        {"C:\\Apps\\Editor\\readme.TXT", "C/Apps/Editor/readme.TXT", NO_ERROR},
        {"C:\\Apps\\Editor\\README.TXT", "C/Apps/Editor/README.TXT", NO_ERROR},
        {"C:\\Apps\\Editor\\Readme.Txt", "C/Apps/Editor/README.TXT", NO_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.os2);
        std::string host;
        ASSERT_EQ(os2emu::host_path(c.os2, host), c.rc);
        EXPECT_EQ(host, root_ + "/" + c.host);
    }
}

TEST_F(PathTest, KeptListingsFollowEveryChange) {
    // A name not found as written is looked for in the directory's kept
    // listing; whoever changes the directory, the next lookup sees it.
    const std::string dir = drive('C') + "/Apps/Editor";
    // A name that exists comes back in the host's spelling, and one that does not comes back as
    // asked for. The tests below use capitals, so the result tells whether the file was found.
    auto map = [](const char* os2) {
        std::string host;
        EXPECT_EQ(os2emu::host_path(os2, host), NO_ERROR) << os2;
        return host;
    };
    auto reads = [] { return os2emu::listing_counts().reads; };
    // This miss makes the listing of Editor be read and kept, so the count taken below starts from
    // a known listing.
    EXPECT_EQ(map("C:\\Apps\\Editor\\NEW.TXT"), dir + "/NEW.TXT");
    EXPECT_GE(os2emu::listing_counts().kept, 1u);

    // What this process creates, renames and removes: filling a directory
    // does not make it be read again for every new name.
    const size_t before = reads();
    for (int i = 0; i < 20; ++i) {
        std::string name = "C:\\Apps\\Editor\\made" + std::to_string(i) + ".txt";
        // Goes through crt so that the emulator sees its own change and can update the kept
        // listing.
        int fd = crt::open(name.c_str(), O_WRONLY | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_EQ(crt::mkdir("C:\\Apps\\Editor\\Sub"), 0);
    FILE* f = crt::fopen("C:\\Apps\\Editor\\Stream.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(crt::remove("C:\\Apps\\Editor\\made0.txt"), 0);
    EXPECT_EQ(map("C:\\Apps\\Editor\\MADE7.TXT"), dir + "/made7.txt");
    // made0.txt was removed, so the name comes back as written instead of in its old spelling.
    EXPECT_EQ(map("C:\\Apps\\Editor\\MADE0.TXT"), dir + "/MADE0.TXT");
    EXPECT_EQ(map("C:\\Apps\\Editor\\SUB"), dir + "/Sub");
    EXPECT_EQ(map("C:\\Apps\\Editor\\STREAM.TXT"), dir + "/Stream.txt");
    // Twenty-two names were added and one removed, and four lookups answered, without reading the
    // directory once more.
    EXPECT_EQ(reads() - before, 0u);
    // This lookup goes into Sub, which has not been listed yet, so it stands after the count has
    // been checked.
    EXPECT_EQ(map("C:\\APPS\\EDITOR\\SUB\\x"), dir + "/Sub/x");
    // A rename must do both: drop the old name and add the new one.
    ASSERT_EQ(crt::rename("C:\\Apps\\Editor\\made1.txt", "C:\\Apps\\Editor\\Moved.txt"), 0);
    EXPECT_EQ(map("C:\\Apps\\Editor\\MADE1.TXT"), dir + "/MADE1.TXT");
    EXPECT_EQ(map("C:\\Apps\\Editor\\moved.TXT"), dir + "/Moved.txt");
    ASSERT_EQ(crt::rmdir("C:\\Apps\\Editor\\Sub"), 0);
    EXPECT_EQ(map("C:\\Apps\\Editor\\SUB"), dir + "/SUB");

    // The host changes it behind the process's back.
    make_file(dir + "/Host.Txt");
    EXPECT_EQ(map("C:\\Apps\\Editor\\HOST.TXT"), dir + "/Host.Txt");
    // Both names are checked, because a stale listing could still give the old one or miss the new
    // one.
    std::filesystem::rename(dir + "/Host.Txt", dir + "/host2.txt");
    EXPECT_EQ(map("C:\\Apps\\Editor\\HOST.TXT"), dir + "/HOST.TXT");
    EXPECT_EQ(map("C:\\Apps\\Editor\\HOST2.TXT"), dir + "/host2.txt");
    std::filesystem::remove(dir + "/host2.txt");
    EXPECT_EQ(map("C:\\Apps\\Editor\\HOST2.TXT"), dir + "/HOST2.TXT");
    // A smaller spelling arriving beside the one found takes over.
    make_file(dir + "/readme.txt");
    // readme.TXT stays the answer, since "T" sorts before "t" and the new readme.txt is therefore
    // the larger one.
    EXPECT_EQ(map("C:\\Apps\\Editor\\README.Txt"), dir + "/readme.TXT");
    make_file(dir + "/README.txt");
    // README.txt sorts before readme.TXT at its second letter's case or sooner, and is not the
    // exact spelling asked for either.
    EXPECT_EQ(map("C:\\Apps\\Editor\\README.Txt"), dir + "/README.txt");
    // A change the host makes right after one of this process's own.
    ASSERT_EQ(crt::mkdir("C:\\Apps\\Editor\\Own"), 0);
    make_file(dir + "/Theirs.txt");
    // The listing brought up to date for Own must not hide the file that came from outside.
    EXPECT_EQ(map("C:\\Apps\\Editor\\THEIRS.TXT"), dir + "/Theirs.txt");

    // Another directory in the same place, made on the host, is listed anew,
    // as is a directory moved away and one moved in.
    make_file(dir + "/Sub/Inner.txt");
    // Sub was removed above and is now made again on the host, so what was kept for the old one
    // must not be used.
    EXPECT_EQ(map("C:\\Apps\\Editor\\SUB\\INNER.TXT"), dir + "/Sub/Inner.txt");
    std::filesystem::rename(dir + "/Sub", drive('C') + "/Apps/Gone");
    make_file(drive('C') + "/Apps/Other/Inner.TXT");
    std::filesystem::rename(drive('C') + "/Apps/Other", dir + "/Sub");
    // The folders hold Inner.txt and Inner.TXT, so the spelling shows which directory was really
    // listed.
    EXPECT_EQ(map("C:\\Apps\\Editor\\SUB\\INNER.TXT"), dir + "/Sub/Inner.TXT");
    EXPECT_EQ(map("C:\\Apps\\GONE\\INNER.TXT"), drive('C') + "/Apps/Gone/Inner.txt");

    // A child made by fork has its own copy; what either changes, the other sees.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports by exit status, as a failed expectation there would not reach the parent.
    // _exit keeps it from running the rest of the tests.
    if (pid == 0) {
        make_file(dir + "/Child.txt");
        std::string host;
        bool ok = os2emu::host_path("C:\\Apps\\Editor\\CHILD.TXT", host) == NO_ERROR && host == dir + "/Child.txt";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent's listing dates from before the fork, yet it must find the file the child made.
    EXPECT_EQ(map("C:\\Apps\\Editor\\CHILD.TXT"), dir + "/Child.txt");
    std::filesystem::remove(dir + "/Child.txt");
    EXPECT_EQ(map("C:\\Apps\\Editor\\CHILD.TXT"), dir + "/CHILD.TXT");
}

TEST_F(PathTest, RefusesOverlongAndEmbeddedNul) {
    std::string host;
    // 259 characters is the longest path; the limit counts the whole path,
    // also when the current directory makes it up.
    std::string longest = "C:\\" + std::string(200, 'a') + "\\" + std::string(55, 'b');
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_EQ(os2emu::host_path(longest.c_str(), host), NO_ERROR);
    EXPECT_EQ(os2emu::host_path((longest + "b").c_str(), host), ERROR_FILENAME_EXCED_RANGE);
    // 252 characters by itself, but "C:\" and "Apps\" bring it to 260, one more than allowed.
    std::string rel(CCHMAXPATH - 1 - 3 - 4, 'r');  // plus "Apps\" makes it too long
    EXPECT_EQ(os2emu::host_path(rel.c_str(), host), ERROR_FILENAME_EXCED_RANGE);
    // The whole path is 259 characters and would pass; the single name of 256 is what is too long.
    EXPECT_EQ(os2emu::host_path(("C:\\" + std::string(256, 'n')).c_str(), host), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(os2emu::host_path(std::string(100000, 'x').c_str(), host), ERROR_FILENAME_EXCED_RANGE);
    // The length is given because the text would otherwise end at the NUL.
    EXPECT_EQ(os2emu::host_path(std::string_view("C:\\a\0b", 6), host), ERROR_INVALID_NAME);
    // The cast makes it a null C string, which must give an error and not be read.
    EXPECT_EQ(os2emu::host_path(static_cast<const char*>(nullptr), host), ERROR_INVALID_PARAMETER);
}

TEST_F(PathTest, DriveSettings) {
    std::string other = base_ + "/elsewhere";
    make_file(other + "/Data.bin");
    ::setenv("OS2EMU_DRIVE_E", other.c_str(), 1);
    ::setenv("OS2EMU_DRIVE_D", "", 1);
    // The two variables above count from here on.
    os2emu::reload_settings();
    std::string host;
    EXPECT_EQ(os2emu::host_path("e:\\DATA.BIN", host), NO_ERROR);
    EXPECT_EQ(host, other + "/Data.bin");
    // The folder for D: still exists under the root; the setting takes the drive away all the
    // same.
    EXPECT_EQ(os2emu::host_path("D:\\x", host), ERROR_INVALID_DRIVE);
    // Z: stands for the host's root folder, so /tmp/../etc becomes /etc.
    EXPECT_EQ(os2emu::host_path("Z:\\tmp\\..\\etc", host), NO_ERROR);
    EXPECT_EQ(host, "/etc");
    // Z: covers these folders too, but a drive that lies closer to the path is preferred. /usr/lib
    // is under no other drive and gets Z:.
    EXPECT_EQ(os2emu::os2_path(other + "/Data.bin"), "E:\\Data.bin");
    EXPECT_EQ(os2emu::os2_path(drive('C') + "/OS2"), "C:\\OS2");
    EXPECT_EQ(os2emu::os2_path("/usr/lib"), "Z:\\usr\\lib");

    ::setenv("OS2EMU_DRIVE_Z", "", 1);
    os2emu::reload_settings();
    EXPECT_EQ(os2emu::host_path("Z:\\etc", host), ERROR_INVALID_DRIVE);
    ::unsetenv("OS2EMU_DRIVE_Z");

    // A drive exists while its folder does.
    make_dir(drive('F'));
    EXPECT_EQ(os2emu::host_path("F:\\", host), NO_ERROR);
    // No reload comes between, so the folder is looked for at the lookup itself.
    std::filesystem::remove(drive('F'));
    EXPECT_EQ(os2emu::host_path("F:\\", host), ERROR_INVALID_DRIVE);
}

TEST_F(PathTest, CurrentDirectoryPerDrive) {
    EXPECT_EQ(current_dir(0), "Apps");
    EXPECT_EQ(DosSetCurrentDir("\\apps\\EDITOR"), NO_ERROR);
    EXPECT_EQ(current_dir(3), "Apps\\Editor");  // the host's spelling
    EXPECT_EQ(DosSetCurrentDir("D:\\"), NO_ERROR);
    make_dir(drive('D') + "/Work");
    EXPECT_EQ(DosSetCurrentDir("D:\\work"), NO_ERROR);
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    EXPECT_EQ(disk, 3u);  // setting D's directory does not change the drive
    // Bit 0 is A:, so C: and D: are 0x04 and 0x08. Other bits are masked off because more drives
    // may exist.
    EXPECT_EQ(map & 0x0C, 0x0Cu);
    EXPECT_EQ(current_dir(4), "Work");
    EXPECT_EQ(current_dir(3), "Apps\\Editor");
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    std::string host;
    // A path without a drive uses the default drive's directory, while "C:readme.txt" uses the one
    // C: kept although D: is now the default.
    ASSERT_EQ(os2emu::host_path("notes.txt", host), NO_ERROR);
    EXPECT_EQ(host, drive('D') + "/Work/notes.txt");
    ASSERT_EQ(os2emu::host_path("C:readme.txt", host), NO_ERROR);
    EXPECT_EQ(host, drive('C') + "/Apps/Editor/readme.TXT");

    // A file is no directory to change to, and gives the same error as a missing one.
    EXPECT_EQ(DosSetCurrentDir("C:\\Apps\\Editor\\readme.txt"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosSetCurrentDir("C:\\Missing"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosSetCurrentDir("Q:\\"), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosSetDefaultDisk(17), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosSetDefaultDisk(0), ERROR_INVALID_DRIVE);
    // The failed changes above must have left C:'s directory alone.
    EXPECT_EQ(current_dir(3), "Apps\\Editor");

    // Too small a buffer tells the size needed.
    char small[4];
    ULONG len = sizeof small;
    EXPECT_EQ(DosQueryCurrentDir(3, reinterpret_cast<PBYTE>(small), &len), ERROR_BUFFER_OVERFLOW);
    // sizeof counts the closing NUL: 11 characters and 1 make 12.
    EXPECT_EQ(len, sizeof "Apps\\Editor");
    EXPECT_EQ(DosQueryCurrentDir(9, reinterpret_cast<PBYTE>(small), &len), ERROR_INVALID_DRIVE);
}

TEST_F(PathTest, StartsInTheHostWorkingDirectory) {
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(drive('D'));
    make_dir(drive('D') + "/Sub");
    std::filesystem::current_path(drive('D') + "/Sub");
    // The start directory is taken from the host again here. It lies in the folder of D:, which
    // makes D:, number 4, the default drive.
    os2emu::reload_settings();
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    EXPECT_EQ(disk, 4u);
    EXPECT_EQ(current_dir(0), "Sub");
    std::filesystem::current_path(cwd);
}

TEST_F(PathTest, MappingIsThreadSafe) {
    make_dir(drive('C') + "/Other");
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        // Both folders exist, so the current directory flips between two valid values 300 times.
        for (int i = 0; i < 300; ++i) DosSetCurrentDir(i % 2 ? "C:\\Apps" : "C:\\Other");
        stop = true;
    });
    std::vector<std::thread> readers;
    std::atomic<int> bad{0};
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                std::string host;
                // Either folder is a right answer; an error or a mixture of the two is counted.
                // The count is atomic, as three readers share it.
                if (os2emu::host_path("x", host) != NO_ERROR ||
                    (host != drive('C') + "/Apps/x" && host != drive('C') + "/Other/x"))
                    ++bad;
            }
        });
    // The changer sets stop when it is done, which ends the readers; they are joined before the
    // count is checked.
    changer.join();
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad, 0);
}

// Adds no SetUp, so no system exists until a test first asks for the boot drive.
class FreshSystemTest : public EmuTest {};

TEST_F(FreshSystemTest, MadeOnFirstUseOnTheBootDrive) {
    ::setenv("OS2EMU_BOOTDRIVE", "e", 1);
    os2emu::reload_settings();
    // The lower-case setting is reported as a capital. This call is also what makes the system.
    EXPECT_EQ(os2emu::boot_drive(), 'E');
    std::string e = drive('E');
    EXPECT_TRUE(std::filesystem::is_directory(e + "/OS2/INSTALL"));
    EXPECT_TRUE(std::filesystem::is_directory(e + "/OS2/WPS"));
    EXPECT_TRUE(std::filesystem::is_empty(e + "/OS2/INSTALL"));
    EXPECT_FALSE(std::filesystem::exists(drive('C')));
    std::string config = read_file(e + "/CONFIG.SYS");
    // A leading CR LF pins the text to the start of a line, and those with one at the end as well
    // must be the whole line.
    for (const char* line : {"\r\nLIBPATH=.;E:\\OS2\\DLL;", "\r\nSET PATH=E:\\OS2;", "\r\nSET DPATH=E:\\OS2;",
                             "\r\nSET HELP=E:\\OS2\\HELP;", "\r\nPROTSHELL=E:\\OS2\\PMSHELL.EXE\r\n",
                             "\r\nSET OS2_SHELL=E:\\OS2\\CMD.EXE\r\n", "\r\nSET RUNWORKPLACE=E:\\OS2\\PMSHELL.EXE\r\n",
                             "\r\nDEVICE=", "\r\nBASEDEV=", "\r\nREM ", "IFS=E:\\OS2\\HPFS.IFS"})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    // Every line ends in CR LF, and only there.
    size_t lf = 0, crlf = 0;
    // Counts the line feeds and those with a CR before them; equal counts mean none stands alone.
    for (size_t i = 0; i < config.size(); ++i)
        if (config[i] == '\n') ++lf, crlf += i > 0 && config[i - 1] == '\r';
    EXPECT_GT(lf, 20u);
    EXPECT_EQ(lf, crlf);
    EXPECT_EQ(config.back(), '\n');
    EXPECT_NE(read_file(e + "/OS2KRNL").find("@#IBM:14.100#@"), std::string::npos);
    // Nothing is left behind from building it.
    int entries = 0;
    // Only folders directly under the root are counted, and E is the one that may be there.
    for (auto& entry : std::filesystem::directory_iterator(root_)) entries += entry.is_directory();
    EXPECT_EQ(entries, 1);
}

TEST_F(FreshSystemTest, KeptUnlessForced) {
    EXPECT_EQ(os2emu::boot_drive(), 'C');
    std::string c = drive('C');
    // Overwrites the generated file with a text that can be told apart from it.
    make_file(c + "/CONFIG.SYS", "REM mine\r\n");
    make_file(c + "/OS2/INSTALL/VLINST.LOG", "log");
    make_file(c + "/Apps/tool.exe");
    // After the reload the emulator meets a system that is already there and must leave it as it
    // is.
    os2emu::reload_settings();
    os2emu::ensure_system();
    EXPECT_EQ(read_file(c + "/CONFIG.SYS"), "REM mine\r\n");
    // Forcing writes CONFIG.SYS anew and clears the log from INSTALL, but folders outside the
    // system, such as Apps, stay.
    os2emu::ensure_system(true);
    EXPECT_NE(read_file(c + "/CONFIG.SYS").find("LIBPATH="), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(c + "/OS2/INSTALL/VLINST.LOG"));
    EXPECT_TRUE(std::filesystem::exists(c + "/Apps/tool.exe"));
}

}  // namespace
