// The sample installer as a user meets it: the real program, its pages and its
// scripted user, on a fresh system; then its uninstall object takes it away.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

// A header entry of the sample's description as the installer writes it:
// without its package number, %INSTALLPATH% the proposed C:\SAMPLE.
std::string entry(const std::string& key) {
    std::istringstream in(e2e::read_file(sample + "/sample.vlp"));
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(key + " = ", 0) != 0) continue;
        std::string v = l.substr(key.size() + 3);
        v = v.substr(v.find(',') + 1);
        for (size_t at; (at = v.find("%INSTALLPATH%")) != std::string::npos;) v.replace(at, 13, "C:\\SAMPLE");
        return v;
    }
    return "?";
}

std::vector<std::string> fields(const std::string& key) {
    // Numbered as the installer numbers them: 0 is the package number.
    std::vector<std::string> out = {"", ""};
    for (char c : entry(key)) {
        if (c == ',')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    out.resize(7);
    return out;
}

TEST(SampleInstaller, InstallsEverythingAndItsUninstallObjectTakesItAllAway) {
    e2e::System sys;
    const std::string config_before = sys.read("C:\\CONFIG.SYS");
    ASSERT_FALSE(config_before.empty());

    e2e::Result r = sys.install(e2e::bin("sample-setup.exe"), e2e::read_file(sample + "/unattended.auto"), 120);
    ASSERT_EQ(r.status, 0) << r.describe();

    // The section record by record: the directory, then each packed directory
    // before the files in it, then the desktop objects and CONFIG.SYS lines.
    std::vector<std::string> section = sys.log_section("Sample Tool");
    ASSERT_GE(section.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(section.begin(), section.begin() + 4),
              (std::vector<std::string>{"[Sample Tool]", "<Version>,1.0", "<Start>", "<NewDir>,C:\\SAMPLE"}));
    std::set<std::string> want_files, want_dirs, files, dirs;
    for (const char* folder : {"base", "docs", "extras"})
        for (const auto& e : fs::recursive_directory_iterator(stage + "/" + folder)) {
            std::string rel = "C:\\SAMPLE\\" + fs::relative(e.path(), stage + "/" + folder).string();
            for (char& c : rel)
                if (c == '/') c = '\\';
            (e.is_directory() ? want_dirs : want_files).insert(rel);
        }
    size_t i = 4;
    for (; i < section.size(); ++i) {
        const std::string& rec = section[i];
        if (rec.rfind("<FileInst>,", 0) == 0) {
            const std::string path = rec.substr(11);
            EXPECT_TRUE(files.insert(path).second) << "twice: " << rec;
            const std::string parent = path.substr(0, path.rfind('\\'));
            EXPECT_TRUE(parent == "C:\\SAMPLE" || dirs.count(parent)) << "before its directory: " << rec;
        } else if (rec.rfind("<NewDir>,", 0) == 0) {
            EXPECT_TRUE(dirs.insert(rec.substr(9)).second) << "twice: " << rec;
        } else {
            break;
        }
    }
    EXPECT_EQ(files, want_files);
    EXPECT_EQ(dirs, want_dirs);
    std::vector<std::string> want_tail = {
        "<WPSFolderAdd>," + entry("folder") + ",",
        "<WPSProgramAdd>," + entry("program") + ",",
        "<WPSShadowAdd>," + entry("shadow") + ",",
        "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\SAMPLE\\BIN\\SAMPLE.SYS",
        "<CFAddLine>,C:\\CONFIG.SYS,SET SAMPLE_HOME=C:\\SAMPLE",
        "<CFRemLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL;C:\\MMOS2\\DLL;",
        "<CFAddLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL;C:\\MMOS2\\DLL;C:\\SAMPLE\\BIN;",
    };
    EXPECT_EQ(std::vector<std::string>(section.begin() + long(i), section.end()), want_tail);

    // Every installed file holds what was packed, with the packed time (two
    // seconds apart at most: the archive keeps even seconds).
    int installed = 0;
    for (const std::string& line : section) {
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
    EXPECT_EQ(installed, int(want_files.size()));

    // CONFIG.SYS: LIBPATH extended in place, the new statements at the end, the
    // old text kept as CONFIG.NST.
    std::vector<std::string> want_config = lines_of(config_before);
    for (std::string& l : want_config)
        if (l.rfind("LIBPATH=", 0) == 0) l += "C:\\SAMPLE\\BIN;";
    want_config.push_back("DEVICE=C:\\SAMPLE\\BIN\\SAMPLE.SYS");
    want_config.push_back("SET SAMPLE_HOME=C:\\SAMPLE");
    EXPECT_EQ(lines_of(sys.read("C:\\CONFIG.SYS")), want_config);
    EXPECT_EQ(sys.read("C:\\CONFIG.NST"), config_before);

    const std::vector<std::string> folder = fields("folder"), program = fields("program"), shadow = fields("shadow");
    const std::vector<std::string> want_objects = {
        "<VELTRA_UNINSTALL>\tWPFolder\tRemove Programs\t<WP_CONFIG>\t",
        "<VLUNINST_Sample_Tool>\tWPProgram\tSample Tool\t<VELTRA_UNINSTALL>\t"
        "EXENAME=C:\\SAMPLE\\vluninst.exe;PARAMETERS=\"Sample Tool\" 1.0",
        folder[4] + "\tWPFolder\t" + folder[1] + "\t" + folder[3] + "\t",
        program[5] + "\tWPProgram\t" + program[1] + "\t" + program[4] + "\tEXENAME=" + program[2] + ";" + program[6],
        shadow[4] + "\tWPShadow\t" + shadow[1] + "\t" + shadow[3] + "\tSHADOWID=" + shadow[2],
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

namespace {

// Every page's Back, Next and Cancel as a user presses them, the licence
// gate, a cancelled package selection and the readme viewer.
TEST(SamplePages, BackNextAndTheGatesOnEveryPage) {
    e2e::System sys;
    const std::string user = R"(timeout 20
wait "Sample Tool Setup"
expect "Welcome to the installation of Sample Tool 1.0."
click "Next >"
expect "Please read the licence of Sample Tool:"
click "Next >"
expect "Please check \"I agree\" to accept the licence, or press Cancel."
click "OK"
click "< Back"
expect "Welcome to the installation of Sample Tool 1.0."
click "Next >"
expect "Please read the licence of Sample Tool:"
check "I agree"
click "Next >"
expect "Choose the directory to install Sample Tool into:"
click "< Back"
expect "Please read the licence of Sample Tool:"
check "I agree"
click "Next >"
expect "Choose the directory to install Sample Tool into:"
click "Next >"
wait "Package Selection"
click "Cancel"
expect "No packages selected for installation!"
click "OK"
expect "Choose the directory to install Sample Tool into:"
click "Next >"
wait "Package Selection"
select "Docs"
click "Ok"
expect "Do you wish to make icons on your desktop?"
click "No"
expect "Do you wish to add the required entries to your system?"
click "No"
wait "Sample Tool Setup - Done"
click "View Readme"
wait "readme.txt"
click "Ok"
click "Exit"
)";
    const std::string config = sys.read("C:\\CONFIG.SYS");
    e2e::Result r = sys.install(e2e::bin("sample-setup.exe"), user, 120);
    ASSERT_EQ(r.status, 0) << r.describe();
    // Docs alone, and No to both questions: its files and the uninstall entry.
    EXPECT_TRUE(sys.exists("C:\\SAMPLE\\README.TXT"));
    EXPECT_FALSE(sys.exists("C:\\SAMPLE\\SAMPLE.INI"));
    EXPECT_EQ(sys.read("C:\\CONFIG.SYS"), config);
    EXPECT_EQ(sys.objects().size(), 2u);
}

// Cancel on any page before the copying ends the installer with nothing done.
TEST(SamplePages, CancelOnAnyPageLeavesTheSystemAlone) {
    struct Case {
        const char* page;
        const char* steps;
    } cases[] = {
        {"welcome", ""},
        {"licence", "click \"Next >\"\nexpect \"Please read the licence of Sample Tool:\"\n"},
        {"directory",
         "click \"Next >\"\nexpect \"Please read the licence of Sample Tool:\"\ncheck \"I agree\"\nclick \"Next >\"\n"
         "expect \"Choose the directory to install Sample Tool into:\"\n"},
    };
    for (const Case& c : cases) {
        e2e::System sys;
        const std::string config = sys.read("C:\\CONFIG.SYS");
        e2e::Result r = sys.install(e2e::bin("sample-setup.exe"),
                                    std::string("timeout 20\nwait \"Sample Tool Setup\"\n") + c.steps + "click \"Cancel\"\n");
        EXPECT_EQ(r.status, 0) << c.page << r.describe();
        EXPECT_EQ(sys.log(), std::vector<std::string>{}) << c.page;
        EXPECT_EQ(sys.read("C:\\CONFIG.SYS"), config) << c.page;
        EXPECT_EQ(sys.objects(), std::vector<std::string>{}) << c.page;
    }
}

}  // namespace
