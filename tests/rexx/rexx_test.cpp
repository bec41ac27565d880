// The script host with the real interpreter: the prologue, the argument and
// return code, failures, argument counts, saved variables, the order of
// started scripts and the ends of the process that scripts cause.
#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bsedos.h"
#include "crlf.h"
#include "gk.h"
#include "host.h"
#include "os2emu.h"
#include "prologue_values.h"
#include "rexx.h"
#include "rexx_functions.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

using namespace install;
namespace fs = std::filesystem;
using rexxtest::prologue_values;
using rexxtest::set_header;

namespace {

// Scripts are put into a map that stands for the support package, run with rexx_run, and judged by
// what they leave behind: saved variables, files, host globals and recorded messages. The save and
// saved helpers carry values into and out of a script without going through its text. Runs that
// end the process happen in a child made by EXPECT_EXIT, so the parent can go on. Work that
// scripts start continues on other threads, and the tests concerned wait for its effect with a
// time limit. Several host globals outlive a test, so some tests put them back by hand.
class RexxTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        rexxtest::reset();
        // Process id and test name keep parallel runs apart; the removal below clears what an
        // earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("rexx_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A fresh emulated system of its own for every test.
        setenv("OS2EMU_ROOT", (dir / "drives").c_str(), 1);
        // Has to follow the setenv above, or the emulator would keep using the previous root.
        os2emu::reload_settings();
    }
    void TearDown() override {
        while (root) remove_rexxvar(root->varname);
        os2emu::reload_settings();
        fs::remove_all(dir);
    }

    // Adds a script to the support package; lines end in CR LF as on OS/2.
    static void script(const std::string& name, const std::string& text) {
        // Assigning replaces an earlier script of the same name, which lets a test run one name
        // several times with different text.
        rexxtest::package[name] = rexxtest::to_crlf(text);
    }

    // The value of a saved variable as a later script would see it.
    static std::string saved(const char* name) {
        _rexx_var* v = find_rexxvar(name);
        return v ? std::string(v->rxstring.strptr, v->rxstring.strlength) : "<none>";
    }

    static void save(const char* name, const std::string& value) {
        RXSTRING s;
        // RXSTRING has no const pointer, hence the cast; value outlives the call because the
        // caller holds it.
        s.strptr = const_cast<char*>(value.c_str());
        s.strlength = value.size();
        ASSERT_EQ(new_rexxvar(name, &s), 1);
    }

    std::string read_file(const fs::path& p) {
        // Binary mode keeps line ends as written. A file that does not exist yet reads as an empty
        // string, which the polling loop in the script order test relies on.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir;
};

TEST_F(RexxTest, ScriptSeesThePrologueValues) {
    // The header must be filled before the run, because the prologue put in front of the script
    // takes its values from it.
    set_header();
    save("out", (dir / "values.txt").string());
    std::string names;
    for (const auto& [name, value] : prologue_values) names += name + " ";
    script("values.cmd",
           "file = inst_findvar('out')\n"
           "names = '" + names + "'\n"
           "do i = 1 to words(names)\n"
           "  n = word(names, i)\n"
           "  call lineout file, n'='value(n)\n"
           "end\n"
           "call lineout file\n");
    EXPECT_EQ(rexx_run("values.cmd"), 0);

    // Built in the order of prologue_values, the same order in which the script received the
    // names.
    std::string expected;
    for (const auto& [name, value] : prologue_values) expected += name + "=" + value + "\n";
    EXPECT_EQ(read_file(dir / "values.txt"), expected);
}

TEST_F(RexxTest, ArgumentIsTheMainWindowAndResultIsTheReturnCode) {
    mainhwnd = 0xFFFFFFFEu;  // above 2147483647, as window handles usually are
    script("arg.cmd", "call inst_savevar 'arg', arg(1)\nexit 7\n");
    EXPECT_EQ(rexx_run("arg.cmd"), 7);
    // 0xFFFFFFFE is 4294967294 unsigned; formatted as a signed number it would arrive as -2.
    EXPECT_EQ(saved("arg"), "4294967294");
    // The handle is made up and the global outlives the test, so it must not stay behind for code
    // that would use it as a window.
    mainhwnd = 0;
}

TEST_F(RexxTest, MissingScriptRunsThePrologueAlone) {
    // The name is not in the package map, yet the run returns 0 and shows no message.
    EXPECT_EQ(rexx_run("nothere.cmd"), 0);
    EXPECT_TRUE(rexxtest::messages.empty());
}

// Every registered name is callable by scripts in any case, toolkit ones
// come first, and none is registered once the run has ended.
TEST_F(RexxTest, RegistersToolkitFunctionsFirstAndOnlyDuringARun) {
    size_t count = rexx_function_count();
    ASSERT_EQ(count, 66u);
    // One index past the last name gives null; loops without a count use this as their end mark.
    EXPECT_EQ(rexx_function_name(count), nullptr);
    bool installer_seen = false;
    // The flag turns true at the first inst_ name and stays so; a gk_ name met after that breaks
    // the order.
    for (size_t i = 0; i < count; ++i) {
        std::string name = rexx_function_name(i);
        bool installer = name.rfind("inst_", 0) == 0;
        EXPECT_TRUE(installer || name.rfind("gk_", 0) == 0) << name;
        EXPECT_FALSE(installer_seen && !installer) << name << " after an installer function";
        installer_seen = installer_seen || installer;
    }
    rexx_init();
    // RexxQueryFunction answers 0 for a registered name and nonzero otherwise, so the two loops
    // check the state during and after registration.
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(rexxapi::RexxQueryFunction(rexx_function_name(i)), 0u) << i;
    rexx_deinit();
    for (size_t i = 0; i < count; ++i) EXPECT_NE(rexxapi::RexxQueryFunction(rexx_function_name(i)), 0u) << i;
}

// A failing script shows the interpreter's error and ends the installer
// with status -1.
struct Failure {
    // Shown as the trace when a case fails, since all cases share one script name.
    const char* what;
    const char* text;
    // A regular expression searched for in the child's error output, which is why the parentheses
    // are escaped.
    const char* message;
};

TEST_F(RexxTest, FailuresEndTheInstallerWithTheErrorNumber) {
    // The same number appears in hexadecimal and decimal: 0x2c is 2 * 16 + 12 = 44. That case
    // fails because inst_setdir returns nothing while the assignment needs a value.
    const Failure failures[] = {
        {"invalid expression", "x = * 2\n", "Script error 0x23 \\(35\\) executing REXX script \"bad.cmd\""},
        {"wrong argument count", "call inst_savevar 'name'\n", "Script error 0x28 \\(40\\) executing REXX script"},
        {"no value from inst_setdir", "x = inst_setdir('C:\\X')\n", "Script error 0x2c \\(44\\)"},
        {"unmatched quote", "say 'open\n", "Script error 0x6 \\(6\\)"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        // Stored in the parent before the fork, so the child finds the current text under this
        // name.
        script("bad.cmd", f.text);
        EXPECT_EXIT(rexx_run("bad.cmd"), ::testing::ExitedWithCode(255), f.message);
    }
}

TEST_F(RexxTest, HeaderTextWithQuoteBreaksThePrologue) {
    char quoted[] = "3.5\" Disk";  // the quote ends the string; the rest is unmatched
    INSTALLER_TITLE = quoted;
    script("any.cmd", "x = 1\n");
    // The script itself is valid, so the error can only come from the prologue, though the message
    // names the script.
    EXPECT_EXIT(rexx_run("any.cmd"), ::testing::ExitedWithCode(255), "Script error 0x6 \\(6\\) executing REXX script \"any.cmd\"");
    // The pointer refers to an array local to this test and would dangle once it returns.
    INSTALLER_TITLE = nullptr;
}

// Each function with a fixed minimum count, called with one argument less
// (or, for the exact ones, one more); the interpreter answers error 40.
// The table holds all of them; those whose toolkit operation is not built yet
// are not registered and are left out.
TEST_F(RexxTest, WrongArgumentCountsRaiseError40) {
    // The number is how many arguments to pass, not how many are needed: gk_box_new with 1 is one
    // short of two. A name listed with both 0 and 2, such as inst_setdir, takes exactly one.
    const std::pair<const char*, int> calls[] = {
        {"gk_box_pack_start", 6}, {"gk_box_pack_end", 6}, {"gk_box_new", 1}, {"gk_groupbox_new", 2},
        {"gk_window_hide", 0}, {"gk_window_show", 0}, {"gk_window_destroy", 0}, {"gk_window_set_font", 1},
        {"gk_window_set_color", 2}, {"gk_window_new", 2}, {"gk_bitmap_new", 0}, {"gk_container_new", 0},
        {"gk_text_new", 1}, {"gk_mle_new", 0}, {"gk_entryfield_new", 1}, {"gk_entryfield_password_new", 1},
        {"gk_combobox_new", 1}, {"gk_button_new", 1}, {"gk_spinbutton_new", 1}, {"gk_percent_new", 0},
        {"gk_checkbox_new", 1}, {"gk_radiobutton_new", 1}, {"gk_listbox_new", 1}, {"gk_listbox_append", 1},
        {"gk_listbox_select", 2}, {"gk_listbox_selected", 0}, {"gk_window_set_pos", 2}, {"gk_window_set_usize", 2},
        {"gk_window_set_pos_size", 4}, {"gk_window_set_style", 2}, {"gk_window_set_icon", 1},
        {"gk_window_set_bitmap", 1}, {"gk_window_set_text", 1}, {"gk_window_enable", 0}, {"gk_window_disable", 0},
        {"gk_checkbox_query", 0}, {"gk_checkbox_set", 1}, {"gk_yesno", 1},
        {"inst_grabfile", 0}, {"inst_viewfile", 0}, {"inst_mleview", 1}, {"inst_mlelog", 1},
        {"inst_setdircontainer", 2}, {"inst_setwindow", 0}, {"inst_setbutton", 1}, {"inst_setslider", 1},
        {"inst_start", 0}, {"inst_updateentry", 0}, {"inst_savevar", 1}, {"inst_removevar", 0},
        {"inst_findvar", 0}, {"inst_mesg", 0}, {"inst_querycheck", 0}, {"inst_setdir", 0}, {"inst_setdir", 2},
        {"inst_querytext", 0}, {"inst_querytext", 2}, {"inst_save_pos", 0}, {"inst_save_pos", 2},
        {"inst_restore_pos", 0}, {"inst_restore_pos", 2}, {"inst_chdir", 0}, {"inst_chdir", 2}, {"inst_script", 0},
    };
    auto registered = [](const char* name) {
        // Ends at the null name that follows the last registered one.
        for (size_t i = 0; rexx_function_name(i); ++i)
            if (std::strcmp(rexx_function_name(i), name) == 0) return true;
        return false;
    };
    // rexx_execute is called directly below, so the functions have to be registered here by hand
    // and removed after the loop.
    rexx_init();
    for (const auto& [name, count] : calls) {
        if (!registered(name)) continue;  // its toolkit operation is not there yet
        // The leading comment is what marks a file as a REXX script on OS/2.
        std::string text = "/* */\r\ncall " + std::string(name);
        // Appends count zeros separated by commas: 2 gives "call name 0, 0", and 0 leaves the bare
        // call.
        for (int i = 0; i < count; ++i) text += std::string(i ? "," : "") + " 0";
        text += "\r\n";
        short rc = 0;
        // The interpreter's error comes back negated as the function result, while a script's own
        // return code would go to rc.
        EXPECT_EQ(rexx_execute(text.c_str(), "count.cmd", "0", &rc), -40) << name << " with " << count;
    }
    rexx_deinit();
    // Nothing was done by the refused calls.
    EXPECT_TRUE(rexxtest::messages.empty());
    // An empty list shows that the short inst_savevar call stored nothing.
    EXPECT_EQ(root, nullptr);
}

TEST_F(RexxTest, BitorJoinsUnsignedValues) {
    script("bitor.cmd",
           "call inst_savevar 'none', inst_bitor()\n"
           "call inst_savevar 'three', inst_bitor(1, 2, 4)\n"
           "call inst_savevar 'overlap', inst_bitor(3, 5)\n"
           "call inst_savevar 'high', inst_bitor(2147483648, 1)\n"
           "call inst_savevar 'flags', inst_bitor(GK_FCF_TITLEBAR, GK_FCF_SYSMENU, GK_FCF_MINMAX)\n");
    rexx_run("bitor.cmd");
    EXPECT_EQ(saved("none"), "0");
    EXPECT_EQ(saved("three"), "7");
    // 3 is 011 and 5 is 101 in binary, so joining gives 111, which is 7; adding them would give 8.
    EXPECT_EQ(saved("overlap"), "7");
    // 2147483648 lies just above the signed 32-bit range, so the arguments and the result must be
    // handled as unsigned.
    EXPECT_EQ(saved("high"), "2147483649");
    EXPECT_EQ(saved("flags"), "67108915");
}

TEST_F(RexxTest, SetdirServesInCallStatements) {
    script("setdir.cmd", "call inst_setdir 'D:\\TOOLS\\EDITOR'\n");
    // A call statement does without a result, so the function that raises error 44 in an
    // assignment succeeds here.
    EXPECT_EQ(rexx_run("setdir.cmd"), 0);
    EXPECT_STREQ(installdir2, "D:\\TOOLS\\EDITOR");
    // The suffix is the last part of the path, after the final backslash.
    EXPECT_EQ(instsuffix, "EDITOR");
}

TEST_F(RexxTest, ChdirMakesTheDriveCurrentThenThePath) {
    fs::create_directories(dir / "drives" / "C");
    // The folders are in mixed case on the host while the script asks for capitals, so the change
    // succeeds only if names are matched without regard to case.
    fs::create_directories(dir / "drives" / "E" / "Apps" / "Demo");
    script("cd.cmd", "call inst_chdir 'e:\\APPS\\DEMO'\n");
    EXPECT_EQ(rexx_run("cd.cmd"), 0);
    ULONG disk = 0, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
    // Counting from A as 1, drive E is 5.
    EXPECT_EQ(disk, 5u);
    BYTE current[CCHMAXPATH];
    ULONG size = sizeof current;
    ASSERT_EQ(DosQueryCurrentDir(5, current, &size), NO_ERROR);
    // The case is ignored because the directory may be reported as the script spelled it or as the
    // host stores it.
    EXPECT_EQ(strcasecmp(reinterpret_cast<char*>(current), "APPS\\DEMO"), 0) << current;
}

TEST_F(RexxTest, UpdateentrySetsBothDirectoriesAndRefusesTooLongPaths) {
    // Starts from a different directory, so the values checked below can only come from the
    // script.
    std::strcpy(installdir, "C:\\APP");
    script("entry.cmd", "call inst_updateentry 'E:\\APPS\\DEMO'\n");
    rexx_run("entry.cmd");
    EXPECT_STREQ(installdir, "E:\\APPS\\DEMO");
    EXPECT_STREQ(installdir2, "E:\\APPS\\DEMO");
    EXPECT_EQ(instsuffix, "DEMO");
    EXPECT_TRUE(rexxtest::messages.empty());

    // 259 characters fit; 260 do not and change nothing.
    std::string fits = "E:\\" + std::string(256, 'a');
    script("entry.cmd", "call inst_updateentry '" + fits + "'\n");
    rexx_run("entry.cmd");
    EXPECT_EQ(installdir, fits);
    script("entry.cmd", "call inst_updateentry '" + fits + "b'\n");
    rexx_run("entry.cmd");
    // Still the path from the run before, without the added b: the length is refused before either
    // directory is touched.
    EXPECT_EQ(installdir, fits);
    EXPECT_EQ(installdir2, fits);
    ASSERT_EQ(rexxtest::messages.size(), 1u);
    EXPECT_NE(rexxtest::messages[0].find("too long"), std::string::npos);
}

TEST_F(RexxTest, SavedVariablesLastAcrossScripts) {
    // With the three letters added below this is 303 characters, more than the 256-byte result
    // buffer that the interpreter offers to external functions, so inst_findvar must supply a
    // larger one. The different ending would expose a cut value.
    std::string long_value(300, 'v');
    long_value += "end";
    script("first.cmd",
           "call inst_savevar 'Dir', 'C:\\FIRST'\n"
           "call inst_savevar 'empty', ''\n"
           "call inst_savevar 'long', '" + long_value + "'\n"
           "call inst_savevar 'gone', 'x'\n");
    // Names are spelled in another case than in the first script on purpose. The angle brackets
    // turn an empty result into "<>", so it can be told from a variable that was not saved at all.
    script("second.cmd",
           "call inst_savevar 'dir', 'C:\\SECOND'\n"
           "call inst_removevar 'GONE'\n"
           "call inst_savevar 'seen', inst_findvar('DIR')\n"
           "call inst_savevar 'unknown', '<'inst_findvar('never')'>'\n"
           "call inst_savevar 'emptyseen', '<'inst_findvar('EMPTY')'>'\n"
           "call inst_savevar 'longseen', inst_findvar('long')\n"
           "call inst_savevar 'goneseen', '<'inst_findvar('gone')'>'\n");
    rexx_run("first.cmd");
    // Kept across the second run to see whether saving "dir" reuses this node or makes a new one.
    _rexx_var* dir_node = find_rexxvar("DIR");
    ASSERT_NE(dir_node, nullptr);
    rexx_run("second.cmd");

    EXPECT_EQ(find_rexxvar("Dir"), dir_node) << "replacing keeps the node";
    // Replacing the value leaves the spelling under which the variable was first saved.
    EXPECT_STREQ(dir_node->varname, "Dir");
    EXPECT_EQ(saved("seen"), "C:\\SECOND");
    EXPECT_EQ(saved("unknown"), "<>");
    EXPECT_EQ(saved("emptyseen"), "<>");
    EXPECT_EQ(saved("longseen"), long_value);
    EXPECT_EQ(saved("goneseen"), "<>");
    // The first script leaves four variables; the second removes one, replaces one in place and
    // adds five, so 4 - 1 + 5 = 8.
    int nodes = 0;
    for (_rexx_var* v = root; v; v = v->next) ++nodes;
    EXPECT_EQ(nodes, 8);  // Dir empty long seen unknown emptyseen longseen goneseen
}

TEST_F(RexxTest, SavedValuesKeepEveryByte) {
    // REXX strings may hold zero bytes; the stored length must never reach
    // past the stored copy.
    script("bytes.cmd", "call inst_savevar 'b', 'a'||'00'x||'b'\ncall inst_savevar 'c', inst_findvar('b')\n");
    rexx_run("bytes.cmd");
    // The explicit length 3 is needed, because a string built from the literal alone would stop at
    // the zero byte after "a".
    EXPECT_EQ(saved("b"), std::string("a\0b", 3));
    EXPECT_EQ(saved("c"), std::string("a\0b", 3));
}

TEST_F(RexxTest, PackagesWithOneInstallablePackageNeedNoDialog) {
    script("pkg.cmd", "call inst_savevar 'chosen', inst_packages()\n");
    // Cleared first, so the 1 checked after the run shows that the function made the selection
    // itself.
    packagesselected[1] = 0;
    INSTALLER_PACKAGE_COUNT = 2;
    rexx_run("pkg.cmd");
    EXPECT_EQ(saved("chosen"), "1");
    EXPECT_EQ(packagesselected[1], 1);
    EXPECT_EQ(rexxtest::package_dialogs, 0);

    INSTALLER_PACKAGE_COUNT = 3;
    rexxtest::package_dialog_choice = 0;
    rexx_run("pkg.cmd");
    EXPECT_EQ(saved("chosen"), "0");
    EXPECT_EQ(rexxtest::package_dialogs, 1);
    ASSERT_EQ(rexxtest::messages.size(), 1u);
    EXPECT_EQ(rexxtest::messages[0], "No packages selected for installation!");

    // With something chosen, the same script now returns 1 as it did without the dialog.
    rexxtest::package_dialog_choice = 1;
    rexx_run("pkg.cmd");
    EXPECT_EQ(saved("chosen"), "1");
    INSTALLER_PACKAGE_COUNT = 2;
}

TEST_F(RexxTest, StartKeepsTheFinishingScriptAndStartsTheRun) {
    // The count runs on for the whole process, so only the difference from this value is
    // meaningful.
    int before = rexxtest::install_threads;
    script("start.cmd", "call inst_start 'done.cmd'\n");
    rexx_run("start.cmd");
    EXPECT_STREQ(finishedscript, "done.cmd");
    // The installation starts on a thread of its own, after rexx_run may have returned; the loop
    // waits at most 500 * 10 ms, which is 5 seconds.
    for (int i = 0; i < 500 && rexxtest::install_threads == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(rexxtest::install_threads, before + 1);

    // A name that does not fit the 100-byte field is refused.
    script("start.cmd", "call inst_start '" + std::string(100, 'n') + "'\n");
    // 100 characters and the terminating zero need 101 bytes, so the call is refused with error
    // 40, like a wrong argument count.
    EXPECT_EXIT(rexx_run("start.cmd"), ::testing::ExitedWithCode(255), "0x28 \\(40\\)");
}

TEST_F(RexxTest, ScriptsStartedFromAScriptRunInOrderAfterIt) {
    fs::path log = dir / "order.txt";
    save("log", log.string());
    // Each script notes its start and end around some work, so that an
    // overlap or a change of order shows in the log.
    auto body = [](const std::string& id, const std::string& more) {
        // The text in more sits between the start line and the busy loop, so script a asks for the
        // others while it still has work to do. The last lineout, without text, closes the log so
        // that the next script can append to it.
        return "log = inst_findvar('log')\n"
               "call lineout log, '" + id + " start'\n" + more +
               "do i = 1 to 20000; x = i * i; end\n"
               "call lineout log, '" + id + " end'\n"
               "call lineout log\n";
    };
    script("a.cmd", body("a", "call inst_script 'b.cmd'\ncall inst_script 'c.cmd'\ncall inst_script 'd.cmd'\n"));
    script("b.cmd", body("b", ""));
    script("c.cmd", body("c", ""));
    script("d.cmd", body("d", ""));
    // Returns when a is done; b, c and d may still be waiting or running on their own threads.
    rexx_run("a.cmd");

    const std::string expected = "a start\na end\nb start\nb end\nc start\nc end\nd start\nd end\n";
    std::string seen;
    // Polls for up to 1000 * 10 ms, 10 seconds, and stops once the log has its full length; the
    // comparison after it decides whether the order was right.
    for (int i = 0; i < 1000 && seen.size() < expected.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = read_file(log);
    }
    EXPECT_EQ(seen, expected);
    // The last script has released the lock before the test ends.
    gk_mutex_lock(rexx_mtx);
    gk_mutex_unlock(rexx_mtx);
}

TEST_F(RexxTest, ExitInAnyCaseEndsTheInstaller) {
    // No script of this name is put into the package, so the name itself must trigger the exit.
    for (const char* name : {"exit", "EXIT", "Exit"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(rexx_run(name), ::testing::ExitedWithCode(0), "");
    }
    script("quit.cmd", "call inst_exit\nsay 'not reached'\nexit 3\n");
    // Status 0 rather than 3 shows that inst_exit ended the process before the script reached its
    // own exit.
    EXPECT_EXIT(rexx_run("quit.cmd"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
