// The install run over real packages: a package file built here (header and
// one archive per package), extracted by the real reader and extractor into a
// fresh emulated system, with the real toolkit showing progress, questions
// and messages, answered by the scripted user, and the real script host
// running the finishing script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ace_builder.h"
#include "bsedos.h"
#include "configsys.h"
#include "globals.h"
#include "installrun.h"
#include "instsup.h"
#include "instlog.h"
#include "os2crt.h"
#include "os2emu.h"
#include "package.h"
#include "gui_world.h"
#include "rexx.h"
#include "startup.h"
#include "wpstore.h"

using namespace install;
namespace fs = std::filesystem;
using guiworld::quoted;

namespace {

struct package_def {
    std::string name;
    std::vector<acetest::entry> entries;
    bool broken = false;  // an archive that fails its header check when read
};

// Header fields 0 to 13 in their order; the count and names follow from the
// packages.
struct header_def {
    std::string app = "Sample Tool", version = "1.0", title = "Sample Tool Installer", path = "C:\\SAMPLE";
    std::string folder, program, shadow, object, sets, sysvar, sysline;
    std::string confirm_wps, confirm_configsys, confirm_overwrite;
};

std::string package_bytes(const header_def& h, const std::vector<package_def>& packages) {
    std::string out = "MZ stand-in program image\n";
    out += "VELTRA-HEADER";
    const std::string fields[] = {h.app,    h.version, h.title,       h.path,        h.folder,
                                  h.program, h.shadow, h.object,      h.sets,        h.sysvar,
                                  h.sysline, h.confirm_wps, h.confirm_configsys, h.confirm_overwrite};
    for (const std::string& f : fields) out += f + "-";
    out += std::to_string(packages.size());
    for (const package_def& p : packages) out += "-" + p.name;
    out += "~";
    for (size_t k = 0; k < packages.size(); ++k) {
        acetest::bytes a = acetest::archive(packages[k].entries);
        if (packages[k].broken) a[0] ^= 0xFF;
        out += "VELTRA-ACE" + std::to_string(k) + std::to_string(packages[k].entries.size()) + "-" +
               std::to_string(a.size()) + "~";
        out.append(a.begin(), a.end());
    }
    return out;
}

std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<package_def> sample_packages() {
    using acetest::stored;
    return {
        {"Support", {stored("welcome.cmd", "say 'hi'\r\n"), stored("finish.cmd", guiworld::mark_done())}},
        {"Base", {stored("TOOL.EXE", "tool program"), stored("BIN\\HELPER.EXE", "helper")}},
        {"Docs", {stored("README.TXT", "read me\r\n"), stored("DOCS\\GUIDE.TXT", "guide")}},
        {"Extras", {stored("EXTRA.DAT", "extra data"), stored("USERDIR\\USER.CFG", "user settings")}},
    };
}

class InstallRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/veltra-installrun-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        ASSERT_TRUE(guiworld::start_fresh_system(root));
        packagechosen = 0;
        strcpy(bootdrive, "C");
        guiworld::make_main_window(100);
    }
    void TearDown() override {
        closelog();
        guiworld::destroy_main_window();
        while (install::root) remove_rexxvar(install::root->varname);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Writes the package as the installer's own file and loads its header.
    void use_package(const header_def& h, const std::vector<package_def>& packages) {
        std::ofstream(host("C:\\PKG\\SETUP.EXE"), std::ios::binary) << package_bytes(h, packages);
        selfname = "C:\\PKG\\SETUP.EXE";
        self = crt::fopen(selfname, "rb");
        ASSERT_NE(self, nullptr);
        ASSERT_EQ(loadheader(), 1);
        fclose(self);
        self = nullptr;
        setpath(installdir, INSTALLER_PATH);
    }

    // The run on a thread of its own, as inst_start starts it, while this
    // thread serves the windows; a run that completes starts the finishing
    // script.
    void run() {
        ASSERT_TRUE(guiworld::run_install()) << "the run did not end";
        if (installstate == 3) {
            EXPECT_TRUE(guiworld::script_done()) << "finish.cmd did not run";
        }
    }
    // The scripted user's lines that wait for a question and answer it.
    static std::vector<std::string> answer(std::vector<std::pair<std::string, std::string>> questions) {
        std::vector<std::string> lines{"timeout 20"};
        for (const auto& [question, button] : questions) {
            lines.push_back("expect " + quoted(question));
            // A click on a window that has only just appeared may be lost
            // (seen under load); a person takes a moment to read it, too.
            lines.push_back("sleep 250");
            lines.push_back("click " + quoted(button));
        }
        return lines;
    }

    std::string host(const std::string& os2path) {
        std::string h;
        EXPECT_EQ(os2emu::host_path(os2path.c_str(), h), 0u) << os2path;
        return h;
    }
    std::string file(const std::string& os2path) { return read_host(host(os2path)); }
    bool exists(const std::string& os2path) { return crt::access(os2path.c_str(), 0) == 0; }
    std::string log() { return file(instlog); }

    std::string root;
};

TEST_F(InstallRunTest, FreshInstallOfEveryPackageCompletesWithObjectsAndSystemEntries) {
    header_def h;
    h.path = "C:\\APPS\\NEW\\TOOL";
    h.folder = "1,Sample Tool,,<WP_DESKTOP>,<SAMPLE_FOLDER>,";
    h.program = "1,Sample,%INSTALLPATH%\\TOOL.EXE,,<SAMPLE_FOLDER>,<SAMPLE_PROG>,";
    h.sysline = "1,DEVICE=%INSTALLPATH%\\SAMPLE.SYS";
    ASSERT_EQ(crt::mkdir("C:\\APPS"), 0);
    use_package(h, sample_packages());
    packagesselected[1] = packagesselected[2] = packagesselected[3] = 1;
    const std::string config_before = file("C:\\CONFIG.SYS");
    ASSERT_EQ(crt::mkdir("C:\\HOME"), 0);
    strcpy(installdir2, "C:\\HOME");

    guiworld::box_record boxes("Sample Tool Installer");
    guiworld::scripted_user user(answer({{"Do you wish to make icons on your desktop?", "Yes"},
                                         {"Do you wish to add the required entries to your system?", "Yes"}}));
    run();
    EXPECT_TRUE(user.finish()) << user.failure;

    EXPECT_EQ(installstate, 3);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(file("C:\\APPS\\NEW\\TOOL\\TOOL.EXE"), "tool program");
    EXPECT_EQ(file("C:\\APPS\\NEW\\TOOL\\BIN\\HELPER.EXE"), "helper");
    EXPECT_EQ(file("C:\\APPS\\NEW\\TOOL\\DOCS\\GUIDE.TXT"), "guide");
    EXPECT_EQ(file("C:\\APPS\\NEW\\TOOL\\EXTRA.DAT"), "extra data");
    EXPECT_EQ(file("C:\\HOME\\USER.CFG"), "user settings");
    // The archive's time, 2021-06-15 12:30.
    FILESTATUS3 st{};
    ASSERT_EQ(DosQueryPathInfo("C:\\APPS\\NEW\\TOOL\\TOOL.EXE", FIL_STANDARD, &st, sizeof st), 0u);
    EXPECT_EQ(std::vector<int>({st.fdateLastWrite.year + 1980, st.fdateLastWrite.month, st.fdateLastWrite.day,
                                st.ftimeLastWrite.hours, st.ftimeLastWrite.minutes}),
              std::vector<int>({2021, 6, 15, 12, 30}));
    EXPECT_EQ(guiworld::statuses,
              (std::vector<std::string>{"Copying Files for Base (1/3).", "Copying Files for Docs (2/3).",
                                        "Copying Files for Extras (3/3)."}));
    // Each package ends with a full bar; what went to the bar is what the
    // bar shows.
    ASSERT_FALSE(guiworld::positions.empty());
    EXPECT_EQ(guiworld::positions.back(), 100u);
    EXPECT_EQ(guiworld::bar_position(), 100u);
    // The two questions and no other message.
    EXPECT_EQ(boxes.take(), (std::vector<std::string>{"Do you wish to make icons on your desktop?",
                                                      "Do you wish to add the required entries to your system?"}));

    const std::string log_text = log();
    const std::string head =
        "[Sample Tool]\r\n<Version>,1.0\r\n<Start>\r\n"
        "<NewDir>,C:\\APPS\\NEW\r\n<NewDir>,C:\\APPS\\NEW\\TOOL\r\n";
    EXPECT_EQ(log_text.substr(0, head.size()), head);
    for (const char* rec : {"<FileInst>,C:\\APPS\\NEW\\TOOL\\TOOL.EXE\r\n",
                            "<FileInst>,C:\\APPS\\NEW\\TOOL\\BIN\\HELPER.EXE\r\n",
                            "<FileInst>,C:\\APPS\\NEW\\TOOL\\EXTRA.DAT\r\n", "<WPSFolderAdd>,Sample Tool,",
                            "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\APPS\\NEW\\TOOL\\SAMPLE.SYS\r\n"})
        EXPECT_NE(log_text.find(rec), std::string::npos) << rec << "\nin\n" << log_text;
    EXPECT_EQ(log_text.find("<Removed>"), std::string::npos);

    EXPECT_EQ(file("C:\\CONFIG.NST"), config_before);
    EXPECT_NE(file("C:\\CONFIG.SYS").find("DEVICE=C:\\APPS\\NEW\\TOOL\\SAMPLE.SYS\r\n"), std::string::npos);

    std::vector<std::string> ids;
    for (const auto& o : os2emu::wps::objects()) ids.push_back(o.id);
    for (const char* id : {"<SAMPLE_FOLDER>", "<SAMPLE_PROG>", "<VELTRA_UNINSTALL>", "<VLUNINST_Sample_Tool>"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(InstallRunTest, OnlySelectedPackagesAreOpenedAndCounted) {
    auto packages = sample_packages();
    packages[2].broken = true;  // reading it would report a failure
    use_package(header_def{}, packages);
    packagesselected[1] = packagesselected[3] = 1;

    guiworld::box_record boxes("Sample Tool Installer");
    run();

    EXPECT_EQ(installstate, 3);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{});
    EXPECT_EQ(guiworld::statuses,
              (std::vector<std::string>{"Copying Files for Base (1/2).", "Copying Files for Extras (2/2)."}));
    EXPECT_TRUE(exists("C:\\SAMPLE\\TOOL.EXE"));
    EXPECT_TRUE(exists("C:\\SAMPLE\\EXTRA.DAT"));
    EXPECT_FALSE(exists("C:\\SAMPLE\\README.TXT"));
}

TEST_F(InstallRunTest, NothingSelectedSaysSoAndCompletesWithoutUninstallEntry) {
    use_package(header_def{}, sample_packages());

    guiworld::box_record boxes("Sample Tool Installer");
    guiworld::scripted_user user(answer({{"No packages selected for installation!", "OK"}}));
    run();
    EXPECT_TRUE(user.finish()) << user.failure;

    // Nothing to confirm either: the header asks for no objects and no entries.
    EXPECT_EQ(boxes.take(), (std::vector<std::string>{"No packages selected for installation!"}));
    EXPECT_EQ(installstate, 3);
    EXPECT_TRUE(guiworld::statuses.empty());
    EXPECT_EQ(log(), "[Sample Tool]\r\n<Version>,1.0\r\n<Start>\r\n<NewDir>,C:\\SAMPLE\r\n");
    for (const auto& o : os2emu::wps::objects()) EXPECT_NE(o.id, "<VLUNINST_Sample_Tool>");
}

TEST_F(InstallRunTest, PackageDialogSelectionReplacesTheOldOne) {
    use_package(header_def{}, sample_packages());  // Base, Docs, Extras
    struct Case {
        std::vector<int> lines;
        std::vector<int> selected;  // entries 1 to 3
        int chosen;
    } cases[] = {
        {{0, 2}, {1, 0, 1}, 1},
        {{}, {0, 0, 0}, 0},
        {{1}, {0, 1, 0}, 1},
        {{5, -1}, {0, 0, 0}, 0},  // lines the list does not have
    };
    for (const Case& c : cases) {
        packagesselected[2] = 1;  // an earlier choice
        packagesselected[4] = 1;  // beyond the packages: left alone
        select_packages(c.lines.data(), int(c.lines.size()));
        EXPECT_EQ(std::vector<int>(packagesselected + 1, packagesselected + 4), c.selected);
        EXPECT_EQ(packagechosen, c.chosen);
        EXPECT_EQ(packagesselected[4], 1);
    }
}

TEST_F(InstallRunTest, InstallDirectoryRules) {
    ASSERT_EQ(crt::mkdir("C:\\APPS"), 0);
    fs::create_directories(root + "/D");
    struct Case {
        const char* dir;
        const char* records;  // the <NewDir> records
        const char* current;  // the directory extraction runs in
    } cases[] = {
        {"C:\\APPS\\NEW\\TOOL", "<NewDir>,C:\\APPS\\NEW\r\n<NewDir>,C:\\APPS\\NEW\\TOOL\r\n", "C:\\APPS\\NEW\\TOOL"},
        {"D:\\", "<NewDir>,D:\\\r\n", "D:\\"},
        {"c:\\tool\\", "<NewDir>,c:\\tool\r\n<NewDir>,c:\\tool\r\n", "C:\\tool"},
        {"C:\\APPS", "<NewDir>,C:\\APPS\r\n", "C:\\APPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        closelog();
        std::remove(host(instlog).c_str());
        ASSERT_TRUE(openlog());
        strcpy(installdir, c.dir);
        EXPECT_TRUE(make_install_dir());
        EXPECT_EQ(log(), c.records);
        EXPECT_STREQ(installdir, c.current);
        char cwd[300] = "";
        ULONG len = sizeof cwd;
        ULONG drive = 0, map = 0;
        DosQueryCurrentDisk(&drive, &map);
        ASSERT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(cwd), &len), 0u);
        EXPECT_EQ(std::string(1, char('@' + drive)) + ":\\" + cwd, c.current) << "current directory";
    }
    // Without a directory, or with a drive that does not exist, there is
    // nothing to extract into.
    for (const char* dir : {"", "Q:\\SAMPLE"}) {
        strcpy(installdir, dir);
        EXPECT_FALSE(make_install_dir()) << dir;
    }
}

TEST_F(InstallRunTest, ProgressIsTheShareOfFilesHandledScaledToTheBar) {
    struct Case {
        int current, files, no_update;
        unsigned range;
        std::vector<unsigned> want;
    } cases[] = {
        {5, 8, 0, 100, {62}}, {8, 8, 0, 250, {250}}, {0, 3, 0, 100, {0}},
        {5, 0, 0, 100, {}},  // a package without files leaves the bar alone
        {5, 8, 1, 100, {}},  // support files are not progress
        {5, 8, 0, 0, {}},    // a bar without range
        {-3, 8, 0, 100, {0}},  // deleting after a failure, past the last package's files
    };
    for (const Case& c : cases) {
        guiworld::destroy_main_window();
        guiworld::make_main_window(c.range);
        guiworld::put_bar(c.range / 2);
        current_file = c.current;
        files = c.files;
        sfxace::no_update = c.no_update;
        update_percent();
        EXPECT_EQ(guiworld::positions, c.want) << c.current << "/" << c.files << " range " << c.range;
        EXPECT_EQ(guiworld::bar_position(), c.want.empty() ? c.range / 2 : c.want.back());
    }
    sfxace::no_update = 0;
}

TEST_F(InstallRunTest, ConfirmFieldsNoSkipTheQuestionsInAnyCase) {
    const std::string icons = "Do you wish to make icons on your desktop?";
    const std::string entries = "Do you wish to add the required entries to your system?";
    struct Case {
        const char* wps;
        const char* cs;
        std::vector<std::pair<std::string, std::string>> answers;
        size_t asked;
        bool objects, entries;
    } cases[] = {
        {"NO", "no", {}, 0, true, true},
        {"No", "yes", {{entries, "No"}}, 1, true, false},
        {"", "", {{icons, "No"}, {entries, "Yes"}}, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wps) + "/" + c.cs);
        header_def h;
        h.folder = "1,Sample Tool,,<WP_DESKTOP>,<SAMPLE_FOLDER>,";
        h.sets = "1,SAMPLE_HOME,%INSTALLPATH%,1";
        h.confirm_wps = c.wps;
        h.confirm_configsys = c.cs;
        use_package(h, sample_packages());
        configsys.clear();
        configfilecount = -1;
        installstate = 3;
        std::remove(os2emu::wps::store_path().c_str());
        const std::string before = file("C:\\CONFIG.SYS");
        packagesselected[1] = 1;
        {
            guiworld::box_record boxes("Sample Tool Installer");
            guiworld::scripted_user user(answer(c.answers));
            finish_install(nullptr);
            EXPECT_TRUE(user.finish()) << user.failure;
            EXPECT_TRUE(guiworld::script_done());
            EXPECT_EQ(boxes.take().size(), c.asked);
        }
        bool folder = false;
        for (const auto& o : os2emu::wps::objects()) folder |= o.id == "<SAMPLE_FOLDER>";
        EXPECT_EQ(folder, c.objects);
        EXPECT_EQ(file("C:\\CONFIG.SYS").find("SET SAMPLE_HOME=") != std::string::npos, c.entries);
        // Put the system back for the next case.
        std::ofstream(host("C:\\CONFIG.SYS"), std::ios::binary) << before;
    }
}

TEST_F(InstallRunTest, AllAtAnOverwriteQuestionHoldsForThatPackageOnly) {
    use_package(header_def{}, sample_packages());
    packagesselected[1] = packagesselected[2] = 1;
    // Nothing to ask: a question would hold the run up, and it would not end.
    run();
    ASSERT_EQ(installstate, 3);

    // The same again over the installed files: exactly these questions, in
    // this order (one more would hold the run up again).
    installstate = 0;
    guiworld::scripted_user user(answer({{"Overwrite file \"C:\\SAMPLE\\TOOL.EXE\"?", "All"},
                                         {"Overwrite file \"C:\\SAMPLE\\README.TXT\"?", "No"},
                                         {"Overwrite file \"C:\\SAMPLE\\DOCS\\GUIDE.TXT\"?", "No"}}));
    run();
    EXPECT_TRUE(user.finish()) << user.failure;
    EXPECT_EQ(installstate, 3);
}

// Failed runs end the process; each runs in a child of its own.
class InstallRunDeathTest : public InstallRunTest {};

TEST_F(InstallRunDeathTest, InstallDirectoryThatCannotBeMadeFailsTheRun) {
    use_package(header_def{}, sample_packages());
    packagesselected[1] = 1;
    strcpy(installdir, "Q:\\SAMPLE");  // no such drive
    EXPECT_EXIT(
        {
            guiworld::scripted_user user(answer({{"Could not create the directory", "OK"},
                                                 {"Error unpacking files, Installer may be corrupt!", "OK"},
                                                 {"Do you wish to delete the files that were already copied?", "No"}}));
            run();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "Sample Tool Installer: Could not create the directory .Q:.SAMPLE.!");
    // Nothing went anywhere else either.
    EXPECT_FALSE(exists("C:\\PKG\\TOOL.EXE"));
    EXPECT_FALSE(exists("C:\\TOOL.EXE"));
}

TEST_F(InstallRunDeathTest, LogThatCannotBeOpenedEndsTheRunBeforeAnything) {
    use_package(header_def{}, sample_packages());
    packagesselected[1] = 1;
    strcpy(instlog, "C:\\NOWHERE\\VLINST.LOG");
    EXPECT_EXIT(
        {
            guiworld::scripted_user user(answer({{"open failed! Installation aborted!", "OK"}}));
            run();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1),
        "Sample Tool Installer: Log file .C:.NOWHERE.VLINST.LOG. open failed! Installation aborted!");
    EXPECT_FALSE(exists("C:\\SAMPLE\\TOOL.EXE"));
}

TEST_F(InstallRunDeathTest, FailedRunOffersToDeleteWhatWasCopied) {
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        std::error_code ec;
        fs::remove_all(host("C:\\SAMPLE"), ec);
        std::remove(host(instlog).c_str());
        use_package(header_def{}, sample_packages());
        // A directory where Docs wants to write a file: that file cannot be made.
        ASSERT_EQ(crt::mkdir("C:\\SAMPLE"), 0);
        ASSERT_EQ(crt::mkdir("C:\\SAMPLE\\README.TXT"), 0);
        std::ofstream(host("C:\\SAMPLE\\README.TXT") + "/keep") << "in the way";
        packagesselected[1] = packagesselected[2] = packagesselected[3] = 1;
        EXPECT_EXIT(
            {
                // The directory in the way is newer than the entry; both
                // questions are answered Yes, and then it cannot be removed.
                guiworld::scripted_user user(
                    InstallRunTest::answer({{"has a newer modification time. Overwrite?", "Yes"},
                                            {"Overwrite file \"C:\\SAMPLE\\README.TXT\"?", "Yes"},
                                            {"Could not delete file or directory", "OK"},
                                            {"One or more files could not be overwritten", "OK"},
                                            {"Do you wish to delete the files that were already copied?",
                                             answer ? "Yes" : "No"}}));
                run();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(1), "Sample Tool Installer: One or more files could not be overwritten");
        const std::string text = log();
        EXPECT_NE(text.find("<FileInst>,C:\\SAMPLE\\TOOL.EXE\r\n"), std::string::npos) << text;
        // Extras comes after the failure and is not extracted.
        EXPECT_FALSE(exists("C:\\SAMPLE\\EXTRA.DAT"));
        if (answer) {
            EXPECT_EQ(text.substr(text.size() - 18), "<Removed>\r\n<End>\r\n");
            EXPECT_FALSE(exists("C:\\SAMPLE\\TOOL.EXE"));
            EXPECT_FALSE(exists("C:\\SAMPLE\\BIN\\HELPER.EXE"));
        } else {
            EXPECT_EQ(text.find("<Removed>"), std::string::npos);
            EXPECT_TRUE(exists("C:\\SAMPLE\\TOOL.EXE"));
        }
    }
}

}  // namespace
