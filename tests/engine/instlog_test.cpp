// The install log: the record writer and the installer's two readers.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "engine_deps.h"
#include "engine_env.h"
#include "instlog.h"
#include "startup.h"
#include "textlines.h"

using namespace install;
using namespace engine_test;

namespace {

// Lets the cases be written with plain \n; the readers under test get lines as split_lines cuts
// them from a CR LF log.
std::vector<std::string> lines_of(const std::string& text) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return split_lines(crlf);
}

// A section counts if its header contains the name, and a later match with a directory beats an
// earlier one. In the long-line case the second [Alpha] sits behind more than 8196 bytes of the
// same line; a reader that cut the line there could take it for a header and answer C:\WRONG.
TEST(LastInstallDir, SectionRules) {
    struct Case {
        const char* name;
        std::string log;
        const char* dir;  // null: none found
    } cases[] = {
        {"the name is a substring test: the later [Alpha Pro] wins",
         "[Alpha]\n<Version>,1\n<Start>\n<NewDir>,C:\\ALPHA\n[Alpha Pro]\n<Version>,2\n<Start>\n<NewDir>,D:\\PRO\n",
         "D:\\PRO"},
        {"a header as the last line opens nothing",
         "[Alpha]\n<Version>,1\n<Start>\n<NewDir>,C:\\ALPHA\n[Alpha]", "C:\\ALPHA"},
        {"two runs: the first directory of the second",
         "[Alpha]\n<Version>,1\n<Start>\n<NewDir>,C:\\ONE\n[Alpha]\n<Version>,1\n<Start>\n<NewDir>,C:\\TWO\n"
         "<NewDir>,C:\\TWO\\SUB\n<FileInst>,C:\\TWO\\A\n",
         "C:\\TWO"},
        {"a completed run ends at the next section's header",
         "[Alpha]\n<Version>,1\n<Start>\n<FileInst>,C:\\A\n[Beta]\n<Version>,1\n<Start>\n<NewDir>,C:\\BETA\n", nullptr},
        {"nothing after <End> belongs to the section",
         "[Alpha]\n<Version>,1\n<Start>\n<FileInst>,C:\\A\n<Removed>\n<End>\n<NewDir>,C:\\STRAY\n", nullptr},
        {"commas belong to the path", "[Alpha]\n<Version>,1\n<Start>\n<NewDir>,C:\\A,B\\C\n", "C:\\A,B\\C"},
        {"other applications only", "[Beta]\n<Version>,1\n<Start>\n<NewDir>,C:\\BETA\n", nullptr},
        {"a line over 8196 bytes is one line, not a header",
         "[Alpha]\n<Version>,1\n<Start>\n<NewDir>,C:\\ALPHA\nREM " + std::string(8200, 'x') +
             "[Alpha]\n<Version>,1\n<NewDir>,C:\\WRONG\n",
         "C:\\ALPHA"},
    };
    for (const Case& c : cases) {
        // Preset so that the check below also proves that the output is left untouched when
        // nothing is found.
        std::string dir = "unchanged";
        bool found = last_install_dir(lines_of(c.log), "Alpha", dir);
        EXPECT_EQ(found, c.dir != nullptr) << c.name;
        EXPECT_EQ(dir, c.dir ? c.dir : "unchanged") << c.name;
    }
}

// Here the version must match as well, and the files come back in log order. Unlike the directory
// search, a following header does not end the section: without <End>, C:\B of [Beta] is returned
// too.
TEST(UnfinishedFiles, SectionRules) {
    struct Case {
        const char* name;
        std::string log;
        std::vector<std::string> files;
    } cases[] = {
        {"the last section of the application and version, up to <End>",
         "[Alpha]\n<Version>,1.0\n<Start>\n<FileInst>,C:\\OLD\n[Alpha]\n<Version>,1.0\n<Start>\n<NewDir>,C:\\A\n"
         "<FileInst>,C:\\A\\1\n<FileInst>,C:\\A\\2,3\n<FileInst>,C:\\A\\4\n<Removed>\n<End>\n<FileInst>,C:\\AFTER\n",
         {"C:\\A\\1", "C:\\A\\2,3", "C:\\A\\4"}},
        {"another version is not this run",
         "[Alpha]\n<Version>,2.0\n<Start>\n<FileInst>,C:\\TWO\n[Alpha]\n<Version>,1.0\n<Start>\n<FileInst>,C:\\ONE\n",
         {"C:\\ONE"}},
        {"a following section is read through when no <End> comes",
         "[Alpha]\n<Version>,1.0\n<Start>\n<FileInst>,C:\\A\n[Beta]\n<Version>,1\n<FileInst>,C:\\B\n",
         {"C:\\A", "C:\\B"}},
        {"no section", "[Beta]\n<Version>,1.0\n<FileInst>,C:\\B\n", {}},
        {"header as the last line", "[Alpha]", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(unfinished_files(lines_of(c.log), "Alpha", "1.0"), c.files) << c.name;
}

class InstLogTest : public EngineTest {
protected:
    // The name and version select the log section in find_last_install and delete_files. They are
    // set after the base SetUp, which blanks the header fields.
    void SetUp() override {
        EngineTest::SetUp();
        set_field(INSTALLER_APPLICATION, "Alpha");
        set_field(INSTALLER_VERSION, "1.0");
    }
};

TEST_F(InstLogTest, RecordsReachTheFileAtOnceAndAppend) {
    write_host(host(instlog), "[Older]\r\n");
    ASSERT_TRUE(openlog());
    log_record("[%s]\r\n<Version>,%s\r\n<Start>\r\n", "Alpha", "1.0");
    // 9003 characters, to show that a long record is neither cut nor split.
    std::string longpath = "C:\\" + std::string(9000, 'p');
    log_record("<FileInst>,%s\r\n", longpath.c_str());
    // Read while the stream is still open: nothing waits in a buffer.
    EXPECT_EQ(log_text(), "[Older]\r\n[Alpha]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>," + longpath + "\r\n");
    closelog();
    log_record("<NewDir>,C:\\LOST\r\n");  // no log open: nothing happens
    EXPECT_EQ(log_text().find("LOST"), std::string::npos);
}

TEST_F(InstLogTest, TwoInstallersAppendingAtOnceNeverMixInsideALine) {
    host(instlog);  // makes the fresh system before the children start
    const int writers = 4, records = 400;
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The log is opened after the fork, so the writers have separate streams and file
            // offsets, as separate installers would.
            if (!openlog()) _exit(2);
            for (int i = 0; i < records; ++i) {
                // Lengths run from 50 to 6049 and differ between writers, so records meet at
                // changing sizes. Writer 1 at record 2 gives 50 + (74 + 101) = 225 letters b. The
                // parent rebuilds the same text to compare.
                std::string body(size_t(50 + (i * 37 + w * 101) % 6000), char('a' + w));
                log_record("<FileInst>,%d,%d,%s\r\n", w, i, body.c_str());
            }
            // _exit does not flush stdio buffers, so a record that log_record had left waiting
            // would be missing from the count below.
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> lines = split_lines(log_text());
    ASSERT_EQ(lines.size(), size_t(writers * records));
    // The next record number expected from a writer: lines of different writers may interleave,
    // but one writer's own must stay in order.
    std::vector<int> next(writers, 0);
    for (const std::string& l : lines) {
        int w = -1, i = -1, used = 0;
        // %n stores how many characters were read and does not add to sscanf's result, hence 2.
        // The body is compared from that offset on.
        ASSERT_EQ(sscanf(l.c_str(), "<FileInst>,%d,%d,%n", &w, &i, &used), 2) << l.substr(0, 40);
        ASSERT_TRUE(w >= 0 && w < writers);
        EXPECT_EQ(i, next[w]++);
        std::string body(size_t(50 + (i * 37 + w * 101) % 6000), char('a' + w));
        EXPECT_EQ(l.substr(size_t(used)), body + "\r\n");
    }
}

TEST_F(InstLogTest, FindLastInstallSetsTheUserDirectory) {
    strcpy(installdir2, "C:\\KEEP");
    find_last_install();  // no log yet
    EXPECT_STREQ(installdir2, "C:\\KEEP");
    write_host(host(instlog),
               "[Alpha]\r\n<Version>,1.0\r\n<Start>\r\n<NewDir>,D:\\APPS\\ALPHA\r\n<FileInst>,D:\\APPS\\ALPHA\\A\r\n");
    find_last_install();
    EXPECT_STREQ(installdir2, "D:\\APPS\\ALPHA");
    // A recorded path longer than the directory text can hold is not taken.
    write_host(host(instlog), "[Alpha]\r\n<Version>,1.0\r\n<Start>\r\n<NewDir>,D:\\" + std::string(300, 'x') + "\r\n");
    // The path has 303 characters. The value of the previous call must survive whole, not be
    // replaced by a shortened path.
    find_last_install();
    EXPECT_STREQ(installdir2, "D:\\APPS\\ALPHA");
}

TEST_F(InstLogTest, DeleteFilesRemovesTheFilesOfTheFailedRun) {
    // Resolving a path makes the fresh system, so that the folder C exists under the root for the
    // mkdir below.
    host("C:\\");
    std::string dir = root + "/C/APP";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (const char* f : {"OLD.TXT", "A.TXT", "B,C.TXT", "D.TXT", "AFTER.TXT"}) write_host(dir + "/" + f, "x");
    // The last section lists four files before <End>. OLD.TXT belongs to the earlier run and
    // AFTER.TXT stands behind <End>, so both must survive.
    write_host(host(instlog),
               "[Alpha]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\APP\\OLD.TXT\r\n"
               "[Alpha]\r\n<Version>,1.0\r\n<Start>\r\n<NewDir>,C:\\APP\r\n<FileInst>,C:\\APP\\A.TXT\r\n"
               "<FileInst>,C:\\APP\\B,C.TXT\r\n<FileInst>,C:\\APP\\D.TXT\r\n<FileInst>,C:\\APP\\MISSING.TXT\r\n"
               "<Removed>\r\n<End>\r\n<FileInst>,C:\\APP\\AFTER.TXT\r\n");
    current_file = 10;
    delete_files();
    // The counter drops by one per listed file, 10 - 4 = 6, with one progress update for each.
    // MISSING.TXT counts although there is nothing to delete, and it raises no message.
    EXPECT_EQ(current_file, 6);
    EXPECT_EQ(percent_updates, 4);
    EXPECT_TRUE(exists_host(dir + "/OLD.TXT"));
    EXPECT_TRUE(exists_host(dir + "/AFTER.TXT"));
    for (const char* f : {"A.TXT", "B,C.TXT", "D.TXT"}) EXPECT_FALSE(exists_host(dir + "/" + f)) << f;
    EXPECT_TRUE(exists_host(dir));  // directories stay
    EXPECT_TRUE(messages.empty());
}

}  // namespace
