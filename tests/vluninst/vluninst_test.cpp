// vluninst over sections written by the engine's own functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

#include "configsys.h"
#include "os2crt.h"
#include "engine_deps.h"
#include "engine_env.h"
#include "instlog.h"
#include "instsup.h"
#include "startup.h"
#include "textlines.h"
#include "uninstall.h"
#include "wpsobjects.h"
#include "wpstore.h"

using namespace install;
using namespace engine_test;
namespace wps = os2emu::wps;

namespace {

// The CONFIG.SYS each VluninstTest starts from, and the text that an undone installation is
// compared with.
const std::string fixture = read_host(VELTRA_SOURCE_DIR "/tests/engine/fixtures/config.sys");

// Lines come without their CR LF, so comparisons concern the statements and not the line ends.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string l : split_lines(text)) {
        stripcrlf(l);
        out.push_back(l);
    }
    return out;
}

struct run_result {
    int status;
    std::string out;
};

// Without an answer the input is /dev/null, so a question meets the end of input and cannot wait
// for a terminal. An answer passes through printf, which turns the \n written as "\\n" by callers
// into a line end. In the pipe the shell reports the status of the last command, which is
// vluninst.
run_result vluninst(const std::string& args, const char* answer = nullptr) {
    std::string cmd = std::string("'") + VLUNINST + "' " + args + (answer ? "" : " </dev/null") + " 2>&1";
    if (answer) cmd = "printf '" + std::string(answer) + "' | " + cmd;
    FILE* p = popen(cmd.c_str(), "r");
    run_result r{-1, ""};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<wps::object> user_objects() {
    std::vector<wps::object> out;
    for (const wps::object& o : wps::objects())
        if (!o.system) out.push_back(o);
    return out;
}

// install_run() uses the installer engine's own functions to change CONFIG.SYS, make files and
// desktop objects and log it all. The vluninst program then runs as a separate process and has to
// undo this from the log alone. The tests compare the drive, the objects, CONFIG.SYS and the log
// with what was there before.
class VluninstTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        write_host(host("C:\\CONFIG.SYS"), fixture);
        set_field(INSTALLER_APPLICATION, "Sample Tool");
        set_field(INSTALLER_VERSION, "2.1");
        packagesselected[1] = 1;
    }

    // One install run as the install run writes it, over the engine's units.
    void install_run(const char* dir, const std::vector<std::string>& files) {
        // A failing ASSERT in here leaves just this helper and not the calling test. The log is
        // opened before the first change and closed after the last, so that the engine's records
        // fall into this section.
        ASSERT_TRUE(setpath(installdir, dir));
        ASSERT_TRUE(openlog());
        log_record("[%s]\r\n<Version>,%s\r\n<Start>\r\n", INSTALLER_APPLICATION, INSTALLER_VERSION);
        makedir(installdir);
        log_record("<NewDir>,%s\r\n", installdir);
        std::string sub = std::string(installdir) + "\\DATA";
        // Recorded just when makedir reports success. On a second run into the same directory DATA
        // is already there, so only the first section names it.
        if (makedir(sub.c_str()) == 0) log_record("<NewDir>,%s\r\n", sub.c_str());
        for (const std::string& f : files) {
            std::string path = std::string(installdir) + "\\" + f;
            FILE* out = crt::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr) << path;
            fputs("payload", out);
            fclose(out);
            log_record("<FileInst>,%s\r\n", path.c_str());
        }
        create_uninstall_object();
        set_field(INSTALLER_FOLDER, "1,Sample Tool,,<WP_DESKTOP>,<SAMPLE_FOLDER>,");
        set_field(INSTALLER_PROGRAM, "1,Sample,%INSTALLPATH%\\SAMPLE.EXE,,<SAMPLE_FOLDER>,<SAMPLE_PROGRAM>,");
        set_field(INSTALLER_SHADOW, "1,Read me,%INSTALLPATH%\\README.TXT,<WP_DESKTOP>");
        set_field(INSTALLER_OBJECT, "1,Home page,WPUrl,<SAMPLE_FOLDER>,<SAMPLE_URL>,URL=http://example.org");
        create_wps_objects();
        // Every kind of change: a line removed and put at the end, a SET
        // replaced, SETs and a list statement added to, new statements.
        set_field(INSTALLER_SYSLINE, "1,DEVICE=C:\\OS2\\BOOT\\COM.SYS");
        set_field(INSTALLER_SETS, "1,TOOLHOME,%INSTALLPATH%,1,1,TOOLDEBUG,0,1,1,KEYS,OFF,1");
        set_field(INSTALLER_SYSVAR, "1,LIBPATH,%INSTALLPATH%\\DLL,1,SETPATH,%INSTALLPATH%,1,TOOLPATH,%INSTALLPATH%\\BIN");
        // The three fields set above take effect here, which has to happen before closelog so that
        // the changed lines are recorded.
        configsys_update();
        closelog();
    }
};

// Another application gets a folder, a file and an uninstall object first. The application field
// is switched for that one call and back again, since the object's id is formed from it.
TEST_F(VluninstTest, RoundTripUndoesEveryRecordedChange) {
    // Another application's objects and files are not touched.
    ASSERT_EQ(makedir("C:\\OTHER"), 0);
    write_host(host("C:\\OTHER") + "/KEEP.TXT", "keep");
    ASSERT_NE(WinCreateObject("WPFolder", "Other", "OBJECTID=<OTHER>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), NULLHANDLE);
    set_field(INSTALLER_APPLICATION, "Other App");
    create_uninstall_object();
    set_field(INSTALLER_APPLICATION, "Sample Tool");

    // The comma in A,B.DAT is deliberate: log records are comma-separated, and a name cut at the
    // comma would leave the file and with it the directory.
    install_run("C:\\SAMPLE", {"SAMPLE.EXE", "README.TXT", "DATA\\A,B.DAT"});
    ASSERT_NE(read_host(host("C:\\CONFIG.SYS")), fixture);
    // Three objects belong to the preparation above: <OTHER>, <VELTRA_UNINSTALL> and the uninstall
    // object of Other App. The run adds its own uninstall object, a folder, a program, a shadow
    // and a URL object.
    ASSERT_EQ(user_objects().size(), 8u);

    run_result r = vluninst("'Sample Tool' 2.1 --yes");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(exists_host(root + "/C/SAMPLE"));
    EXPECT_TRUE(exists_host(root + "/C/OTHER/KEEP.TXT"));

    std::vector<std::string> ids;
    for (const wps::object& o : user_objects()) ids.push_back(o.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"<OTHER>", "<VELTRA_UNINSTALL>", "<VLUNINST_Other_App>"}));

    // Equal to the original apart from where restored lines stand.
    std::vector<std::string> now = text_lines(read_host(host("C:\\CONFIG.SYS")));
    std::vector<std::string> was = text_lines(fixture);
    // Sorted copies show that no line is missing, added or altered. The unsorted lists are then
    // compared without the COM.SYS line, which the run had moved to the end, so the order of the
    // remaining lines is checked as well.
    std::vector<std::string> sorted_now = now, sorted_was = was;
    std::sort(sorted_now.begin(), sorted_now.end());
    std::sort(sorted_was.begin(), sorted_was.end());
    EXPECT_EQ(sorted_now, sorted_was);
    std::erase(was, "DEVICE=C:\\OS2\\BOOT\\COM.SYS");
    std::erase(now, "DEVICE=C:\\OS2\\BOOT\\COM.SYS");
    EXPECT_EQ(now, was);

    std::string log = log_text();
    const std::string marker = "[Sample Tool]\r\n<Version>,2.1\r\n<Start>\r\n<Removed>\r\n<End>\r\n";
    ASSERT_GE(log.size(), marker.size());
    EXPECT_EQ(log.substr(log.size() - marker.size()), marker);
    // A later installation is not offered the removed directory.
    strcpy(installdir2, "");
    // installdir2 was emptied just before, so a text that is still empty shows that no directory
    // was found to offer.
    find_last_install();
    EXPECT_STREQ(installdir2, "");

    // The <Removed> section closes the earlier one, so a second removal finds nothing installed
    // and returns 2.
    r = vluninst("'Sample Tool' 2.1 --yes");
    EXPECT_EQ(r.status, 2) << r.out;
}

// OLD.DLL is recorded in the first section alone and NEW.DLL in the second alone. The directory
// can go only when both sections are undone.
TEST_F(VluninstTest, AReinstallLeavesTwoSectionsAndBothAreUndone) {
    install_run("C:\\SAMPLE", {"SAMPLE.EXE", "OLD.DLL"});
    install_run("C:\\SAMPLE", {"SAMPLE.EXE", "NEW.DLL"});
    run_result r = vluninst("'Sample Tool' 2.1 --yes");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(exists_host(root + "/C/SAMPLE"));
    EXPECT_EQ(text_lines(read_host(host("C:\\CONFIG.SYS"))).size(), text_lines(fixture).size());
}

TEST_F(VluninstTest, LinesChangedSinceAndUnsafeRecordsAreLeftAndReported) {
    install_run("C:\\SAMPLE", {"SAMPLE.EXE"});
    // Another program changed the TOOLPATH line since.
    std::string text = read_host(host("C:\\CONFIG.SYS"));
    size_t at = text.find("TOOLPATH=C:\\SAMPLE\\BIN;");
    ASSERT_NE(at, std::string::npos);
    // The line no longer equals the recorded one. It must stay whole, including the part the
    // installation wrote, and be named in the output.
    text.insert(at + strlen("TOOLPATH=C:\\SAMPLE\\BIN;"), "C:\\MINE;");
    write_host(host("C:\\CONFIG.SYS"), text);
    // A record without a drive is never followed.
    write_host(root + "/C/RELATIVE.TXT", "x");
    // The log ends with the application's section, so lines appended to it count as records of
    // that installation.
    FILE* log = crt::fopen(instlog, "ab");
    fputs("<FileInst>,RELATIVE.TXT\r\n<FileInst>,\\RELATIVE.TXT\r\n", log);
    fclose(log);

    run_result r = vluninst("'Sample Tool' 2.1 --yes");
    // Status 1 says that something was left behind. The other records are still carried out, as
    // the deleted SAMPLE.EXE shows.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("TOOLPATH=C:\\SAMPLE\\BIN;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("RELATIVE.TXT"), std::string::npos) << r.out;
    EXPECT_TRUE(exists_host(root + "/C/RELATIVE.TXT"));
    EXPECT_NE(read_host(host("C:\\CONFIG.SYS")).find("TOOLPATH=C:\\SAMPLE\\BIN;C:\\MINE;"), std::string::npos);
    EXPECT_FALSE(exists_host(root + "/C/SAMPLE/SAMPLE.EXE"));
}

TEST_F(VluninstTest, AsksUnlessYesAndKnowsWhatIsNotInstalled) {
    install_run("C:\\SAMPLE", {"SAMPLE.EXE"});
    std::string config = read_host(host("C:\\CONFIG.SYS"));
    // The planned steps are printed before the question, so a refusal still shows them. It returns
    // 3 and changes neither files nor CONFIG.SYS.
    run_result r = vluninst("'Sample Tool' 2.1", "n\\n");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("delete file C:\\SAMPLE\\SAMPLE.EXE"), std::string::npos) << r.out;
    EXPECT_TRUE(exists_host(root + "/C/SAMPLE/SAMPLE.EXE"));
    EXPECT_EQ(read_host(host("C:\\CONFIG.SYS")), config);

    EXPECT_EQ(vluninst("'Sample Tool' 2.0 --yes").status, 2);  // another version
    EXPECT_EQ(vluninst("'Sample' 2.1 --yes").status, 2);       // the header must match exactly
    EXPECT_EQ(vluninst("'Sample Tool'").status, 64);
    EXPECT_EQ(vluninst("--help").status, 0);

    // The earlier refusal must not have marked the application as removed, or this run would
    // return 2.
    r = vluninst("'Sample Tool' 2.1", "y\\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(exists_host(root + "/C/SAMPLE"));
}

TEST_F(VluninstTest, TheUninstallObjectStartsItWithTheApplicationAndVersion) {
    install_run("C:\\SAMPLE", {"SAMPLE.EXE"});
    // The package installs the uninstaller beside the application.
    std::filesystem::copy_file(VLUNINST, root + "/C/SAMPLE/vluninst.exe");
    FILE* log = crt::fopen(instlog, "ab");
    // With this record the uninstaller has to delete its own program file while running; otherwise
    // the directory would not become empty and would stay.
    fputs("<FileInst>,C:\\SAMPLE\\vluninst.exe\r\n", log);
    fclose(log);
    // The answer is piped to vlsys and must reach the program that the object starts. With --wait
    // the status and the output file are complete when the command returns.
    std::string cmd = "printf 'y\\n' | '" VLSYS_EXE "' open '<VLUNINST_Sample_Tool>' --wait > '" + root + "/out' 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_host(root + "/out");
    EXPECT_NE(read_host(root + "/out").find("Sample Tool 2.1 was removed."), std::string::npos);
    EXPECT_FALSE(exists_host(root + "/C/SAMPLE"));
    EXPECT_TRUE(user_objects().empty());
}

// Works on log lines in memory, without a drive or a process. It checks which sections are chosen,
// the order of the steps and the pairing of CONFIG.SYS records.
TEST(VluninstPlan, PairsReplacementsAndReversesSections) {
    std::vector<std::string> log = {
        "[App]", "<Version>,1", "<Start>", "<NewDir>,C:\\A", "<FileInst>,C:\\A\\OLD", "[App]", "<Version>,1",
        "<Start>", "<Removed>", "<End>",  // removal marker: what came before is done with
        "[App]", "<Version>,1", "<Start>", "<NewDir>,C:\\A", "<FileInst>,C:\\A\\X,Y",
        "<CFRemLine>,C:\\CONFIG.SYS,DEVICE=X", "<CFRemLine>,C:\\CONFIG.SYS,device=x",
        "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=X", "<CFAddLine>,C:\\CONFIG.SYS,SET A=1,2",
        "<WPSObjectAdd>,T,,<WP_DESKTOP>,<NONE>,,", "<WPSShadowAdd>,S,C:\\R,<WP_DESKTOP>,,",
        "[App]", "<Version>,2", "<Start>", "<FileInst>,C:\\V2",  // another version
        "[App]", "<Version>,1", "<Start>", "<FileInst>,C:\\A\\SECOND",
    };
    using vluninst::step;
    std::vector<step> steps = vluninst::plan(vluninst::sections_to_undo(log, "App", "1"));
    std::vector<std::string> got;
    for (const step& s : steps) got.push_back(vluninst::describe(s));
    // The newest section comes first, and each is undone from its last record to its first, so a
    // directory's turn comes after its files. The added DEVICE=X pairs, ignoring case, with the
    // nearest removal before it, device=x; the earlier removal is left as a plain restore. Object
    // T, recorded with <NONE>, gives no step, and neither do version 2 or the records before
    // <Removed>.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "delete file C:\\A\\SECOND",
                       "destroy desktop object \"S\" in <WP_DESKTOP>",
                       "take out of C:\\CONFIG.SYS: SET A=1,2",
                       "put back in C:\\CONFIG.SYS: device=x (in place of DEVICE=X)",
                       "restore in C:\\CONFIG.SYS: DEVICE=X",
                       "delete file C:\\A\\X,Y",
                       "remove directory C:\\A when empty",
                   }));
}

}  // namespace
