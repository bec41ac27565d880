// The CONFIG.SYS update over a Warp 4 style file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "configsys.h"
#include "engine_deps.h"
#include "engine_env.h"
#include "instlog.h"
#include "startup.h"
#include "textlines.h"

using namespace install;
using namespace engine_test;

namespace {

// Read once before main through plain host file access, so it needs no emulated system. Its last
// line has no line end, which the first test below relies on.
const std::string fixture = read_host(VELTRA_SOURCE_DIR "/tests/engine/fixtures/config.sys");

// The fixture's lines without line ends.
std::vector<std::string> fixture_lines() {
    // split_lines leaves the line ends on, so they are stripped from a copy before tests compare
    // or insert lines.
    std::vector<std::string> lines;
    for (const std::string& l : split_lines(fixture)) {
        std::string s = l;
        stripcrlf(s);
        lines.push_back(s);
    }
    return lines;
}

std::string crlf_text(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Starts a test with the fixture as C:\CONFIG.SYS, C:\TOOL as install directory and an open log.
// Tests run update(), then compare the file through written() and the records through log_text().
class ConfigSysTest : public EngineTest {
protected:
    void SetUp() override {
        // Must come first: it makes the temporary root that host() resolves into, and it blanks
        // installdir, so a directory copied earlier would be lost.
        EngineTest::SetUp();
        strcpy(installdir, "C:\\TOOL");
        config = host("C:\\CONFIG.SYS");
        write_host(config, fixture);
        ASSERT_TRUE(openlog());
    }
    // Runs the whole update with these header texts and package 1 selected.
    void update(const char* sysline, const char* sets, const char* sysvar) {
        set_field(INSTALLER_SYSLINE, sysline);
        set_field(INSTALLER_SETS, sets);
        set_field(INSTALLER_SYSVAR, sysvar);
        packagesselected[1] = 1;
        configsys_update();
    }
    std::vector<std::string> written() {
        std::vector<std::string> lines;
        for (const std::string& l : split_lines(read_host(config))) {
            // Not fatal, so a bad line end is reported and the lines still come back for
            // comparison.
            EXPECT_TRUE(l.size() >= 2 && l.compare(l.size() - 2, 2, "\r\n") == 0) << "line without CR LF: " << l;
            std::string s = l;
            stripcrlf(s);
            lines.push_back(s);
        }
        return lines;
    }
    std::string config;
};

TEST_F(ConfigSysTest, NothingToApplyRewritesWithCrLfAndKeepsTheOldFileAsBackup) {
    update("", "", "");
    std::vector<std::string> lines = fixture_lines();
    EXPECT_EQ(read_host(config), crlf_text(lines));  // last line now ends in CR LF
    EXPECT_EQ(read_host(host("C:\\CONFIG.NST")), fixture);
    EXPECT_EQ(log_text(), "");
    EXPECT_FALSE(exists_host(root + "/C/CONFIG.$$$"));
}

TEST_F(ConfigSysTest, MissingFileChangesNothing) {
    ASSERT_EQ(unlink(config.c_str()), 0);
    update("1,DEVICE=X.SYS", "", "");
    EXPECT_FALSE(exists_host(config));
    EXPECT_FALSE(exists_host(root + "/C/CONFIG.NST"));
    EXPECT_EQ(currentcf, "");
    EXPECT_EQ(log_text(), "");
}

TEST_F(ConfigSysTest, SyslineRemovesEveryEqualLineAndAppendsItOnce) {
    std::vector<std::string> lines = fixture_lines();
    // Two lines that equal the new one apart from case. Both must go and the text come back once
    // at the end, so the expected file is the plain fixture plus one line. The log quotes the
    // removed lines in their own spelling.
    lines.insert(lines.begin() + 3, "device=c:\\tool\\x.sys");
    lines.insert(lines.begin() + 4, "DEVICE=C:\\TOOL\\X.SYS");
    write_host(config, crlf_text(lines));
    update("1,DEVICE=%INSTALLPATH%\\X.SYS,ignored,too", "", "");
    std::vector<std::string> expect = fixture_lines();
    expect.push_back("DEVICE=C:\\TOOL\\X.SYS");
    EXPECT_EQ(written(), expect);
    EXPECT_EQ(log_text(),
              "<CFRemLine>,C:\\CONFIG.SYS,device=c:\\tool\\x.sys\r\n"
              "<CFRemLine>,C:\\CONFIG.SYS,DEVICE=C:\\TOOL\\X.SYS\r\n"
              "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\TOOL\\X.SYS\r\n");
}

TEST_F(ConfigSysTest, SysvarExtendsTheListOnceAndAppendsAMissingStatement) {
    // Both lines set means a change in place, a null old_line an appended statement, two nulls no
    // change. In the last case %BOOTDRIVE% is C, so the value becomes C:\TOOL\BIN and is written
    // with a closing semicolon.
    struct Case {
        const char* sysvar;
        const char* old_line;  // line of the fixture that changes, or null
        const char* new_line;  // its new text, or the appended line
    } cases[] = {
        {"1,LIBPATH,%INSTALLPATH%\\DLL", "LIBPATH = .;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL;C:\\MMOS2\\DLL;",
         "LIBPATH = .;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL;C:\\MMOS2\\DLL;C:\\TOOL\\DLL;"},
        // The key is compared without blanks, so SET PATH is reached as SETPATH.
        {"1,SETPATH,%INSTALLPATH%%VERSION%",
         "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\MDOS\\WINOS2;C:\\OS2\\INSTALL;C:\\;C:\\OS2\\MDOS;C:\\OS2\\APPS;C:\\MMOS2;",
         "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\MDOS\\WINOS2;C:\\OS2\\INSTALL;C:\\;C:\\OS2\\MDOS;C:\\OS2\\APPS;C:\\MMOS2;"
         "C:\\TOOL;"},
        {"1,SETHELP,c:\\os2\\help\\tutorial", nullptr, nullptr},  // already listed (any case)
        {"1,TOOLPATH,%BOOTDRIVE%:\\TOOL\\BIN", nullptr, "TOOLPATH=C:\\TOOL\\BIN;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sysvar);
        write_host(config, fixture);
        // Emptied through the stream that stays open between cases, so the log compared below
        // holds this case's records alone.
        ASSERT_EQ(ftruncate(fileno(logfile), 0), 0);
        update("", "", c.sysvar);
        std::vector<std::string> expect = fixture_lines();
        std::string log;
        if (c.old_line) {
            auto it = std::find(expect.begin(), expect.end(), c.old_line);
            ASSERT_NE(it, expect.end());
            *it = c.new_line;
            log = std::string("<CFRemLine>,C:\\CONFIG.SYS,") + c.old_line + "\r\n<CFAddLine>,C:\\CONFIG.SYS," +
                  c.new_line + "\r\n";
        } else if (c.new_line) {
            expect.push_back(c.new_line);
            log = std::string("<CFAddLine>,C:\\CONFIG.SYS,") + c.new_line + "\r\n";
        }
        EXPECT_EQ(written(), expect);
        EXPECT_EQ(log_text(), log);
        // A second run finds the value and changes nothing.
        std::string once = read_host(config);
        update("", "", c.sysvar);
        EXPECT_EQ(read_host(config), once);
        EXPECT_EQ(log_text(), log);
    }
}

TEST_F(ConfigSysTest, SysvarOnALineWithoutTrailingSemicolon) {
    // The list lacks its closing semicolon, so one has to go in before the new directory as well
    // as after it; otherwise the two paths would run together.
    write_host(config, "LIBPATH=.;C:\\OS2\\DLL\r\n");
    update("", "", "1,LIBPATH,%INSTALLPATH%\\DLL");
    EXPECT_EQ(written(), std::vector<std::string>{"LIBPATH=.;C:\\OS2\\DLL;C:\\TOOL\\DLL;"});
}

TEST_F(ConfigSysTest, SetsReplaceOnlyWithFlagOne) {
    const std::string toolhome = "REM SET TOOLHOME=C:\\OLDTOOL";
    // Entries come in fours: package, variable, value, flag. Flag 1 replaces an existing statement
    // where it stands, flag 0 leaves it, and a variable without a statement is appended with
    // either flag. So in the third case TOOLHOME takes over the REM line, while TOOLDEBUG with
    // flag 0 still arrives as a new line.
    struct Case {
        const char* sets;
        std::string old_line;           // fixture line that changes ("" = none)
        std::string new_line;           // what it becomes
        std::vector<std::string> tail;  // lines appended after the fixture's
    } cases[] = {
        {"1,TOOLHOME,C:\\TOOL,0", "", "", {}},  // REM SET TOOLHOME=... counts as the statement
        {"1,TOOLHOME,C:\\TOOL,1", toolhome, "SET TOOLHOME=C:\\TOOL", {}},
        {"1,TOOLHOME,%INSTALLPATH%,1,1,TOOLDEBUG,0,0", toolhome, "SET TOOLHOME=C:\\TOOL", {"SET TOOLDEBUG=0"}},
        {"1,KEYS,OFF,0,1,NEWVAR,1,1", "", "", {"SET NEWVAR=1"}},
        {"1,prompt,$p$g,1", "SET PROMPT=$i[$p]", "SET prompt=$p$g", {}},  // last entry with flag 1
        {"1,TOOLHOME,C:\\TOOL", "", "", {}},   // incomplete entry: ignored
        {"1,TOOLHOME,C:\\TOOL,", "", "", {}},  // an empty flag is not 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets);
        write_host(config, fixture);
        update("", c.sets, "");
        std::vector<std::string> expect = fixture_lines();
        if (!c.old_line.empty()) {
            auto it = std::find(expect.begin(), expect.end(), c.old_line);
            ASSERT_NE(it, expect.end());
            *it = c.new_line;
        }
        expect.insert(expect.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(written(), expect);
    }
}

TEST_F(ConfigSysTest, EntriesOfOtherPackagesAreSkipped) {
    packagesselected[2] = 0;
    // Six groups of four with the package numbers 0, 20, 2, x, 01 and 999999999999. Just 01 reads
    // as the selected package 1; the last is too big for a 32-bit int and must not wrap round to a
    // selected number.
    set_field(INSTALLER_SETS, "0,A,1,1,20,B,1,1,2,C,1,1,x,D,1,1,01,E,1,1,999999999999,F,1,1");
    set_field(INSTALLER_SYSVAR, "0,LIBPATH,X,2,LIBPATH,Y");
    set_field(INSTALLER_SYSLINE, "20,DEVICE=X.SYS");
    packagesselected[1] = 1;
    configsys_update();
    std::vector<std::string> expect = fixture_lines();
    expect.push_back("SET E=1");  // "01" is package 1
    EXPECT_EQ(written(), expect);
}

// replacestr returns a buffer that the caller frees. The search goes on behind the inserted text,
// so "aaa" with a turned into aa gives six letters. An empty search text leaves the input as it
// is.
TEST(ConfigSysText, ReplacestrAndReplaceem) {
    struct Case {
        const char *text, *old, *with, *out;
    } cases[] = {
        {"a%X%b%X%", "%X%", "yy", "ayybyy"}, {"aaa", "a", "aa", "aaaaaa"},  // no rescan
        {"%x%", "%X%", "y", "%x%"},                                          // case counts
        {"abc", "", "z", "abc"},           {"", "a", "z", ""},
    };
    for (const Case& c : cases) {
        char* r = replacestr(c.text, c.old, c.with);
        EXPECT_STREQ(r, c.out);
        free(r);
    }
    std::string big(3000, 'x');
    std::string many;
    for (int i = 0; i < 10; ++i) many += "%P%";
    EXPECT_EQ(replace_all(many, "%P%", big).size(), 30000u);  // beyond any fixed buffer

    // A plain TEST runs no EngineTest::SetUp, so the globals are set here and put back below.
    // %BOOTDRIVE% yields the bare letter, which is why the text supplies the colon itself.
    strcpy(installdir, "D:\\APP");
    strcpy(installdir2, "E:\\USER");
    strcpy(bootdrive, "E");
    EXPECT_EQ(replaceem("%INSTALLPATH%;%BOOTDRIVE%:\\;%ANYSTRING%%USERPATH%;v%VERSION%"), "D:\\APP;E:\\;E:\\USER;v");
    strcpy(installdir, "");
    strcpy(installdir2, "");
    strcpy(bootdrive, "C");
}

TEST_F(ConfigSysTest, LongLinesManyLinesAndLongHeadersStayWhole) {
    std::string longline = "SET LONG=" + std::string(10000, 'L');
    std::vector<std::string> lines = fixture_lines();
    lines.push_back(longline);
    for (int i = 0; i < 9000; ++i) lines.push_back("REM " + std::to_string(i));
    write_host(config, crlf_text(lines));
    std::string sets;
    // The text ends in a comma after the 400th entry; the empty rest must not add a line.
    for (int i = 0; i < 400; ++i) sets += "1,VAR" + std::to_string(i) + ",VALUE" + std::to_string(i) + ",1,";
    ASSERT_GT(sets.size(), 5000u);
    std::string sysline = "1,DEVICE=" + std::string(5000, 'D');
    update(sysline.c_str(), sets.c_str(), "");
    std::vector<std::string> got = written();
    ASSERT_EQ(got.size(), lines.size() + 1 + 400);
    // With n fixture lines the file had n + 1 + 9000, so its size minus 9001 is n, the index of
    // the long line. The DEVICE line follows at the old size, and the 400 SET lines come after it.
    EXPECT_EQ(got[lines.size() - 9001], longline);
    EXPECT_EQ(got[lines.size()], "DEVICE=" + std::string(5000, 'D'));
    EXPECT_EQ(got.back(), "SET VAR399=VALUE399");
}

TEST_F(ConfigSysTest, StrayCarriageReturnInsideALineIsKept) {
    // The lone CR between a and b neither splits the line nor gets stripped; just the CR LF pair
    // counts as a line end.
    write_host(config, "REM a\rb\r\nFILES=20");
    update("", "", "");
    EXPECT_EQ(read_host(config), "REM a\rb\r\nFILES=20\r\n");
}

// Runs the update in a child that cannot write the new file, then checks that
// CONFIG.SYS and its old backup are untouched and the records stayed logged.
class ConfigSysFailureTest : public ConfigSysTest {
protected:
    // The update runs in a fork because a dropped user id or a file size limit would cripple the
    // rest of the test program. The child's messages are its own copy, so it reports by exit
    // status: 0 for exactly one message, 3 for another count. It leaves by _exit, so neither the
    // parent's tests nor TearDown run in it.
    void expect_survives(void (*cripple)(const std::string& root)) {
        const std::string backup = "old backup\r\n";
        write_host(root + "/C/CONFIG.NST", backup);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            cripple(root);
            update("1,DEVICE=%INSTALLPATH%\\X.SYS", "", "");
            _exit(messages.size() == 1 ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The folder may have been made read-only; the write bit must be back before TearDown can
        // remove the tree.
        chmod((root + "/C").c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "no message about the failed write";
        EXPECT_EQ(read_host(config), fixture);
        EXPECT_EQ(read_host(root + "/C/CONFIG.NST"), backup);
        EXPECT_FALSE(exists_host(root + "/C/CONFIG.$$$"));
        EXPECT_EQ(log_text(), "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\TOOL\\X.SYS\r\n");
    }
};

TEST_F(ConfigSysFailureTest, ReadOnlyFolder) {
    // The log stays writable through the descriptor opened before.
    chmod(root.c_str(), 0755);
    expect_survives([](const std::string& root) {
        chmod((root + "/C").c_str(), 0555);
        // Root ignores the mode bits, so the child gives root up. The group goes first, since
        // setgid would be refused after setuid, and the chmod above needed the owner's rights.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
    });
}

TEST_F(ConfigSysFailureTest, FullDisk) {
    expect_survives([](const std::string&) {
        // Ignoring the signal turns a write past the limit into an error return; by default it
        // would kill the child and WIFEXITED would fail.
        signal(SIGXFSZ, SIG_IGN);
        // 64 bytes stop the new CONFIG.SYS but leave room for the log record, which is 48 bytes
        // with its CR LF, in a log that starts empty.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

}  // namespace
