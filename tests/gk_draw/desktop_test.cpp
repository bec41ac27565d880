// Starting other programs: the browser the user profile names, with the URL
// Explorer needs; any program with its arguments; the home directory.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "automation.h"
#include "gktest.h"
#include "os2crt.h"

namespace {

// A host shell script at OS/2 path `dir`\`name` that writes its arguments,
// one a line, into `out`.
std::string make_recorder(const std::string& dir, const std::string& name, const std::string& out) {
    std::string hostdir;
    EXPECT_EQ(os2emu::host_path(dir.c_str(), hostdir), 0u);
    mkdir(hostdir.c_str(), 0755);
    std::string path = hostdir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << ".tmp'\nmv '" << out
                        << ".tmp' '" << out << "'\n";
    chmod(path.c_str(), 0755);
    return dir + "\\" + name;
}

std::string wait_for(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        if (in) {
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "(never written)";
}

std::string cwd() {
    char buf[300];
    ULONG disk, map, len = sizeof buf;
    DosQueryCurrentDisk(&disk, &map);
    DosQueryCurrentDir(disk, (PBYTE)buf, &len);
    return std::string(1, char('A' + disk - 1)) + ":\\" + buf;
}

TEST(GkDesktop, ExplorerGetsAFilePathOthersTheUrl) {
    struct Case {
        const char* browser;
        const char* url;
        const char* expected;
    } cases[] = {
        {"C:\\IE\\IEXPLORE.EXE", "file://C|/docs/readme.html", "file:///C:\\docs\\readme.html"},
        {"c:\\ie\\iexplore.exe", "file://D|/a/b/index.htm", "file:///D:\\a\\b\\index.htm"},
        // The last eight characters are left as they are.
        {"X:\\IEXPLORE.EXE", "file://C|/x/y", "file:///C|/x/y"},
        {"EXPLORE.EXE", "file://C|/docs/readme.html", "file://C|/docs/readme.html"},  // too short a name
        {"C:\\NETSCAPE\\NETSCAPE.EXE", "http://example.org/a/b", "http://example.org/a/b"},
        {"C:\\IE\\IEXPLORE.EXE", "abc", "abc"},  // nothing to rewrite
    };
    for (const Case& k : cases) EXPECT_EQ(_browser_url(k.browser, k.url), k.expected) << k.browser << " " << k.url;
}

TEST(GkDesktop, BrowseStartsTheProfilesBrowserFromItsWorkingDir) {
    gktest::init();
    std::string out = std::string(getenv("OS2EMU_ROOT")) + "/browsed.txt";
    unlink(out.c_str());
    make_recorder("C:\\TOOLS", "IEXPLORE.EXE", out);
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultWorkingDir", "C:\\TOOLS"));
    // A name relative to the working directory only starts from there.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe", "IEXPLORE.EXE"));
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("C:\\OS2"), NO_ERROR);
    std::string before = cwd();

    int pid = gk_browse("file://C|/docs/readme.html");
    EXPECT_GT(pid, 0);
    EXPECT_EQ(wait_for(out), "file:///C:\\docs\\readme.html\n");
    EXPECT_EQ(cwd(), before) << "the current directory comes back";

    // No browser named: nothing starts.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe", nullptr));
    EXPECT_EQ(gk_browse("http://example.org/"), -1);
    EXPECT_EQ(cwd(), before);
    PrfWriteProfileString(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", nullptr, nullptr);
}

TEST(GkDesktop, ExecPassesTheArgumentList) {
    gktest::init();
    std::string out = std::string(getenv("OS2EMU_ROOT")) + "/exec.txt";
    unlink(out.c_str());
    std::string prog = make_recorder("C:\\TOOLS", "RECORD.CMD", out);
    char a0[] = "RECORD.CMD", a1[] = "one two", a2[] = "--flag";
    char* params[] = {a0, a1, a2, nullptr};
    EXPECT_GT(gk_exec(prog.c_str(), 0, params), 0);
    EXPECT_EQ(wait_for(out), "one two\n--flag\n") << "each argument as given, no shell between";
    EXPECT_EQ(gk_exec("C:\\NO\\SUCH.EXE", 0, params), -1);
}

TEST(GkDesktop, UserDirWithoutHomeIsTheBootRoot) {
    // This is the process's first and only call: the text is kept from then on.
    ASSERT_EQ(crt::putenv("HOME="), 0);
    char* dir = gk_user_dir();
    EXPECT_STREQ(dir, "C:\\");
    crt::putenv("HOME=D:\\USERS\\ME");
    EXPECT_EQ(gk_user_dir(), dir);
    EXPECT_STREQ(gk_user_dir(), "C:\\");
}

// The text is filled once per process, so each case runs in a child of its own.
TEST(GkDesktopDeathTest, UserDirCopiesHomeUpToItsBuffer) {
    struct Case {
        std::string home, expected;
    } cases[] = {
        {"D:\\USERS\\ME", "D:\\USERS\\ME"},
        {"C:\\" + std::string(1100, 'A'), "C:\\" + std::string(1020, 'A')},  // 1023 characters kept
    };
    for (const Case& k : cases) {
        EXPECT_EXIT(
            {
                crt::putenv(("HOME=" + k.home).c_str());
                std::exit(std::string(gk_user_dir()) == k.expected ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << k.home.substr(0, 20);
    }
}

// The file dialog on this thread, with a scripted user on another.
struct Browse {
    std::string result = "(none)", failure;
    Browse(const char* title, const char* defpath, const char* ext, int flags, const std::string& script) {
        std::vector<automation::Line> lines;
        std::string err;
        EXPECT_TRUE(automation::parse_script(script, lines, &err)) << err;
        automation::Options opts;
        opts.timeout_ms = 5000;
        std::thread user([&] {
            if (!automation::run_script(lines, opts, &failure)) {
                // Leave the dialog so that the test goes on to report.
                if (HWND d = automation::find_window(title, true)) WinPostMsg(d, WM_CLOSE, 0, 0);
            }
        });
        if (char* got = gk_file_browse(title, defpath, ext, flags)) {
            result = got;
            std::free(got);
        }
        user.join();
    }
};

TEST(GkDesktop, FileBrowseStartsAtPathAndFilterAndNamesItsButton) {
    gktest::init();
    std::string apps;
    ASSERT_EQ(os2emu::host_path("C:\\APPS", apps), 0u);
    mkdir(apps.c_str(), 0755);
    for (const char* f : {"notes.txt", "tool.exe"}) std::ofstream(apps + "/" + f) << f;
    // A path without its backslash and an extension: the dialog shows C:\APPS\*.txt.
    Browse open("Pick a file", "C:\\APPS", "txt", 0,
                "wait \"Pick a file\"\nexpect \"C:\\\\APPS\\\\*.txt\"\nselect \"notes.txt\"\nclick \"Open\"\n");
    EXPECT_EQ(open.failure, "");
    EXPECT_EQ(open.result, "C:\\APPS\\notes.txt");
    // Bit 0 names the button Save; Cancel gives nothing.
    Browse save("Save it", "C:\\APPS\\", nullptr, 1, "wait \"Save it\"\nexpect \"Save\"\nclick \"Cancel\"\n");
    EXPECT_EQ(save.failure, "");
    EXPECT_EQ(save.result, "(none)");
    // A start that does not fit the dialog's 260-byte field shows no dialog.
    std::string deep = "C:\\" + std::string(254, 'D');
    EXPECT_EQ(gk_file_browse("Too deep", deep.c_str(), "txt", 0), nullptr);
    EXPECT_EQ(gk_file_browse("Too deep", ("C:\\" + std::string(255, 'D')).c_str(), nullptr, 0), nullptr);
}

}  // namespace
