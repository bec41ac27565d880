// The sample installer as a user meets it: the real program, its pages and its
// scripted user, on a fresh system; then its uninstall object takes it away.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "e2e.h"

namespace fs = std::filesystem;

namespace {

const std::string stage = std::string(VELTRA_BINARY_DIR) + "/packages/sample/stage";
const std::string sample = std::string(VELTRA_SOURCE_DIR) + "/packages/sample";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The packed file of an installed one: its place below one of the payload folders.
std::string staged(const std::string& relative) {
    std::string rel = relative;
    for (char& c : rel)
        if (c == '\\') c = '/';
    for (const char* folder : {"base", "docs", "extras"})
        if (fs::exists(stage + "/" + folder + "/" + rel)) return stage + "/" + folder + "/" + rel;
    return {};
}

TEST(SampleInstaller, InstallsEverythingAndItsUninstallObjectTakesItAllAway) {
    e2e::System sys;
    const std::string config_before = sys.read("C:\\CONFIG.SYS");
    ASSERT_FALSE(config_before.empty());

    e2e::Result r = sys.install(e2e::bin("sample-setup.exe"), e2e::read_file(sample + "/unattended.auto"), 120);
    ASSERT_EQ(r.status, 0) << r.describe();

    const std::vector<std::string> want_log = {
        "[Sample Tool]",
        "<Version>,1.0",
        "<Start>",
        "<NewDir>,C:\\SAMPLE",
        "<NewDir>,C:\\SAMPLE\\BIN",
        "<FileInst>,C:\\SAMPLE\\BIN\\SAMPLE.CMD",
        "<FileInst>,C:\\SAMPLE\\BIN\\SAMPLE.SYS",
        "<FileInst>,C:\\SAMPLE\\SAMPLE.INI",
        "<FileInst>,C:\\SAMPLE\\vluninst.exe",
        "<FileInst>,C:\\SAMPLE\\GUIDE.TXT",
        "<FileInst>,C:\\SAMPLE\\README.TXT",
        "<NewDir>,C:\\SAMPLE\\EXAMPLES",
        "<FileInst>,C:\\SAMPLE\\EXAMPLES\\MORNING.INI",
        "<FileInst>,C:\\SAMPLE\\EXAMPLES\\NIGHT.INI",
        "<WPSFolderAdd>,Sample Tool,,<WP_DESKTOP>,<SAMPLE_FOLDER>,,",
        "<WPSProgramAdd>,Sample Tool,C:\\SAMPLE\\BIN\\SAMPLE.CMD,,<SAMPLE_FOLDER>,<SAMPLE_PROGRAM>,STARTUPDIR=C:\\SAMPLE,",
        "<WPSShadowAdd>,Read Me,C:\\SAMPLE\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>,",
        "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\SAMPLE\\BIN\\SAMPLE.SYS",
        "<CFAddLine>,C:\\CONFIG.SYS,SET SAMPLE_HOME=C:\\SAMPLE",
        "<CFRemLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL;C:\\MMOS2\\DLL;",
        "<CFAddLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL;C:\\MMOS2\\DLL;C:\\SAMPLE\\BIN;",
    };
    EXPECT_EQ(sys.log_section("Sample Tool"), want_log);

    // Every installed file holds what was packed, with the packed time (two
    // seconds apart at most: the archive keeps even seconds).
    int installed = 0;
    for (const std::string& line : sys.log_section("Sample Tool")) {
        if (line.rfind("<FileInst>,", 0) != 0) continue;
        const std::string path = line.substr(11);
        const std::string from = staged(path.substr(std::string("C:\\SAMPLE\\").size()));
        ASSERT_FALSE(from.empty()) << path;
        ASSERT_TRUE(sys.exists(path)) << path;
        EXPECT_EQ(sys.read(path), e2e::read_file(from)) << path;
        std::time_t packed = e2e::mtime(from);
        EXPECT_EQ(e2e::mtime(sys.host(path)), packed - packed % 2) << path;
        ++installed;
    }
    EXPECT_EQ(installed, 8);

    // CONFIG.SYS: LIBPATH extended in place, the new statements at the end, the
    // old text kept as CONFIG.NST.
    std::vector<std::string> want_config = lines_of(config_before);
    for (std::string& l : want_config)
        if (l.rfind("LIBPATH=", 0) == 0) l += "C:\\SAMPLE\\BIN;";
    want_config.push_back("DEVICE=C:\\SAMPLE\\BIN\\SAMPLE.SYS");
    want_config.push_back("SET SAMPLE_HOME=C:\\SAMPLE");
    EXPECT_EQ(lines_of(sys.read("C:\\CONFIG.SYS")), want_config);
    EXPECT_EQ(sys.read("C:\\CONFIG.NST"), config_before);

    const std::vector<std::string> want_objects = {
        "<VELTRA_UNINSTALL>\tWPFolder\tRemove Programs\t<WP_CONFIG>\t",
        "<VLUNINST_Sample_Tool>\tWPProgram\tSample Tool\t<VELTRA_UNINSTALL>\t"
        "EXENAME=C:\\SAMPLE\\vluninst.exe;PARAMETERS=\"Sample Tool\" 1.0",
        "<SAMPLE_FOLDER>\tWPFolder\tSample Tool\t<WP_DESKTOP>\t",
        "<SAMPLE_PROGRAM>\tWPProgram\tSample Tool\t<SAMPLE_FOLDER>\tEXENAME=C:\\SAMPLE\\BIN\\SAMPLE.CMD;STARTUPDIR=C:\\SAMPLE",
        "<SAMPLE_README>\tWPShadow\tRead Me\t<SAMPLE_FOLDER>\tSHADOWID=C:\\SAMPLE\\README.TXT",
    };
    EXPECT_EQ(sys.objects(), want_objects);

    // The uninstall object, opened as a double click would, asks once.
    e2e::Result u = sys.tool("vlsys", {"open", "<VLUNINST_Sample_Tool>", "--wait"}, "y\n");
    ASSERT_EQ(u.status, 0) << u.describe();
    EXPECT_FALSE(sys.exists("C:\\SAMPLE"));
    EXPECT_EQ(sys.read("C:\\CONFIG.SYS"), config_before);
    EXPECT_EQ(sys.objects(), std::vector<std::string>{});
}

}  // namespace
