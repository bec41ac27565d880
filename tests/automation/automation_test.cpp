// The scripted user: its lines, and a dialog driven end to end in a process
// of its own, headless, through the same input path a person uses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "automation.h"
#include "display.h"

namespace fs = std::filesystem;
using automation::Cmd;
using automation::Key;

namespace {

TEST(AutomationParse, AcceptsEveryKindOfLine) {
    // text is the argument after unquoting. Script lines have escapes of their own beneath those
    // of C++: the type case reads "C:\\APPS \"x\"" in a script and yields C:\APPS "x". The last
    // case ends in a carriage return, as a script with CRLF line ends would.
    struct Case {
        const char* line;
        Cmd cmd;
        const char* text;
        long number;
    } cases[] = {
        {"wait \"Setup\"", Cmd::Wait, "Setup", 0},
        {"  click   \"~OK\"  ", Cmd::Click, "~OK", 0},
        {"dblclick \"Folder\"", Cmd::DblClick, "Folder", 0},
        {"select \"Minimal\"", Cmd::Select, "Minimal", 0},
        {"type \"C:\\\\APPS \\\"x\\\"\"", Cmd::Type, "C:\\APPS \"x\"", 0},
        {"type \"\"", Cmd::Type, "", 0},
        {"check \"Remember\"", Cmd::Check, "Remember", 0},
        {"close \"Setup\"", Cmd::Close, "Setup", 0},
        {"expect \"Done\"", Cmd::Expect, "Done", 0},
        {"screenshot page1.png", Cmd::Screenshot, "page1.png", 0},
        {"screenshot \"a b.png\"", Cmd::Screenshot, "a b.png", 0},
        {"screenshot", Cmd::Screenshot, "", 0},
        {"sleep 250", Cmd::Sleep, "", 250},
        {"timeout 3", Cmd::Timeout, "", 3},
        {"dump", Cmd::Dump, "", 0},
        {"# a comment", Cmd::None, "", 0},
        {"   ", Cmd::None, "", 0},
        {"wait \"Setup\"\r", Cmd::Wait, "Setup", 0},
    };
    for (auto& c : cases) {
        // A new Line for each case, so text and number must hold their defaults, empty and 0,
        // where a command does not use them.
        automation::Line l;
        std::string err;
        ASSERT_TRUE(automation::parse_line(c.line, l, &err)) << c.line << ": " << err;
        EXPECT_EQ(l.cmd, c.cmd) << c.line;
        EXPECT_EQ(l.text, c.text) << c.line;
        EXPECT_EQ(l.number, c.number) << c.line;
    }
    struct KeyCase {
        const char* line;
        Key key;
    } keys[] = {{"key Tab", Key::Tab},     {"key Enter", Key::Enter}, {"key Escape", Key::Escape},
                {"key Space", Key::Space}, {"key Up", Key::Up},       {"key Down", Key::Down},
                {"key Left", Key::Left},   {"key Right", Key::Right}, {"key Shift+Tab", Key::ShiftTab}};
    for (auto& k : keys) {
        automation::Line l;
        // Passing nullptr here also covers callers that do not want the message.
        ASSERT_TRUE(automation::parse_line(k.line, l, nullptr)) << k.line;
        EXPECT_EQ(l.cmd, Cmd::Key);
        EXPECT_EQ(l.key, k.key) << k.line;
    }
}

TEST(AutomationParse, RefusesMalformedLinesSayingWhy) {
    // why is a part of the expected message, not all of it. The two "too large" cases differ: the
    // sleep value does not fit in 64 bits, while 100000 fits easily and is refused as a timeout.
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"clik \"OK\"", "unknown command \"clik\""},
        {"click OK", "double quotes"},
        {"click \"OK", "no closing double quote"},
        {"click \"\"", "not empty"},
        {"click \"OK\" now", "unexpected \"now\""},
        {"key Home", "unknown key \"Home\""},
        {"key", "unknown key"},
        {"sleep", "needs a number"},
        {"sleep -5", "needs a number"},
        {"sleep 99999999999999999999", "too large"},
        {"timeout 100000", "too large"},
        {"dump now", "unexpected"},
    };
    for (auto& c : cases) {
        automation::Line l;
        std::string err;
        EXPECT_FALSE(automation::parse_line(c.line, l, &err)) << c.line;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.line << " -> " << err;
    }
    std::vector<automation::Line> lines;
    std::string err;
    EXPECT_FALSE(automation::parse_script("wait \"A\"\n\nclick A\n", lines, &err));
    EXPECT_EQ(err.rfind("line 3: ", 0), 0u) << err;
    ASSERT_TRUE(automation::parse_script("# start\nwait \"A\"\r\n\ndump", lines, &err)) << err;
    // Comments and blank lines yield no Line but still count, which puts wait at 2 and dump at 4.
    // The vector was also passed to the failed parse above, so a size of 2 requires that nothing
    // from that call remains.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].lineno, 2);
    EXPECT_EQ(lines[1].lineno, 4);
}

// ---- The probe dialog in a process of its own ------------------------------

struct Outcome {
    // Stays -1 when the probe did not exit by itself, for example after a signal.
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// comparison in the test.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A screenshot matches its reference image but for a few pels: font
// rendering may differ slightly between library versions.
void expect_like_reference(const fs::path& shot_file, const char* reference) {
    display::Image shot, ref;
    std::string err;
    ASSERT_TRUE(display::load_png(shot_file.string(), shot, &err)) << err;
    ASSERT_TRUE(display::load_png(std::string(VELTRA_SOURCE_DIR "/tests/automation/") + reference, ref, &err)) << err;
    // The loop indexes ref with positions from shot, so the sizes must agree first. A failed
    // ASSERT leaves only this function; the calling test carries on.
    ASSERT_EQ(shot.width, ref.width);
    ASSERT_EQ(shot.height, ref.height);
    size_t differ = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i) differ += shot.pixels[i] != ref.pixels[i];
    // Fewer than one pixel in 200 may differ, and any difference in value counts in full. An image
    // of 307200 pixels may have up to 1535 such pixels.
    EXPECT_LT(differ, shot.pixels.size() / 200) << differ << " pels differ from " << reference;
}

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time apart. A folder left by an
        // earlier process with the same id is removed first.
        dir_ = fs::temp_directory_path() /
               ("automation-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "root");
        fs::create_directories(dir_ / "shots");
    }
    void TearDown() override {
        // After a failure the folder stays, with the script, both outputs and the screenshots to
        // look at.
        if (!HasFailure()) fs::remove_all(dir_);
    }

    Outcome run(const std::string& script, const char* mode = "dialog", bool shots = false) {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the probe starts.
        std::ofstream(dir_ / "script.txt") << script;
        std::string cmd = "env OS2EMU_DISPLAY=headless OS2EMU_ROOT='" + (dir_ / "root").string() + "' OS2EMU_AUTOMATE='" +
                          (dir_ / "script.txt").string() + "' ";
        if (shots) cmd += "OS2EMU_SCREENSHOTS='" + (dir_ / "shots").string() + "' ";
        // mode is not quoted, so it can carry arguments for the probe; a caller has to quote those
        // itself. The paths are in single quotes and must not contain one.
        cmd += "'" VELTRA_PROBE "' " + std::string(mode) + " >'" + (dir_ / "out").string() + "' 2>'" +
               (dir_ / "err").string() + "'";
        Outcome r;
        int st = std::system(cmd.c_str());
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = slurp(dir_ / "out");
        r.err = slurp(dir_ / "err");
        return r;
    }

    fs::path dir_;
};

TEST_F(ProbeTest, FillsInTheDialogAndDumpsItsTree) {
    Outcome r = run(
        "wait \"Probe Setup\"\n"
        "type \"Ada L\"\n"
        "check \"remember\"\n"
        "select \"Minimal\"\n"
        "dump\n"
        "click \"OK\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The dump is requested before OK is clicked, so the tree comes first in the output and the
    // line with the dialog's values follows it.
    std::string want = slurp(VELTRA_SOURCE_DIR "/tests/automation/probe_dump.txt");
    want += "name=Ada L remember=1 choice=Minimal\n";
    EXPECT_EQ(r.out, want);
}

// The two clicks tick the box and untick it again, leaving it with the focus. It is thus off when
// Space arrives, and remember=1 shows that the key got there; a lost key would leave 0.
TEST_F(ProbeTest, KeysMoveAndPress) {
    // Space ticks the box that has the focus after Tab; Enter presses the default button.
    Outcome r = run(
        "wait \"Probe\"\n"
        "type \"x\"\n"
        "click \"Remember me\"\n"
        "click \"Remember me\"\n"
        "key Space\n"
        "click \"OK\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name=x remember=1 choice=none\n");
}

// The single click lands on the same spot just before the double one. Of three presses in a row,
// the first and second could be paired as well as the second and third, so the test asks for
// exactly one "double click" line.
TEST_F(ProbeTest, DoubleClickReachesTheWindowAsOne) {
    // The label lets the clicks through to the dialog behind it.
    Outcome r = run(
        "wait \"Probe\"\n"
        "click \"Name:\"\n"
        "dblclick \"Name:\"\n"
        "click \"OK\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "double click\nname= remember=0 choice=none\n") << "one double click, not two";
}

// The title is given in lower case, as matching ignores case. The output has no line of values,
// which sets closing apart from pressing OK.
TEST_F(ProbeTest, CloseUsesTheCloseButton) {
    Outcome r = run("close \"probe setup\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "closed\n");
}

// The first OK ends up in the dialog and brings up the box; the click after that has to reach the
// box. The line of values shows that the dialog took the first click, the answer which button of
// the box took the second.
TEST_F(ProbeTest, MessageBoxIsSearchedBeforeTheDialogBehindIt) {
    // Both windows have "OK" and "Cancel": the active box's buttons are the ones meant.
    struct Case {
        const char* button;
        const char* answer;
    } cases[] = {{"OK", "answer=ok\n"}, {"cancel", "answer=cancel\n"}};
    for (auto& c : cases) {
        Outcome r = run(std::string("click \"OK\"\n"
                                    "wait \"Confirm\"\n"
                                    "expect \"Install Probe now?\"\n"
                                    "click \"") +
                            c.button + "\"\n",
                        "msgbox");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string("name= remember=0 choice=none\n") + c.answer) << c.button;
    }
}

TEST_F(ProbeTest, SelectChoosesInComboBoxesTreesAndDetailViews) {
    // The combo box drops down and closes again; a tree record inside
    // collapsed parents is reached through their expand markers; one out of
    // sight is scrolled to; a detail view's record is found by its column text.
    struct Case {
        const char* lines;
        const char* want;
    } cases[] = {
        {"select \"Gamma\"\nselect \"Leaf\"\nselect \"README.TXT\"\n",
         "combo=Gamma list=hidden tree=Leaf details=README.TXT\n"},
        {"select \"beta\"\nselect \"Far Below\"\nselect \"startup\"\n",
         "combo=Beta list=hidden tree=Far Below details=STARTUP.CMD\n"},
    };
    for (auto& c : cases) {
        Outcome r = run(std::string("wait \"Probe Lists\"\n") + c.lines + "click \"OK\"\n", "lists");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string("name= remember=0 choice=none\n") + c.want) << c.lines;
    }
}

TEST_F(ProbeTest, FileDialogChoosesByListsAndByName) {
    // The folder C under the emulated root is drive C:, so the probe sees these files in C:\APPS.
    fs::create_directories(dir_ / "root/C/APPS/SUB");
    for (const char* f : {"readme.txt", "notes.txt", "setup.exe"}) std::ofstream(dir_ / "root/C/APPS" / f) << f;
    // All cases start in C:\APPS with the filter *.txt. SUB\new.dat does not exist, so a typed
    // name is accepted without a file behind it. The third case goes up to the root and back into
    // APPS through the list before it picks a file.
    struct Case {
        const char* lines;
        const char* want;
    } cases[] = {
        {"screenshot dialog.png\nselect \"notes.txt\"\nclick \"Open\"\n", "result=ok file=C:\\APPS\\notes.txt"},
        // The name field starts with the filter selected: typing replaces it.
        {"type \"SUB\\\\new.dat\"\nkey Enter\n", "result=ok file=C:\\APPS\\SUB\\new.dat"},
        {"select \"..\"\nkey Enter\nselect \"APPS\"\nkey Enter\nselect \"readme.txt\"\nclick \"Open\"\n",
         "result=ok file=C:\\APPS\\readme.txt"},
        // A name with wildcards is the new filter.
        {"type \"*.exe\"\nkey Enter\nselect \"setup.exe\"\nclick \"Open\"\n", "result=ok file=C:\\APPS\\setup.exe"},
        {"click \"Cancel\"\n", "result=cancel file="},
        {"key Escape\n", "result=cancel file="},
    };
    for (auto& c : cases) {
        // The single quotes inside mode keep the shell from expanding the star and from dropping
        // the backslashes.
        Outcome r = run(std::string("wait \"Probe Open\"\n") + c.lines, "filedlg 'C:\\APPS\\*.txt'", true);
        ASSERT_EQ(r.status, 0) << c.lines << r.err;
        EXPECT_EQ(r.out, std::string("shown=yes ") + c.want + "\n") << c.lines;
    }
    // Only the first case asks for dialog.png, taken before it selects a file, so the reference
    // shows the dialog as it opens.
    expect_like_reference(dir_ / "shots" / "dialog.png", "probe_filedlg.png");
    // Files outside the filter are not offered.
    Outcome r = run("wait \"Probe Open\"\ntimeout 1\nselect \"setup.exe\"\n", "filedlg 'C:\\APPS\\*.txt'");
    // Here the failure is the wanted result: setup.exe exists, but no list item for it turns up
    // within the one second set by timeout.
    EXPECT_EQ(r.status, automation::kFailureStatus);
}

TEST_F(ProbeTest, UnmetLineEndsWithStatus97AndTheTree) {
    struct Case {
        const char* script;
        const char* waited;
    } cases[] = {
        {"timeout 1\nclick \"Nothing\"\n", "line 2: click \"Nothing\"\nwaited for an enabled window showing \"Nothing\" (1 s)"},
        {"timeout 1\nwait \"Other Window\"\n", "waited for a window titled \"Other Window\""},
        {"timeout 1\nselect \"Typical\"\n", "waited for a list item \"Typical\""},
    };
    for (auto& c : cases) {
        Outcome r = run(c.script);
        EXPECT_EQ(r.status, automation::kFailureStatus) << c.script;
        EXPECT_NE(r.err.find(c.waited), std::string::npos) << r.err;
        // Whatever was missing, the window tree has to follow in the error output, here recognised
        // by the dialog's own line with its position, size and title.
        EXPECT_NE(r.err.find(" #1 0 100 200 360 250 visible enabled \"Probe Setup\""), std::string::npos) << r.err;
    }
    Outcome bad = run("wait Probe\n");
    // A script that does not parse ends with the same status as an unmet line; the message tells
    // the two apart.
    EXPECT_EQ(bad.status, automation::kFailureStatus);
    EXPECT_NE(bad.err.find("line 1: expected a text in double quotes"), std::string::npos) << bad.err;
}

TEST_F(ProbeTest, ScreenshotsOfShownWindowsAndOnRequest) {
    Outcome r = run(
        "wait \"Probe Setup\"\n"
        "screenshot dialog.png\n"
        "click \"OK\"\n"
        "wait \"Confirm\"\n"
        "screenshot\n"
        "click \"Cancel\"\n",
        "msgbox", true);
    ASSERT_EQ(r.status, 0) << r.err;
    // Shots without a name are numbered in one sequence, whether taken by the watcher or
    // requested. The unnamed request comes after the two windows have appeared, so it is 0003 and
    // shows the box.
    EXPECT_EQ(r.out, "name= remember=0 choice=none\nanswer=cancel\n");
    // The watcher's shots of the dialog and the box, and the two asked for.
    for (const char* f : {"dialog.png", "0001.png", "0002.png", "0003.png"})
        EXPECT_TRUE(fs::exists(dir_ / "shots" / f)) << f;
    expect_like_reference(dir_ / "shots" / "dialog.png", "probe_dialog.png");
    // The question's sign stands left of its text.
    expect_like_reference(dir_ / "shots" / "0003.png", "probe_msgbox.png");
    display::Image box;
    ASSERT_TRUE(display::load_png((dir_ / "shots" / "0003.png").string(), box));
    // The comparison above lets a share of the pixels differ, so the sign gets a check of its own.
    // The area holds 60 by 50 = 3000 pixels, of which more than 400 must be green.
    int green = 0;
    for (int y = 350; y < 400; ++y)
        for (int x = 400; x < 460; ++x) {
            uint32_t p = box.at(x, y);
            int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Green has to exceed blue by more than 16 and red by more than 64. 0x008000 counts,
            // with 128 against 0 and 0, while white and greys fail because their parts are equal,
            // and so does 0x008080, where blue equals green.
            green += g > b + 0x10 && g > r + 0x40;
        }
    EXPECT_GT(green, 400) << "the question sign";
}

// Waits for both windows before the screenshot, so that neither can be absent from the picture.
// Cancel then ends the probe, and its status is checked before the image.
TEST_F(ProbeTest, EveryKindOfControlLooksAsItsReference) {
    Outcome r = run(
        "wait \"Probe Controls\"\n"
        "wait \"Probe Setup\"\n"
        "screenshot controls.png\n"
        "click \"Cancel\"\n",
        "controls", true);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_like_reference(dir_ / "shots" / "controls.png", "probe_controls.png");
}

}  // namespace
