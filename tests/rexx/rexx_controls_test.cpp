// Scripts that use the toolkit's controls: editors filled from the package
// and from disk, check boxes, list boxes, the progress bar, the directory
// chooser's drive list and buttons that start scripts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "automation.h"
#include "crlf.h"
#include "gk.h"
#include "gui_toolkit.h"
#include "gpi_window.h"
#include "host.h"
#include "os2emu.h"
#include "pminput.h"
#include "rexx.h"
#include "rexx_args.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

using namespace install;
namespace fs = std::filesystem;

namespace {

using Toolkit = rexxtest::GuiToolkit;

// Registration runs during static initialisation, so the toolkit is up before the first test;
// Google Test owns the object and deletes it. The directory chooser test depends on exactly these
// two drive letters.
const auto* toolkit = ::testing::AddGlobalTestEnvironment(new Toolkit({"C", "E"}));

// Tests hand a script to run(), which returns after the script has written the marker file.
// Results come back through the saved variables: the script stores texts and window handles with
// inst_savevar, and saved() or saved_handle() reads them on the test's side.
class RexxControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rexxtest::reset();
        marker = Toolkit::dir / "done";
    }
    // The variable list is global and would carry over into the next test. Removing the head by
    // its own name moves root on, so the loop ends with an empty list.
    void TearDown() override {
        while (root) remove_rexxvar(root->varname);
    }

    static void script(const std::string& name, const std::string& text) {
        rexxtest::package[name] = rexxtest::to_crlf(text);
    }

    // Serves the GUI thread's windows until `marker` appears (the script's
    // last line writes it), then waits until the run has let go of the lock.
    void serve_until_done() {
        // The limit of ten seconds turns a script that stops before its last line into a failed
        // test instead of an endless wait.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(marker) && std::chrono::steady_clock::now() < until) gk_main_sleep(5);
        ASSERT_TRUE(fs::exists(marker)) << "the script did not end";
        // The marker appears while the script is still finishing. Without this wait the test could
        // go on to read variables or start another script while the earlier run still holds the
        // lock.
        gk_mutex_lock(rexx_mtx);
        gk_mutex_unlock(rexx_mtx);
    }
    // The second lineout has no text, which closes the file in REXX, so the marker is complete and
    // not left open. A script that leaves early through exit would never reach these lines.
    std::string end_marker() const {
        return "call lineout '" + marker.string() + "', 'done'\ncall lineout '" + marker.string() + "'\n";
    }
    // Runs `text` as a script on a thread of its own, as a button would.
    void run(const std::string& text) {
        // A marker left by an earlier run in the same test would end the wait at once, so it goes
        // before the script starts.
        fs::remove(marker);
        script("page.cmd", text + end_marker());
        ASSERT_NE(rexx_start("page.cmd"), -1);
        serve_until_done();
    }

    static std::string saved(const char* name) {
        _rexx_var* v = find_rexxvar(name);
        return v ? std::string(v->rxstring.strptr, v->rxstring.strlength) : "<none>";
    }
    static HWND saved_handle(const char* name) { return rexx_handle(saved(name).c_str()); }

    // A click of the left button in the middle of `w`, through the input path.
    static void click(HWND w) {
        // The middle is worked out in the window's own coordinates and then mapped to the desktop,
        // which is what the input path takes. For a control of 100 by 24 the point is 50, 12
        // before mapping.
        SWP swp;
        WinQueryWindowPos(w, &swp);
        POINTL p{swp.cx / 2, swp.cy / 2};
        WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
        // The move comes first so that the pointer is already over the window when the button goes
        // down.
        for (ULONG msg : {WM_MOUSEMOVE, WM_BUTTON1DOWN, WM_BUTTON1UP}) pm_input_mouse(p.x, p.y, msg);
        while (pm_input_pending()) gk_main_sleep(5);
        // An empty input queue only shows that the events were taken, so the loop runs a little
        // longer to let the control act on them.
        gk_main_sleep(20);
    }
    // The length returned counts the closing null, hence n - 1. A result of 0 means that the
    // window itself has no font set, as QPF_NOINHERIT keeps out what its owner has, and gives an
    // empty text.
    static std::string font_of(HWND w) {
        char font[64] = "";
        ULONG id = 0;
        ULONG n = WinQueryPresParam(w, PP_FONTNAMESIZE, 0, &id, sizeof font - 1, font, QPF_NOINHERIT);
        return std::string(font, n ? n - 1 : 0);
    }
    // The start value 0x7777 stays in place when the parameter is not set, so a missing colour
    // cannot pass for one of the expected indexes.
    static LONG pres(HWND w, ULONG id) {
        LONG v = 0x7777;
        ULONG got;
        WinQueryPresParam(w, id, 0, &got, sizeof v, &v, QPF_NOINHERIT);
        return v;
    }
    // The style the control was made with; the class adds its own bits.
    static ULONG style_of(HWND w) { return WinQueryWindowULong(w, QWL_STYLE) & ~(ULONG)WS_PARENTCLIP; }
    // Predefined Presentation Manager classes answer with a number sign and their class number:
    // "#3" is a button, "#5" a static control, "#6" an entry field and "#32" a spin button.
    static std::string class_of(HWND w) {
        char cls[32] = "";
        WinQueryClassName(w, sizeof cls, cls);
        return cls;
    }

    fs::path marker;
};

TEST_F(RexxControlsTest, EditorsShowPackageFilesAndAtMostTheFirst32383BytesOfDiskFiles) {
    // The two files sit on either side of the limit: one fills it exactly and the other is a
    // single byte longer, so both must show 32383 characters.
    std::string exact(32383, 'e'), longer(32384, 'l');
    std::ofstream(Toolkit::dir / "drives" / "C" / "exact.log", std::ios::binary) << exact;
    std::ofstream(Toolkit::dir / "drives" / "C" / "longer.log", std::ios::binary) << longer;
    // The script asks for README.TXT while the package holds the name in lower case, so this also
    // covers the lookup without regard to case.
    rexxtest::package["readme.txt"] = "Read me first.";
    run("w = gk_window_new(HWND_DESKTOP, 'Editors', GK_FCF_TITLEBAR)\n"
        "m1 = gk_mle_new(1)\nm2 = gk_mle_new(2)\nm3 = gk_mle_new(3)\nm4 = gk_mle_new(4)\n"
        "do i = 1 to 4; call gk_box_pack_start w, value('m'i), 50, 50, 0, 0, 0; end\n"
        "call inst_savevar 'w', w\n"
        "call inst_mlelog 'C:\\exact.log', m1\n"
        "call inst_mlelog 'C:\\longer.log', m2\n"
        "call inst_mleview 'README.TXT', m3\n"
        "call inst_mleview 'missing.txt', m4\n"
        "call inst_mlelog 'C:\\missing.log', m4\n"
        "call inst_savevar 'm1', m1\ncall inst_savevar 'm2', m2\ncall inst_savevar 'm3', m3\n"
        "call inst_savevar 'm4', m4\n");
    EXPECT_EQ(WinQueryWindowTextLength(saved_handle("m1")), 32383);
    EXPECT_EQ(WinQueryWindowTextLength(saved_handle("m2")), 32383);
    char text[64] = "";
    WinQueryWindowText(saved_handle("m3"), sizeof text, text);
    EXPECT_STREQ(text, "Read me first.");
    // Editor m4 was given a name missing from the package and then one missing from the disk;
    // neither may leave any text in it.
    EXPECT_EQ(WinQueryWindowTextLength(saved_handle("m4")), 0);
    gk_window_destroy(saved_handle("w"));
}

TEST_F(RexxControlsTest, CheckBoxesListBoxesAndTheProgressBar) {
    // A blank between two function calls joins their results with one space in REXX, so each saved
    // text holds the answers of both query functions, which must agree.
    run("c = gk_checkbox_new('Install samples', 10)\n"
        "call inst_savevar 'unchecked', gk_checkbox_query(c) inst_querycheck(c)\n"
        "call gk_checkbox_set c, 1\n"
        "call inst_savevar 'checked', gk_checkbox_query(c) inst_querycheck(c)\n"
        "l = gk_listbox_new(11, 0)\n"
        "call gk_listbox_append l, 'first'\n"
        "call gk_listbox_append l, 'second'\n"
        "call inst_savevar 'none', gk_listbox_selected(l)\n"
        "call gk_listbox_select l, 1, 1\n"
        "call inst_savevar 'one', gk_listbox_selected(l)\n"
        "p = gk_percent_new(12)\n"
        "w = gk_window_new(HWND_DESKTOP, 'Controls', GK_FCF_TITLEBAR)\n"
        "call gk_box_pack_start w, c, 50, 20, 0, 0, 0\n"
        "call gk_box_pack_start w, l, 50, 50, 0, 0, 0\n"
        "call gk_box_pack_start w, p, 50, 20, 0, 0, 0\n"
        "call inst_savevar 'w', w\ncall inst_savevar 'p', p\n");
    EXPECT_EQ(saved("unchecked"), "0 0");
    EXPECT_EQ(saved("checked"), "1 1");
    // Without a selection the answer is -1, and lines count from 0, so the "1" below is the second
    // line.
    EXPECT_EQ(saved("none"), "-1");
    EXPECT_EQ(saved("one"), "1");
    HWND bar = saved_handle("p");
    ASSERT_NE(bar, 0u);
    // Comparing with the whole mask demands both bits; a plain test for nonzero would pass with
    // one of them.
    EXPECT_EQ(WinQueryWindowULong(bar, QWL_STYLE) & 0x180u, 0x180u) << "read-only ribbon strip";
    EXPECT_FALSE(WinIsWindowEnabled(bar)) << "the user cannot drag it";
    gk_window_destroy(saved_handle("w"));
}

TEST_F(RexxControlsTest, SpinButtonRadioGroupAndUnreadableField) {
    // The expression value('r'i) reads the variable whose name is built from r and the counter, so
    // the loops handle r1 to r3. The window gets a size and is shown because the clicks further
    // down need controls with real positions.
    run("s = gk_spinbutton_new('5', 40)\n"
        "r1 = gk_radiobutton_new('Typical', 41)\nr2 = gk_radiobutton_new('Custom', 42)\n"
        "r3 = gk_radiobutton_new('Minimal', 43)\n"
        "p = gk_entryfield_password_new('secret', 44)\n"
        "w = gk_window_new(HWND_DESKTOP, 'Choices', GK_FCF_TITLEBAR)\n"
        "b = gk_box_new(BOXVERT, 0)\ncall gk_box_pack_start w, b, 0, 0, 1, 1, 0\n"
        "call gk_box_pack_start b, s, 100, 24, 0, 0, 2\n"
        "do i = 1 to 3; call gk_box_pack_start b, value('r'i), 100, 24, 0, 0, 2; end\n"
        "call gk_box_pack_start b, p, 100, 24, 0, 0, 2\n"
        "call gk_window_set_pos_size w, 50, 50, 300, 250\ncall gk_window_show w\n"
        "call inst_savevar 'texts', inst_querytext(s)'/'inst_querytext(p)\n"
        "call inst_savevar 'w', w\ncall inst_savevar 's', s\ncall inst_savevar 'p', p\n"
        "do i = 1 to 3; call inst_savevar 'r'i, value('r'i); end\n");
    EXPECT_EQ(saved("texts"), "5/secret") << "the program still reads what the user cannot";
    HWND spin = saved_handle("s"), pw = saved_handle("p");
    HWND radio[3] = {saved_handle("r1"), saved_handle("r2"), saved_handle("r3")};
    ASSERT_NE(spin, 0u);
    EXPECT_EQ(class_of(spin), "#32");
    EXPECT_EQ(style_of(spin), 0x80000010u);
    EXPECT_EQ(WinQueryWindowUShort(spin, QWS_ID), 40);
    EXPECT_EQ(font_of(spin), "9.WarpSans");
    // The number is typed into an entry field that is the top child of the spin button, and the
    // colours are set on that child.
    HWND field = WinQueryWindow(spin, QW_TOP);
    ASSERT_NE(field, 0u);
    EXPECT_EQ(class_of(field), "#6");
    EXPECT_EQ(pres(field, PP_FOREGROUNDCOLORINDEX), -1) << "black on white in its field";
    EXPECT_EQ(pres(field, PP_BACKGROUNDCOLORINDEX), -2);
    // Limits set later keep the number it was made with.
    gk_spinbutton_set_limits(spin, 10, 1);
    // The control writes its limits through these two pointers while the message is being sent, so
    // both variables hold the answer when the call returns.
    LONG upper = 0, lower = 0;
    WinSendMsg(spin, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
    EXPECT_EQ(upper, 10);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(gk_spinbutton_query(spin), 5);
    WinSendMsg(spin, SPBM_SPINUP, MPFROMLONG(1), 0);
    EXPECT_EQ(gk_spinbutton_query(spin), 6);
    gk_spinbutton_set_limits(spin, 3, 1);
    EXPECT_EQ(gk_spinbutton_query(spin), 3) << "a value above the new upper limit comes down to it";

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(class_of(radio[i]), "#3");
        EXPECT_EQ(style_of(radio[i]), 0x80000004u);
        EXPECT_EQ(font_of(radio[i]), "9.WarpSans");
        EXPECT_EQ(pres(radio[i], PP_BACKGROUNDCOLORINDEX), CLR_PALEGRAY);
    }
    EXPECT_EQ(class_of(pw), "#6");
    EXPECT_EQ(style_of(pw), 0x8002008Cu) << "tab stop, margin, auto-scroll, unreadable";
    EXPECT_EQ(font_of(pw), "9.WarpSans");
    // The dump must mask the field as the screen does: the six letters of the password appear as
    // six asterisks.
    std::string tree = automation::dump_tree();
    EXPECT_EQ(tree.find("secret"), std::string::npos) << "the scripted user's dump shows what the screen shows";
    EXPECT_NE(tree.find("\"******\""), std::string::npos) << tree;

    // Choosing one radio button of the group clears the others.
    script("query.cmd", "call inst_savevar 'checks', inst_querycheck(inst_findvar('r1')) "
                        "gk_checkbox_query(inst_findvar('r2')) inst_querycheck(inst_findvar('r3'))\n" + end_marker());
    // The script finds the radio buttons through the saved handles, which outlast the run that
    // made them. EXPECT_NE is used because an ASSERT cannot leave a lambda that returns a value.
    auto checks = [&] {
        fs::remove(marker);
        EXPECT_NE(rexx_start("query.cmd"), -1);
        serve_until_done();
        return saved("checks");
    };
    EXPECT_EQ(checks(), "0 0 0");
    // Clicking the second, then the first, then the third button shows the second and the first
    // each being set and later cleared by another one.
    click(radio[1]);
    EXPECT_EQ(checks(), "0 1 0");
    click(radio[0]);
    EXPECT_EQ(checks(), "1 0 0");
    click(radio[2]);
    EXPECT_EQ(checks(), "0 0 1");
    gk_window_destroy(saved_handle("w"));
}

TEST_F(RexxControlsTest, BitmapsIconsAndFontsFromScripts) {
    // Width and height differ so that a mix-up of the two would show in the size checks below. The
    // resource has to be registered before the script runs, as the script asks for it by its
    // number 100.
    display::Image picture(12, 7, 0x336699);
    gpi_add_bitmap_resource(NULLHANDLE, 100, picture);
    run("w = gk_window_new(HWND_DESKTOP, 'Welcome', GK_FCF_TITLEBAR)\n"
        "bm = gk_bitmap_new(50)\nt = gk_text_new('Hello', 51)\n"
        "call gk_box_pack_start w, bm, 12, 7, 0, 0, 0\ncall gk_box_pack_start w, t, 80, 20, 0, 0, 0\n"
        "call gk_window_set_bitmap bm, 100\n"
        "call gk_window_set_icon w, 3810\n"
        "call inst_savevar 'fonts', gk_window_set_font(t, '12.Helv') gk_window_set_font(w, '8.Tms Rmn')\n"
        "call inst_savevar 'w', w\ncall inst_savevar 'bm', bm\ncall inst_savevar 't', t\n");
    HWND w = saved_handle("w"), bm = saved_handle("bm"), t = saved_handle("t");
    ASSERT_NE(bm, 0u);
    EXPECT_EQ(class_of(bm), "#5");
    EXPECT_EQ(WinQueryWindowUShort(bm, QWS_ID), 50);
    EXPECT_EQ(WinQueryWindowTextLength(bm), 0);
    EXPECT_EQ(font_of(bm), "") << "bitmaps get no font";
    // The mask keeps the low seven bits, where the kind of static control is held, and drops the
    // style bits above them.
    EXPECT_EQ(WinQueryWindowULong(bm, QWL_STYLE) & 0x7Fu, (ULONG)SS_BITMAP);
    auto hbm = (HBITMAP)LONGFROMMR(WinSendMsg(bm, SM_QUERYHANDLE, 0, 0));
    ASSERT_NE(hbm, 0u) << "the bitmap of resource 100 is set on the window";
    // The structure tells the call its own size through cbFix, so this field is filled in before
    // the query.
    BITMAPINFOHEADER info{};
    info.cbFix = sizeof info;
    ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &info));
    EXPECT_EQ(info.cx, 12);
    EXPECT_EQ(info.cy, 7);

    auto icon = (HPOINTER)LONGFROMMR(WinSendMsg(w, WM_QUERYICON, 0, 0));
    EXPECT_NE(icon, 0u) << "the frame keeps the icon it was given";
    EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, icon)) << "a pointer loaded from the resources";
    // The pointer belongs to the whole desktop, so the arrow is put back for whatever runs next.
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));

    EXPECT_EQ(saved("fonts"), "1 1");
    EXPECT_EQ(font_of(t), "12.Helv");
    EXPECT_EQ(font_of(w), "8.Tms Rmn");
    gk_window_destroy(w);
}

TEST_F(RexxControlsTest, DirectoryChooserListsDrivesAndProposesTheSuffix) {
    // The start folder and the suffix are globals that must be set before the script fills the
    // chooser. With the root of E: and DEMO, the proposed path is the two joined.
    std::strcpy(browsedir, "E:\\");
    instsuffix = "DEMO";
    run("dirs = gk_container_new(20)\nentry = gk_entryfield_new('', 21)\ndrives = gk_combobox_new('', 22)\n"
        "call inst_setdircontainer dirs, entry, drives\n"
        "call inst_savevar 'entry', inst_querytext(entry)\n"
        "call inst_savevar 'line', gk_listbox_selected(drives)\n"
        "call inst_savevar 'drives', drives\n"
        "w = gk_window_new(HWND_DESKTOP, 'Directory', GK_FCF_TITLEBAR)\n"
        "call gk_box_pack_start w, dirs, 50, 50, 0, 0, 0\n"
        "call gk_box_pack_start w, entry, 50, 20, 0, 0, 0\n"
        "call gk_box_pack_start w, drives, 50, 20, 0, 0, 0\n"
        "call inst_savevar 'w', w\n");
    EXPECT_EQ(saved("entry"), "E:\\DEMO");
    // C: and E: exist; every drive of the root folder has the same free space.
    EXPECT_EQ(drivelist[0], 3);
    // Drives are numbered from A: as 1, so C: is 3 and E: is 5. E: sits at index 1, which is the
    // line that must be selected because browsedir points to that drive.
    EXPECT_EQ(drivelist[1], 5);
    EXPECT_EQ(saved("line"), "1");
    EXPECT_EQ(hwndcombo, saved_handle("drives"));
    gk_window_destroy(saved_handle("w"));
    // The start folder is global, so it goes back to C: for the tests that follow.
    std::strcpy(browsedir, "C:\\");
}

TEST_F(RexxControlsTest, ButtonsStartTheirScriptOnEveryClick) {
    fs::path log = Toolkit::dir / "clicks.txt";
    // The call to lineout appends to an existing file, so lines from an earlier run would spoil
    // the comparison at the end.
    fs::remove(log);
    script("clicked.cmd", "call lineout '" + log.string() + "', 'clicked'\ncall lineout '" + log.string() + "'\n" +
                              end_marker());
    run("b = gk_button_new('Next', 30)\nw = gk_window_new(HWND_DESKTOP, 'Page', GK_FCF_TITLEBAR)\n"
        "call gk_box_pack_start w, b, 80, 30, 0, 0, 0\n"
        "call gk_window_show w\ncall inst_setbutton b, 'clicked.cmd'\ncall inst_savevar 'b', b\ncall inst_savevar 'w', w\n");
    // The second round shows that the button keeps its script after the first run has ended.
    for (int click = 1; click <= 2; ++click) {
        // The marker must be gone before the key is posted, otherwise the wait would return on the
        // one from the previous round.
        fs::remove(marker);
        // The space bar clicks a focused push button.
        WinPostMsg(saved_handle("b"), WM_CHAR, MPFROM2SHORT(KC_CHAR, 1), MPFROM2SHORT(' ', 0));
        serve_until_done();
    }
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // Exactly two lines mean one run for each click: none was lost and none ran twice.
    EXPECT_EQ(all, "clicked\nclicked\n");
    gk_window_destroy(saved_handle("w"));
}

}  // namespace
