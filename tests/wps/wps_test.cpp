// The desktop object store behind WinCreateObject.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "os2emu.h"
#include "pmwp.h"
#include "wpstore.h"

namespace wps = os2emu::wps;

namespace {

// Gives each test its own temporary root, so the store starts fresh and no test sees the objects
// of another or of the real user.
class WpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/veltra-wps-XXXXXX";
        // mkdtemp overwrites the X's in place, so the template has to be a writable array and root
        // is taken from it only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        setenv("OS2EMU_ROOT", root.c_str(), 1);
        setenv("OS2EMU_DRIVE_Z", "", 1);
        // Comes after the environment is set, since the settings must be read again for the store
        // to move under the new root.
        os2emu::reload_settings();
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // Takes a fresh snapshot of the store into all and returns a pointer into it, or null if the
    // id is absent. The next call replaces the snapshot, so an earlier pointer must not be used
    // after it. Tests also read all directly to count the objects of the same snapshot.
    const wps::object* find(const char* id) {
        all = wps::objects();
        for (const wps::object& o : all)
            if (o.id == id) return &o;
        return nullptr;
    }
    std::string root;
    std::vector<wps::object> all;
};

TEST_F(WpsTest, FreshStoreHoldsTheSystemFoldersOnTheBootDrive) {
    std::vector<wps::object> objs = wps::objects();
    std::set<std::string> ids;
    for (const wps::object& o : objs) {
        EXPECT_TRUE(o.system);
        EXPECT_EQ(o.cls, "WPFolder");
        ids.insert(o.id);
    }
    EXPECT_EQ(ids, (std::set<std::string>{"<WP_DESKTOP>", "<WP_CONFIG>", "<WP_OS2SYS>", "<WP_PROGRAMSFOLDER>",
                                          "<WP_START>"}));
    EXPECT_EQ(wps::store_path(), root + "/C/OS2/WPS/OBJECTS.TXT");
    EXPECT_NE(WinQueryObject("<wp_desktop>"), NULLHANDLE);  // ids match without regard to case
    // A system folder refuses to be destroyed, unlike the user folders in
    // DestroyingAFolderTakesItsContents.
    EXPECT_FALSE(WinDestroyObject(WinQueryObject("<WP_DESKTOP>")));
}

TEST_F(WpsTest, ClassesAndLocationsAreChecked) {
    struct Case {
        const char *cls, *location;
        bool made;
    } cases[] = {
        {"WPFolder", "<WP_DESKTOP>", true}, {"WPProgram", "<WP_START>", true},
        {"WPShadow", "<WP_OS2SYS>", true},  {"WPDataFile", "<WP_CONFIG>", true},
        {"WPUrl", "<WP_PROGRAMSFOLDER>", true}, {"WPNoSuch", "<WP_DESKTOP>", false},
        {"WPFolder", "<NOT_THERE>", false}, {"WPFolder", "", false},
        {"WPFolder", "<A_PROGRAM>", false},  // a program is no folder
        {"WPProgram", "<MY_FOLDER>", true},  // any folder made since
    };
    // These two objects have to exist before the loop: the last rows of the table use them as
    // locations, one a program that must be refused, the other a user folder that must be
    // accepted.
    ASSERT_NE(WinCreateObject("WPProgram", "P", "OBJECTID=<A_PROGRAM>", "<WP_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
    ASSERT_NE(WinCreateObject("WPFolder", "F", "OBJECTID=<MY_FOLDER>", "<WP_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
    for (const Case& c : cases)
        EXPECT_EQ(WinCreateObject(c.cls, "t", "", c.location, CO_UPDATEIFEXISTS) != NULLHANDLE, c.made)
            << c.cls << " in " << c.location;
    // A null class name fails cleanly with NULLHANDLE.
    EXPECT_EQ(WinCreateObject(nullptr, "t", "", "<WP_DESKTOP>", 0), NULLHANDLE);
}

TEST_F(WpsTest, AnExistingObjectIdIsUpdatedReplacedOrRefused) {
    HOBJECT h = WinCreateObject("WPProgram", "Tool", "EXENAME=C:\\T.EXE;PARAMETERS=-a;OBJECTID=<TOOL>",
                                "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    ASSERT_NE(h, NULLHANDLE);
    size_t count = wps::objects().size();
    // An update keeps the handle and the old location even though another folder is passed.
    EXPECT_EQ(WinCreateObject("WPProgram", "Tool 2", "OBJECTID=<TOOL>;PARAMETERS=-b;STARTUPDIR=C:\\", "<WP_START>",
                              CO_UPDATEIFEXISTS),
              h);
    const wps::object* o = find("<TOOL>");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->title, "Tool 2");
    EXPECT_EQ(o->location, "<WP_DESKTOP>");
    // The setup strings are merged key by key: PARAMETERS changes from -a to -b in its old
    // position, STARTUPDIR is new and goes to the end, EXENAME stays. OBJECTID is held as the
    // object's id and is not part of the stored setup.
    EXPECT_EQ(o->setup, "EXENAME=C:\\T.EXE;PARAMETERS=-b;STARTUPDIR=C:\\");
    EXPECT_EQ(all.size(), count);

    EXPECT_EQ(WinCreateObject("WPProgram", "x", "OBJECTID=<TOOL>", "<WP_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
    // A replacement also keeps the handle, but the old setup is dropped instead of merged and the
    // object moves to the new location.
    EXPECT_EQ(WinCreateObject("WPProgram", "R", "OBJECTID=<TOOL>;EXENAME=D:\\R.EXE", "<WP_START>", CO_REPLACEIFEXISTS),
              h);
    o = find("<TOOL>");
    EXPECT_EQ(o->setup, "EXENAME=D:\\R.EXE");
    EXPECT_EQ(o->location, "<WP_START>");
    // Objects without an id are always new.
    HOBJECT a = WinCreateObject("WPShadow", "S", "SHADOWID=C:\\X;", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    HOBJECT b = WinCreateObject("WPShadow", "S", "SHADOWID=C:\\X;", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    EXPECT_NE(a, b);
}

TEST_F(WpsTest, DestroyingAFolderTakesItsContents) {
    ASSERT_NE(WinCreateObject("WPFolder", "Outer", "OBJECTID=<OUTER>", "<WP_DESKTOP>", 0), NULLHANDLE);
    ASSERT_NE(WinCreateObject("WPFolder", "Inner", "OBJECTID=<INNER>", "<OUTER>", 0), NULLHANDLE);
    // This program has no id and sits two levels down, so only a destroy that descends through the
    // inner folder can remove it.
    ASSERT_NE(WinCreateObject("WPProgram", "P", "EXENAME=X", "<INNER>", 0), NULLHANDLE);
    HOBJECT keep = WinCreateObject("WPProgram", "Keep", "OBJECTID=<KEEP>", "<WP_DESKTOP>", 0);
    size_t before = wps::objects().size();
    HOBJECT outer = WinQueryObject("<OUTER>");
    EXPECT_TRUE(WinDestroyObject(outer));
    // The handle is dead after the first call, so a second destroy reports failure.
    EXPECT_FALSE(WinDestroyObject(outer));
    // The three are the outer folder, the inner folder and the program in it.
    EXPECT_EQ(wps::objects().size(), before - 3);
    EXPECT_EQ(WinQueryObject("<INNER>"), NULLHANDLE);
    EXPECT_EQ(WinQueryObject("<KEEP>"), keep);
}

TEST_F(WpsTest, StoreTextRoundTripsOddTitles) {
    // Line breaks and percent signs are the characters a line-based text store is likely to
    // mangle. The title must come back unchanged, and the %25 in the setup must not turn into a
    // bare percent sign.
    ASSERT_NE(WinCreateObject("WPFolder", "Two\nlines 100% \r odd", "OBJECTID=<ODD>;ICONFILE=%25.ICO", "<WP_DESKTOP>", 0),
              NULLHANDLE);
    const wps::object* o = find("<ODD>");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->title, "Two\nlines 100% \r odd");
    EXPECT_EQ(o->setup, "ICONFILE=%25.ICO");
    EXPECT_EQ(wps::parse_store(wps::format_store(all)).size(), all.size());
    std::string v;
    // Keys match without regard to case, and the value keeps its quotes and the text after them.
    EXPECT_TRUE(wps::setup_value("EXENAME=a;parameters=\"x y\" z", "PARAMETERS", v));
    EXPECT_EQ(v, "\"x y\" z");
    EXPECT_FALSE(wps::setup_value("EXENAME=a", "STARTUPDIR", v));
}

TEST_F(WpsTest, ConcurrentCreatorsLoseNothing) {
    wps::objects();  // the fresh system exists before the writers start
    const int procs = 3, threads = 3, each = 15;
    // The lambda needs no capture for each, because a const int with a constant initializer can be
    // read without one.
    auto work = [](int p, int t) {
        for (int i = 0; i < each; ++i) {
            std::string setup = "OBJECTID=<O_" + std::to_string(p) + "_" + std::to_string(t) + "_" + std::to_string(i) + ">";
            WinCreateObject("WPProgram", "x", setup.c_str(), "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
        }
    };
    std::vector<pid_t> pids;
    // Children count from 1 because the parent's threads use process number 0, which keeps all ids
    // distinct. The forks come before the threads start, so each child is copied from a process in
    // which this test has no writer running.
    for (int p = 1; p < procs; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            work(p, 0);
            // _exit ends the child here. Returning would run the rest of the test and then
            // TearDown, which deletes the root the others still write to.
            _exit(0);
        }
        pids.push_back(pid);
    }
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t) ts.emplace_back(work, 0, t);
    for (auto& t : ts) t.join();
    // The children have to be finished before the store is counted.
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    std::set<HOBJECT> handles;
    std::set<std::string> ids;
    for (const wps::object& o : wps::objects()) {
        handles.insert(o.handle);
        if (!o.system) ids.insert(o.id);
    }
    // Two children with 15 objects and three threads with 15 each make 75. A lost update would
    // leave fewer.
    EXPECT_EQ(ids.size(), size_t((procs - 1) * each + threads * each));
    // Handles must be unique across processes too, so the set is as large as the store.
    EXPECT_EQ(handles.size(), wps::objects().size());
}

// Blanks and tabs separate arguments except inside quotes, and quotes may open in the middle of an
// argument. An empty line gives no argument, while a pair of quotes gives one empty argument.
TEST(SplitParameters, AsTheRuntimeSplitsACommandLine) {
    struct Case {
        const char* params;
        std::vector<std::string> args;
    } cases[] = {
        {"\"Sample Tool\" 2.1", {"Sample Tool", "2.1"}},
        {"  a\tb  ", {"a", "b"}},
        {"", {}},
        {"\"\"", {""}},
        {"C:\\DIR\\ x", {"C:\\DIR\\", "x"}},   // backslashes stand for themselves
        {"a\\\"b", {"a\"b"}},                 // an escaped quote
        {"\"a\\\\\" b", {"a\\", "b"}},          // 2n backslashes before a quote give n
        {"x\"y z\"w", {"xy zw"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wps::split_parameters(c.params), c.args) << c.params;
}

// Runs the vlsys program as a separate process on the store the test has filled; it finds that
// store through the inherited environment.
class VlsysWps : public WpsTest {
protected:
    // Returns the exit status, or -1 if the program did not exit normally. Standard output and
    // error both land in *out.
    int vlsys(const std::string& args, std::string* out = nullptr) {
        std::string o = root + "/vlsys.out";
        // The arguments reach the shell as they are, so callers must quote object ids, whose angle
        // brackets would otherwise be redirections.
        int status = std::system(("'" VLSYS_EXE "' " + args + " > '" + o + "' 2>&1 </dev/null").c_str());
        if (out) *out = slurp(o);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that cannot be opened reads as an empty string, which then fails the caller's
    // comparison.
    static std::string slurp(const std::string& path) {
        FILE* f = fopen(path.c_str(), "rb");
        std::string s;
        if (!f) return s;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        fclose(f);
        return s;
    }
};

TEST_F(VlsysWps, ObjectsListsOneLinePerObject) {
    ASSERT_NE(WinCreateObject("WPProgram", "My\tTool", "EXENAME=C:\\T.EXE;OBJECTID=<T>", "<WP_DESKTOP>", 0), NULLHANDLE);
    std::string out;
    ASSERT_EQ(vlsys("objects", &out), 0) << out;
    // The fields are id, class, title, location and setup, separated by tabs. The desktop has
    // neither location nor setup, hence the two tabs at the end.
    EXPECT_NE(out.find("<WP_DESKTOP>\tWPFolder\tDesktop\t\t\n"), std::string::npos) << out;
    // The tab in the title is printed as a backslash and a t, so it cannot be taken for a field
    // separator.
    EXPECT_NE(out.find("\n<T>\tWPProgram\tMy\\tTool\t<WP_DESKTOP>\tEXENAME=C:\\T.EXE\n"), std::string::npos) << out;
    EXPECT_EQ(vlsys("objects extra"), 2);
}

TEST_F(VlsysWps, OpenStartsAProgramObjectInItsDirectory) {
    std::filesystem::create_directories(root + "/C/TOOLS");
    std::filesystem::create_directories(root + "/C/WORK");
    std::string script = root + "/C/TOOLS/SHOW.CMD";
    FILE* f = fopen(script.c_str(), "w");
    // The script writes each argument in brackets, then its working directory. out.txt is a
    // relative name, so finding it in WORK shows that STARTUPDIR took effect, and the odd status 7
    // shows that the program's own status is passed on.
    fputs("#!/bin/sh\nprintf '[%s]\\n' \"$@\" > out.txt\npwd >> out.txt\nexit 7\n", f);
    fclose(f);
    chmod(script.c_str(), 0755);
    ASSERT_NE(WinCreateObject("WPProgram", "Show",
                              "EXENAME=C:\\TOOLS\\SHOW.CMD;OBJECTID=<SHOW>;PARAMETERS=\"Sample Tool\" 2.1 a\\\"b;"
                              "STARTUPDIR=C:\\WORK",
                              "<WP_DESKTOP>", 0),
              NULLHANDLE);
    std::string out;
    EXPECT_EQ(vlsys("open '<SHOW>' --wait", &out), 7) << out;
    EXPECT_EQ(slurp(root + "/C/WORK/out.txt"), "[Sample Tool]\n[2.1]\n[a\"b]\n" + root + "/C/WORK\n");

    // Creating an object does not require its program to exist; the failure shows only when the
    // object is opened.
    ASSERT_NE(WinCreateObject("WPProgram", "Gone", "EXENAME=C:\\NOPE.EXE;OBJECTID=<GONE>", "<WP_DESKTOP>", 0), NULLHANDLE);
    struct Case {
        const char* args;
        int status;
        const char* text;
    } cases[] = {
        {"open '<NOT_THERE>'", 1, "no object <NOT_THERE>"},
        {"open '<WP_DESKTOP>'", 1, "not a program object"},
        {"open '<GONE>'", 1, "cannot run C:\\NOPE.EXE"},
        {"open", 2, "needs an object id"},
    };
    // Status 1 stands for an object that cannot be opened, 2 for wrong usage.
    for (const Case& c : cases) {
        EXPECT_EQ(vlsys(c.args, &out), c.status) << c.args;
        EXPECT_NE(out.find(c.text), std::string::npos) << c.args << ": " << out;
    }
}

}  // namespace
