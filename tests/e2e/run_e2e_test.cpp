// The install run through the real program: a second install and its
// questions, the package selection, and runs that fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "e2e.h"
#include "pages.h"

namespace fs = std::filesystem;
using pages::Package;

namespace {

const std::time_t T0 = e2e::local_time(2003, 4, 5, 6, 7, 8);

std::vector<e2e::File> texts(const std::vector<std::string>& names, const std::string& text) {
    std::vector<e2e::File> out;
    for (const std::string& n : names) out.push_back({n, text + " " + n + "\n", T0});
    return out;
}

// The scripted user's answer to one question about `file` in `dir`.
std::string answer(const std::string& question, const std::string& button) {
    std::string quoted;
    for (char c : question) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return "expect \"" + quoted + "\"\nclick \"" + button + "\"\n";
}
std::string overwrite(const std::string& path, const std::string& button) {
    return answer("Overwrite file \"" + path + "\"?", button);
}
std::string newer(const std::string& path, const std::string& button) {
    return answer("File \"" + path + "\" has a newer modification time. Overwrite?", button);
}

const char* const kDone = "wait \"E2E Setup - Done\"\nclick \"Exit\"\n";

class SecondInstall : public ::testing::Test {
protected:
    void SetUp() override {
        exe = pages::build(sys, "again", {{"confirm_overwrite", "yes"}}, pages::sample_support(),
                           {{"One", texts({"A.TXT", "B.TXT", "C.TXT", "D.TXT"}, "new")},
                            {"Two", texts({"E.TXT", "F.TXT"}, "new")},
                            {"Three", texts({"G.TXT", "H.TXT"}, "new")}});
        // The first install goes elsewhere than the chooser proposes. (Into a
        // directory whose parent exists: the chooser takes the first directory
        // of the section, which would be a parent made for it.)
        e2e::Result r = sys.install(exe, pages::to_selection("E2E Setup", "C:\\E2E", "C:\\PLACE") +
                                             "click \"Select All\"\nclick \"Ok\"\n" + kDone);
        ASSERT_EQ(r.status, 0) << r.describe();
        std::vector<std::string> section = sys.log_section("E2E App");
        ASSERT_GE(section.size(), 4u);
        ASSERT_EQ(std::vector<std::string>(section.begin(), section.begin() + 4),
                  (std::vector<std::string>{"[E2E App]", "<Version>,2.0", "<Start>", "<NewDir>,C:\\PLACE"}));
        // Every file now holds "old" with the packed time or a later one.
        for (const char* f : {"A", "B", "C", "D", "E", "F", "G", "H"}) set_old(f, T0);
    }
    void set_old(const std::string& name, std::time_t when) {
        const std::string path = "C:\\PLACE\\" + name + ".TXT";
        sys.write(path, "old\n");
        e2e::set_mtime(sys.host(path), when);
    }
    // Which of A..H hold the packed text again.
    std::string replaced() {
        std::string out;
        for (char c = 'A'; c <= 'H'; ++c) {
            std::string text = sys.read("C:\\PLACE\\" + std::string(1, c) + ".TXT");
            out += text == "old\n" ? '-' : text.rfind("new ", 0) == 0 ? c : '?';
        }
        return out;
    }
    std::string start() {
        return pages::to_selection("E2E Setup", "C:\\PLACE") + "click \"Select All\"\nclick \"Ok\"\n";
    }
    e2e::System sys;
    std::string exe;
    const std::string dir = "C:\\PLACE\\";
};

// Yes, No and All answer for one file each; All lasts to the end of its
// package, Cancel ends only its package, and the next package asks again.
TEST_F(SecondInstall, TheChooserProposesTheEarlierDirectoryAndEachAnswerHoldsWhereItShould) {
    e2e::Result r = sys.install(exe, start() + overwrite(dir + "A.TXT", "Yes") + overwrite(dir + "B.TXT", "No") +
                                         overwrite(dir + "C.TXT", "All") + overwrite(dir + "E.TXT", "Cancel") +
                                         overwrite(dir + "G.TXT", "Yes") + overwrite(dir + "H.TXT", "No") + kDone);
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(replaced(), "A-CD--G-");
    EXPECT_EQ(r.err.find("Overwrite file \"C:\\PLACE\\D.TXT\""), std::string::npos);
}

// All at the newer-time question stops that question for the rest of the
// process (and the overwrite question for the package).
TEST_F(SecondInstall, NewerFilesAskFirstAndAllThereLastsForTheProcess) {
    for (const char* f : {"A", "B", "C", "D", "E", "F", "G", "H"}) set_old(f, T0 + 86400);
    e2e::Result r = sys.install(exe, start() + newer(dir + "A.TXT", "All") + overwrite(dir + "E.TXT", "All") +
                                         overwrite(dir + "G.TXT", "Yes") + overwrite(dir + "H.TXT", "Yes") + kDone);
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(replaced(), "ABCDEFGH");
}

// Cancel at the newer-time question ends the whole run, which then offers to
// delete what it copied.
TEST_F(SecondInstall, CancelAtTheNewerTimeQuestionEndsTheRun) {
    for (const char* f : {"A", "B", "C", "D", "E", "F", "G", "H"}) set_old(f, T0 + 86400);
    e2e::Result r = sys.install(exe, start() + newer(dir + "A.TXT", "Cancel") +
                                         answer("Do you wish to delete the files that were already copied?", "No"));
    EXPECT_EQ(r.status, 1) << r.describe();
    EXPECT_EQ(replaced(), "--------");
    std::vector<std::string> section = sys.log_section("E2E App");
    EXPECT_EQ(std::count(section.begin(), section.end(), "<Removed>"), 0);
}

// "no" in any case: nothing is asked, everything is done.
TEST(ConfirmFields, NoInAnyCaseAsksNothing) {
    e2e::System sys;
    const std::string exe = pages::build(
        sys, "quiet",
        {{"confirm_wps", "NO"}, {"confirm_configsys", "No"}, {"confirm_overwrite", "nO"},
         {"folder", "1,E2E Folder,,<WP_DESKTOP>,<E2E_FOLDER>,"}, {"sets", "1,E2E_HOME,%INSTALLPATH%,1"}},
        pages::sample_support(), {{"One", texts({"A.TXT"}, "new")}, {"Two", texts({"B.TXT"}, "new")}});
    const std::string user =
        pages::to_selection("E2E Setup", "C:\\E2E") + "click \"Select All\"\nclick \"Ok\"\n" + kDone;
    ASSERT_EQ(sys.install(exe, user).status, 0);
    sys.write("C:\\E2E\\A.TXT", "old\n");
    e2e::set_mtime(sys.host("C:\\E2E\\A.TXT"), T0 + 86400);
    e2e::Result r = sys.install(exe, user);
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(sys.read("C:\\E2E\\A.TXT"), "new A.TXT\n");
    EXPECT_NE(sys.read("C:\\CONFIG.SYS").find("SET E2E_HOME=C:\\E2E\r\n"), std::string::npos);
    std::vector<std::string> objects = sys.objects();
    EXPECT_NE(std::find(objects.begin(), objects.end(), "<E2E_FOLDER>\tWPFolder\tE2E Folder\t<WP_DESKTOP>\t"),
              objects.end());
    EXPECT_EQ(r.err, "");
}

// Two of three packages: the status line counts them, and the third
// archive is never opened (it is broken in this installer).
TEST(PackageSelection, OnlyTheSelectedArchivesAreOpenedAndCounted) {
    e2e::System sys;
    std::string exe = pages::build(sys, "some", {{"confirm_overwrite", "yes"}}, pages::sample_support(),
                                   {{"Base", texts({"BASE.TXT"}, "new")},
                                    {"Docs", texts({"DOCS.TXT"}, "new")},
                                    {"Extras", texts({"EXTRA.TXT"}, "new")}});
    std::string bytes = e2e::read_file(exe);
    size_t at = bytes.rfind("VELTRA-ACE2");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 10] = '7';
    e2e::write_file(exe, bytes);
    // Files that are there already hold the run at a question, while the
    // status line shows which package it copies.
    for (const char* f : {"BASE", "EXTRA"}) {
        sys.write(std::string("C:\\E2E\\") + f + ".TXT", "old\n");
        e2e::set_mtime(sys.host(std::string("C:\\E2E\\") + f + ".TXT"), T0);
    }
    e2e::Result r = sys.install(
        exe, pages::to_selection("E2E Setup", "C:\\E2E") + "select \"Base\"\nselect \"Extras\"\nclick \"Ok\"\n" +
                 "expect \"Copying Files for Base (1/2).\"\n" + overwrite("C:\\E2E\\BASE.TXT", "Yes") +
                 "expect \"Copying Files for Extras (2/2).\"\n" + overwrite("C:\\E2E\\EXTRA.TXT", "Yes") + kDone);
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(sys.read("C:\\E2E\\BASE.TXT"), "new BASE.TXT\n");
    EXPECT_EQ(sys.read("C:\\E2E\\EXTRA.TXT"), "new EXTRA.TXT\n");
    EXPECT_FALSE(sys.exists("C:\\E2E\\DOCS.TXT"));
}

TEST(PackageSelection, NothingSelectedInstallsNothing) {
    e2e::System sys;
    // Through the pages: the selection is refused and the page stays.
    std::string exe = pages::build(sys, "none", {}, pages::sample_support(),
                                   {{"Base", texts({"BASE.TXT"}, "new")}, {"Docs", texts({"DOCS.TXT"}, "new")}});
    e2e::Result r = sys.install(exe, pages::to_selection("E2E Setup", "C:\\E2E") + "click \"Ok\"\n" +
                                         answer("No packages selected for installation!", "OK") +
                                         "wait \"E2E Setup - Directory\"\nclick \"Cancel\"\n");
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(sys.log(), std::vector<std::string>{});

    // A run started with nothing selected: a section with its directories,
    // no files and no uninstall object; it completes.
    sys.tree("run-support", {{"welcome.cmd", pages::run_page("")}});
    exe = pages::build(sys, "run", {}, "run-support",
                       {{"Base", texts({"BASE.TXT"}, "new")}, {"Docs", texts({"DOCS.TXT"}, "new")}});
    r = sys.install(exe, answer("No packages selected for installation!", "OK"));
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(sys.log_section("E2E App"), (std::vector<std::string>{"[E2E App]", "<Version>,2.0", "<Start>",
                                                                    "<NewDir>,C:\\APPS", "<NewDir>,C:\\APPS\\E2E"}));
    EXPECT_EQ(sys.objects(), std::vector<std::string>{});
}

// A file that cannot be written fails the run: its message, then `reason`,
// then the offer to delete what was copied.
struct FailCase {
    const char* name;
    bool link;           // Z.TXT a link into nowhere, else BIN\TOOL.EXE a full directory
    const char* button;  // answer to the deletion question; "" for nobody there
    const char* message;
    const char* reason;
    std::vector<std::string> kept;  // of the files copied before the failure
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailedRun : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailedRun, TheMessageTheReasonAndTheDeletionQuestion) {
    const FailCase& c = GetParam();
    e2e::System sys;
    sys.tree("fail-support", {{"welcome.cmd", pages::run_page("call inst_packages\n")}});
    const std::string exe = pages::build(sys, "fail", {{"confirm_overwrite", "no"}}, "fail-support",
                                         {{"One", texts({"A.TXT", "BIN/TOOL.EXE", "Z.TXT"}, "new")}});
    if (c.link) {
        fs::create_directories(sys.host("C:\\APPS\\E2E"));
        ASSERT_EQ(symlink((sys.tmp() + "/nowhere/Z.TXT").c_str(), (sys.host("C:\\APPS\\E2E") + "/Z.TXT").c_str()), 0);
    } else {
        fs::create_directories(sys.host("C:\\APPS") + "/E2E/BIN/TOOL.EXE");
        e2e::write_file(sys.host("C:\\APPS") + "/E2E/BIN/TOOL.EXE/KEEP", "in the way\n");
    }
    std::string user;
    if (c.button[0])
        user = answer(c.message, "OK") + answer(c.reason, "OK") +
               answer("Do you wish to delete the files that were already copied?", c.button);
    e2e::Result r = sys.install(exe, user);
    EXPECT_EQ(r.status, 1) << r.describe();
    const size_t m = r.err.find(c.message), why = r.err.find(c.reason),
                 q = r.err.find("Do you wish to delete the files that were already copied?");
    EXPECT_TRUE(m < why && why < q && q != std::string::npos) << r.describe();

    std::vector<std::string> section = sys.log_section("E2E App");
    const bool removed = c.button == std::string("Yes");
    ASSERT_GE(section.size(), 2u);
    EXPECT_EQ(section[section.size() - 2] == "<Removed>" && section.back() == "<End>", removed) << section.back();
    // Nothing after the failure is extracted.
    if (!c.link) {
        EXPECT_FALSE(sys.exists("C:\\APPS\\E2E\\Z.TXT"));
    }
    // Copied before the failure: A.TXT, and BIN\TOOL.EXE unless it was the failure.
    for (const char* f : {"A.TXT", "BIN\\TOOL.EXE"}) {
        bool copied = std::find(section.begin(), section.end(), std::string("<FileInst>,C:\\APPS\\E2E\\") + f) !=
                      section.end();
        EXPECT_EQ(copied, c.link || f == std::string("A.TXT")) << f;
        bool kept = std::find(c.kept.begin(), c.kept.end(), f) != c.kept.end();
        if (copied) {
            EXPECT_EQ(fs::is_regular_file(sys.host(std::string("C:\\APPS\\E2E\\") + f)), kept) << f;
        }
    }
    if (!c.link) {
        EXPECT_TRUE(fs::exists(sys.host("C:\\APPS") + "/E2E/BIN/TOOL.EXE/KEEP"));
    }
}

const char* const kBusy = "Could not delete file or directory: \"BIN\\TOOL.EXE\" Access denied.";
const char* const kBusyReason =
    "One or more files could not be overwritten.  This could mean the files are in use or you don't have adequate "
    "permissions.";
const char* const kLink = "Could not create destination file \"Z.TXT\".";
const char* const kCorrupt = "Error unpacking files, Installer may be corrupt!";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRun,
    ::testing::Values(FailCase{"LinkYes", true, "Yes", kLink, kCorrupt, {}},
                      FailCase{"LinkNo", true, "No", kLink, kCorrupt, {"A.TXT", "BIN\\TOOL.EXE"}},
                      FailCase{"BusyYes", false, "Yes", kBusy, kBusyReason, {}},
                      // Without a scripted user every box takes its cautious answer.
                      FailCase{"BusyNobody", false, "", kBusy, kBusyReason, {"A.TXT"}}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// Entries below USERDIR go to the user directory, each missing directory on
// the way made and logged with its drive.
TEST(UserDir, EntriesGoToTheUserDirectory) {
    e2e::System sys;
    sys.add_drive('D');
    sys.tree("user-support", {{"welcome.cmd", pages::run_page("call inst_packages\ncall inst_setdir \"D:\\HOME\\ME\"\n")}});
    const std::string exe = pages::build(sys, "user", {}, "user-support",
                                         {{"One", texts({"TOP.TXT", "USERDIR/NOTES/A.TXT"}, "new")}});
    e2e::Result r = sys.install(exe, "");
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(sys.read("D:\\HOME\\ME\\NOTES\\A.TXT"), "new USERDIR/NOTES/A.TXT\n");
    EXPECT_EQ(sys.read("C:\\APPS\\E2E\\TOP.TXT"), "new TOP.TXT\n");
    EXPECT_FALSE(sys.exists("C:\\APPS\\E2E\\USERDIR"));
    std::vector<std::string> section = sys.log_section("E2E App");
    for (const char* want : {"<NewDir>,D:\\HOME", "<NewDir>,D:\\HOME\\ME", "<NewDir>,D:\\HOME\\ME\\NOTES",
                             "<FileInst>,D:\\HOME\\ME\\NOTES\\A.TXT", "<FileInst>,C:\\APPS\\E2E\\TOP.TXT"})
        EXPECT_NE(std::find(section.begin(), section.end(), want), section.end()) << want;
}

}  // namespace
