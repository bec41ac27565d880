// Destroying, showing and minimising windows, message boxes and the
// environment query.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gktest.h"

using namespace gktest;

namespace {

// Drives the toolkit through real windows on the test thread and checks the state that is left:
// box item lists, window words, the handler chain that starts at Root, focus, positions and the
// parsed kernel level. The set-up in init() runs once per process, so windows, aulBuffer and the
// kernel file carry over from one test to the next. gk_yesno and gk_messagebox block the test
// thread, so answer() starts a second thread beforehand that finds the box and feeds it input.
// That thread is joined after the call returns, and only then are its results read.
HWND item() { return control("#5"); }

TEST(GkLifecycle, DestroyRemovesTheItemAndKeepsTheOrder) {
    init();
    // A null handle gives -1, which keeps it apart from the 0 returned below for a child that its
    // box does not list.
    EXPECT_EQ(gk_window_destroy(0), -1);
    HWND box = gk_box_new(0, 0);
    HWND a = item(), b = item(), c = item();
    for (HWND h : {a, b, c}) gk_box_pack_start(box, h, 10, 10, FALSE, FALSE, 0);
    gk_window_set_data(b, "name", (void*)1);
    EXPECT_TRUE(gk_window_destroy(b));
    EXPECT_FALSE(WinIsWindow(gkhab, b));
    _box* r = box_of(box);
    // Removing the middle item closes the gap: the count drops from 3 to 2 and c moves from index
    // 2 to index 1.
    ASSERT_EQ(r->count, 2);
    EXPECT_EQ(r->items[0].hwnd, a);
    EXPECT_EQ(r->items[1].hwnd, c);

    // A child the box does not list stays.
    HWND stray = WinCreateWindow(box, WC_STATIC, "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
    // The window's parent is the box, but it was never packed, so no item matches; the call gives
    // 0 and both the window and the count stay as they were.
    EXPECT_EQ(gk_window_destroy(stray), 0);
    EXPECT_TRUE(WinIsWindow(gkhab, stray));
    EXPECT_EQ(r->count, 2);
    EXPECT_TRUE(gk_window_destroy(box));
}

TEST(GkLifecycle, ReleasingMemoryWalksTheWholeTree) {
    init();
    HWND frame = gk_window_new(HWND_DESKTOP, "tree", 0);
    HWND outer = gk_box_new(1, 0), inner = gk_box_new(0, 0);
    HWND a = item(), b = item();
    HWND split = gk_splitbar_new(0, a, b, 0);
    gk_box_pack_start(inner, split, 10, 10, TRUE, TRUE, 0);
    gk_box_pack_start(outer, inner, 0, 0, TRUE, TRUE, 0);
    gk_box_pack_start(frame, outer, 0, 0, TRUE, TRUE, 0);
    gk_window_set_data(a, "x", (void*)1);
    // The handler's address only has to be present; what matters is that its entry leaves the Root
    // chain later.
    gk_signal_connect(a, "set-focus", (void*)_null_key, nullptr);
    HWND client = client_of(frame);
    // Checks the starting state, so that the later check for a different procedure proves that
    // something changed.
    EXPECT_EQ(WinQueryWindowPtr(inner, QWP_PFNWP), (void*)_boxproc);
    // Called directly and not through gk_window_destroy, so the windows still exist afterwards and
    // their window words can be queried.
    _free_window_memory(frame);
    for (HWND h : {frame, client, outer, inner, split, a})
        EXPECT_EQ(WinQueryWindowPtr(h, QWP_USER), nullptr) << std::hex << h;
    EXPECT_NE(WinQueryWindowPtr(inner, QWP_PFNWP), (void*)_boxproc) << "subclassed back";
    for (_sighandler* s = Root; s; s = s->next) EXPECT_NE(s->window, a);
    _free_window_memory(frame);  // safe to repeat
    // The walk released records and handlers but left the windows, so the frame is destroyed here
    // with its record pointer already null.
    WinDestroyWindow(frame);
}

// Counts the entries in the Root chain registered for w. It compares handle values only and does
// not query the window, so tests can call it after the window is destroyed.
int handlers_of(HWND w) {
    int n = 0;
    for (_sighandler* s = Root; s; s = s->next) n += s->window == w;
    return n;
}

int on_click(HWND, void*) { return 0; }

// Each window's record and handlers are released exactly once, whether the
// window was packed or not and whether it goes by itself or with its window
// (the ASan build's leak and double-free checks see the records).
TEST(GkLifecycle, DestroyReleasesEveryWindowOnceWhetherPackedOrNot) {
    init();
    // The initialiser creates all ten windows before the loop starts, so each one is destroyed
    // while the later ones are still alive.
    struct {
        const char* name;
        HWND w;
    } loose[] = {{"button", gk_button_new("b", 1)},        {"check", gk_checkbox_new("c", 2)},
                 {"entry", gk_entryfield_new("e", 3)},     {"spin", gk_spinbutton_new("4", 4)},
                 {"combo", gk_combobox_new("", 5)},        {"text", gk_text_new("t", 6)},
                 {"container", gk_container_new(7)},       {"tree", gk_tree_new(8)},
                 {"box", gk_box_new(0, 0)},                {"render", gk_render_new(9)}};
    for (auto& l : loose) {
        ASSERT_NE(l.w, 0u) << l.name;
        gk_window_set_data(l.w, "name", (void*)1);
        gk_signal_connect(l.w, "set-focus", (void*)on_click, nullptr);
        // Without a count of one here, the zero expected after the destroy would prove nothing.
        ASSERT_EQ(handlers_of(l.w), 1) << l.name;
        EXPECT_TRUE(gk_window_destroy(l.w)) << l.name;
        EXPECT_FALSE(WinIsWindow(gkhab, l.w)) << l.name;
        EXPECT_EQ(handlers_of(l.w), 0) << l.name << ": its handlers went with it";
    }

    // Packed ones, destroyed one by one and with their window, both ways.
    for (bool by_toolkit : {true, false}) {
        HWND frame = gk_window_new(HWND_DESKTOP, "packed", 0);
        HWND box = gk_box_new(1, 0);
        gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
        HWND first = gk_button_new("one", 10), second = gk_entryfield_new("two", 11);
        for (HWND h : {first, second}) {
            gk_box_pack_start(box, h, 10, 10, FALSE, FALSE, 0);
            gk_window_set_data(h, "name", (void*)1);
        }
        gk_signal_connect(second, "set-focus", (void*)on_click, nullptr);
        // The first control goes by itself, so its box must have dropped it before the whole
        // window goes; otherwise its record could be released a second time.
        EXPECT_TRUE(gk_window_destroy(first));
        if (by_toolkit)
            EXPECT_TRUE(gk_window_destroy(frame));
        else
            EXPECT_TRUE(WinDestroyWindow(frame));
        pump();
        // The second control is never destroyed directly. Its handler must go with the frame,
        // through gk_window_destroy in one round and plain WinDestroyWindow in the other.
        EXPECT_EQ(handlers_of(second), 0);
    }
}

TEST(GkLifecycle, FirstShowCentresAShellPositionedWindowThatLeavesTheScreen) {
    init();
    HWND frame = gk_window_new(HWND_DESKTOP, "wide", GK_FCF_TITLEBAR | GK_FCF_SHELLPOSITION);
    // The right edge would be at 900 + 400 = 1300, beyond the 1024 wide screen, so the first show
    // should move x to (1024 - 400) / 2 = 312.
    WinSetWindowPos(frame, 0, 900, 100, 400, 300, SWP_MOVE | SWP_SIZE);
    EXPECT_TRUE(gk_window_show(frame));
    SWP s = pos(frame);
    EXPECT_EQ(s.x, (1024 - 400) / 2);
    EXPECT_EQ(s.y, 100) << "only the offending coordinate moves";
    EXPECT_TRUE(WinIsWindowVisible(frame));
    // Puts the window back over the edge, so that the second show has the same reason to move it
    // and must not.
    WinSetWindowPos(frame, 0, 900, 100, 0, 0, SWP_MOVE);
    gk_window_hide(frame);
    EXPECT_FALSE(WinIsWindowVisible(frame));
    gk_window_show(frame);
    EXPECT_EQ(pos(frame).x, 900) << "a later show does not move it";

    // Same position and size, but without GK_FCF_SHELLPOSITION, so even the first show must leave
    // x alone.
    HWND placed = gk_window_new(HWND_DESKTOP, "placed", GK_FCF_TITLEBAR);
    WinSetWindowPos(placed, 0, 900, 100, 400, 300, SWP_MOVE | SWP_SIZE);
    gk_window_show(placed);
    EXPECT_EQ(pos(placed).x, 900) << "the caller's own position is kept";
    gk_window_destroy(frame);
    gk_window_destroy(placed);
}

TEST(GkLifecycle, ShowFocusesTheFirstControlOfTheWalkOrTheDefaultItem) {
    init();
    need_class("#6");
    HWND frame = gk_window_new(HWND_DESKTOP, "focus", GK_FCF_TITLEBAR);
    HWND col = gk_box_new(1, 0), row = gk_box_new(0, 0);
    HWND e = control("#6"), f = control("#6");
    HWND ok = WinCreateWindow(HWND_OBJECT, WC_BUTTON, "OK", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND cancel =
        WinCreateWindow(HWND_OBJECT, WC_BUTTON, "Cancel", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 2, nullptr, nullptr);
    gk_box_pack_start(row, ok, 40, 20, FALSE, FALSE, 0);
    gk_box_pack_start(row, cancel, 40, 20, FALSE, FALSE, 0);
    gk_box_pack_start(col, e, 80, 20, TRUE, FALSE, 0);
    gk_box_pack_start(col, f, 80, 20, TRUE, FALSE, 0);
    gk_box_pack_start(col, row, 0, 0, TRUE, FALSE, 0);
    gk_box_pack_start(frame, col, 0, 0, TRUE, TRUE, 0);
    gk_window_show(frame);
    // The row was packed last into the column and Cancel last into the row; the walk is expected
    // to reach Cancel before OK and the two entry controls.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), cancel);
    EXPECT_EQ(WinQueryWindow(ok, QW_OWNER), client_of(frame)) << "buttons are owned by the client";

    // A default item set on the client's box takes precedence over the walk, which would have
    // picked Cancel again.
    box_of(client_of(frame))->defaultitem = f;
    gk_window_show(frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), f);
    // With f disabled, the show must not fall back to the walk, so the focus is expected on the
    // frame and not on Cancel.
    WinEnableWindow(f, FALSE);
    gk_window_show(frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), frame) << "a default item that cannot take the focus leaves it on the frame";
    gk_window_destroy(frame);
}

TEST(GkLifecycle, MinimizeGivesTheHiddenTitleBarBackUntilRestored) {
    init();
    HWND frame = gk_window_new(HWND_DESKTOP, "min", GK_FCF_MINMAX);
    WinSetWindowPos(frame, 0, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    _box* b = box_of(client_of(frame));
    ASSERT_NE(b->hwndtitle, 0u);
    // The title bar control exists although none was asked for; it is kept under HWND_OBJECT so
    // that it can be given back to the frame while minimised.
    EXPECT_EQ(b->titlebar, 0);
    EXPECT_EQ(WinQueryWindow(b->hwndtitle, QW_PARENT), HWND_OBJECT) << "no title bar asked for: hidden";
    EXPECT_TRUE(gk_window_minimize(frame));
    EXPECT_EQ(WinQueryWindow(b->hwndtitle, QW_PARENT), frame);
    EXPECT_EQ(b->flags, 1u) << "minimised: layout is skipped";
    // The zero coordinates carry no meaning here, as neither SWP_MOVE nor SWP_SIZE is set; the
    // width of 300 checked below has to come from the size before minimising.
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(WinQueryWindow(b->hwndtitle, QW_PARENT), HWND_OBJECT);
    EXPECT_EQ(b->flags, 0u);
    EXPECT_EQ(pos(frame).cx, 300);
    gk_window_destroy(frame);
}

// Answers the next message box with `title` from another thread through the
// input path; "" closes it with Escape. `first` runs once the box is up.
std::thread answer(const char* title, const char* button, std::function<void(HWND box)> first = nullptr) {
    // The pointers are copied, not the text, so title and button must outlive the thread. The
    // caller must join it, since destroying a joinable std::thread ends the process.
    return std::thread([title, button, first] {
        // Polls up to 5000 times with a pause of at least 1 ms, because the box appears only after
        // the caller has entered its blocking call. If no box turns up, the thread ends without
        // sending input.
        for (int i = 0; i < 5000; i++) {
            HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
            HWND box = 0;
            for (HWND h; !box && (h = WinGetNextWindow(e)) != 0;) {
                char t[64];
                WinQueryWindowText(h, sizeof t, t);
                // A box that exists but is not yet visible is passed over and looked for again on
                // the next round, as the click needs a window on the screen.
                if (WinIsWindowVisible(h) && std::strcmp(t, title) == 0) box = h;
            }
            WinEndEnumWindows(e);
            if (box) {
                // Runs on this thread before any input is sent, so the box is still waiting for
                // its answer.
                if (first) first(box);
                if (!*button) {
                    pm_input_char(KC_VIRTUALKEY, 0, VK_ESC);
                    return;
                }
                HENUM c = WinBeginEnumWindows(box);
                for (HWND h; (h = WinGetNextWindow(c)) != 0;) {
                    char t[64];
                    WinQueryWindowText(h, sizeof t, t);
                    if (std::strcmp(t, button) == 0) {
                        // A point just inside the button's corner, mapped from the button's
                        // coordinates to the desktop's, because the input path is given screen
                        // positions.
                        POINTL p{2, 2};
                        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
                        pm_input_mouse(p.x, p.y, WM_BUTTON1DOWN);
                        pm_input_mouse(p.x, p.y, WM_BUTTON1UP);
                    }
                }
                WinEndEnumWindows(c);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

TEST(GkMessages, YesNoAnswersOneOnlyForYes) {
    init();
    struct {
        const char* button;
        int want;
    } cases[] = {{"Yes", 1}, {"No", 0}, {"", 0}};
    for (auto& c : cases) {
        // Must start before gk_yesno, which does not return until the box is answered. Escape
        // counts as No, so the empty button name expects 0.
        std::thread user = answer("Question", c.button);
        EXPECT_EQ(gk_yesno("Question", "Overwrite?"), c.want) << c.button;
        user.join();
    }
}

// Destroying a window takes the windows it owns (its hidden title bar, a
// menu popped up over one of its controls) and leaves other top-level
// windows and the message boxes, which the desktop owns.
TEST(GkLifecycle, OwnedWindowsGoWithTheirOwnerAndDialogsStay) {
    init();
    HWND page = gk_window_new(HWND_DESKTOP, "page", 0);
    HWND box = gk_box_new(1, 0), e = gk_entryfield_new("x", 1);
    gk_box_pack_start(page, box, 0, 0, TRUE, TRUE, 0);
    gk_box_pack_start(box, e, 100, 24, TRUE, FALSE, 0);
    WinSetWindowPos(page, 0, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // Fetched while the page is alive, since its box record cannot be read after the destroy.
    HWND title = box_of(client_of(page))->hwndtitle;
    ASSERT_EQ(WinQueryWindow(title, QW_PARENT), HWND_OBJECT);
    HWND menu = gk_menu_new(0);
    gk_menu_append_item(menu, "Item", 5, 0, TRUE, FALSE, 0);
    // Popping up over e makes e the menu's owner, which ties the menu to the page: page, box,
    // entry field, menu.
    gk_menu_popup(&menu, e, 20, 20);
    EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), e);
    WinSendMsg(menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), 0);
    pump();
    EXPECT_TRUE(WinIsWindow(gkhab, menu)) << "a menu outlives its pop-up";
    // A second top-level window that the page does not own, so it must survive the page.
    HWND dialog = gk_window_new(HWND_DESKTOP, "dialog", GK_FCF_TITLEBAR);
    WinSetWindowPos(dialog, 0, 50, 50, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);

    // Written on the answering thread and read here after join(), which orders the two accesses,
    // so a plain bool is enough.
    bool box_stayed = false;
    std::thread user = answer("Question", "Yes", [&](HWND msgbox) {
        WinDestroyWindow(page);  // done by the GUI thread, inside the box's loop
        box_stayed = WinIsWindowVisible(msgbox);
    });
    EXPECT_EQ(gk_yesno("Question", "Go on?"), 1);
    user.join();
    EXPECT_TRUE(box_stayed);
    EXPECT_FALSE(WinIsWindow(gkhab, page));
    EXPECT_FALSE(WinIsWindow(gkhab, title)) << "no stray title bar under the object window";
    EXPECT_FALSE(WinIsWindow(gkhab, menu));
    EXPECT_TRUE(WinIsWindow(gkhab, dialog));
    gk_window_destroy(dialog);
}

TEST(GkMessages, MessageBoxFormatsAndNeverOverruns) {
    init();
    testing::internal::CaptureStderr();
    std::thread user = answer("Info", "OK");
    // The result is the length of the formatted text: "12", " files in " and "C:\APP" give 2 + 10
    // + 6 = 18.
    EXPECT_EQ(gk_messagebox("Info", "%d files in %s", 12, "C:\\APP"), 18);
    user.join();
    std::string long_text(2000, 'x');
    // The thread object can be reused only because it was joined; assigning to a joinable
    // std::thread ends the process.
    user = answer("Long", "OK");
    // The 2000 characters are cut to 1023, and the result reports the length kept, not the length
    // asked for.
    EXPECT_EQ(gk_messagebox("Long", "%s", long_text.c_str()), 1023);
    user.join();
    std::string err = testing::internal::GetCapturedStderr();
    // The message also goes to stderr as the title, a colon and the text, so the capture has to
    // start before the first box.
    EXPECT_NE(err.find("Info: 12 files in C:\\APP"), std::string::npos) << err.substr(0, 200);
}

TEST(GkEnvironment, ParseBuildLevel) {
    struct {
        const char* text;
        // The major number sits above the low 16 bits and the minor in them, so 14.104 is 14 *
        // 65536 + 104 = 917608. A missing minor counts as 0, missing digits or a missing start
        // mark give 0 for the whole, and the last of several signatures wins.
        ULONG want;
    } cases[] = {
        {"junk @#Vendor:14.104#@Kernel", 14 * 65536 + 104},
        {"@#Vendor:14#@", 14 * 65536},
        {"@#Vendor:14.#@", 14 * 65536},
        {"no start #@ here", 0},
        {"@#Vendor:no digits#@", 0},
        {"@#A:1.1#@ old @#B:9.30#@ last", 9 * 65536 + 30},
        {"", 0},
        {"#@", 0},
    };
    for (auto& c : cases) {
        // Copies the text without its closing zero, so the parser has to stay within the size it
        // is given; the empty row passes a size of 0.
        std::vector<char> buf(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(_ParseBuildLevel(buf.data(), (int)buf.size()), c.want) << c.text;
    }
}

// Replaces the boot drive's kernel file. A failed ASSERT here leaves only this helper, and the
// calling test carries on.
void write_kernel(const std::string& content) {
    std::string path = os2emu::drive_dir(os2emu::boot_drive()) + "/OS2KRNL";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Writes by size and not as a C string, so the zero bytes used as padding reach the file.
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

TEST(GkEnvironment, QueryReadsTheKernelBuildLevel) {
    init();
    _gkenv env;
    gk_environment_query(&env);  // the fresh system's kernel
    EXPECT_EQ(env.MajorBuild, 14);
    EXPECT_EQ(env.MinorBuild, 100);
    // Follows whatever version the system reports: only major 20 with a minor above 20 is named
    // Warp.
    EXPECT_STREQ(env.osName, aulBuffer[0] == 20 && aulBuffer[1] > 20 ? "Warp" : "OS/2");
    EXPECT_EQ(env.GKMajorVersion, 1);
    EXPECT_EQ(env.GKMinorVersion, 0);
    // Eleven characters is the length of a __DATE__ string, and a __TIME__ string has its first
    // colon at index 2.
    EXPECT_EQ(std::strlen(env.buildDate), 11u);
    EXPECT_EQ(env.buildTime[2], ':');

    // A signature early in a big file is found by the second, whole-file pass.
    write_kernel("@#IBM:8.162#@ kernel" + std::string(4000, '\0'));
    // 4000 zero bytes follow the signature, so it lies far from the end of the file.
    gk_environment_query(&env);
    EXPECT_EQ(env.MajorBuild, 8);
    EXPECT_EQ(env.MinorBuild, 162);
    write_kernel("no signature at all");
    gk_environment_query(&env);
    // The same env held 8 from the query before, so this also shows that a kernel without a
    // signature overwrites the old value.
    EXPECT_EQ(env.MajorBuild, 0);
    std::remove((os2emu::drive_dir(os2emu::boot_drive()) + "/OS2KRNL").c_str());
    // A missing file gives the same 0 as a file without a signature.
    EXPECT_EQ(_GetSystemBuildLevel(), 0u);
    // Nothing is compared here; the check is that a null pointer is accepted and the call returns.
    gk_environment_query(nullptr);
    // The kernel file was removed above and the process shares one system, so the set-up is run
    // again.
    os2emu::ensure_system(true);
}

TEST(GkEnvironment, VersionNamesFollowTheSystemVersion) {
    init();
    // aulBuffer is global and shared with the other tests, so its values are kept here and put
    // back after the loop.
    ULONG saved[4];
    std::memcpy(saved, aulBuffer, sizeof saved);
    // Under major 20, a minor of 45 reads as version 4.5 and 30 as 3.0, while 10 stays at 2.1. The
    // last row has minor 30 under major 10 and expects OS/2 2.0, so the minor alone does not
    // decide the name.
    struct {
        ULONG major, minor;
        const char* name;
        short maj, min;
    } cases[] = {{20, 0, "OS/2", 2, 0}, {20, 10, "OS/2", 2, 1}, {20, 30, "Warp", 3, 0},
                 {20, 40, "Warp", 4, 0}, {20, 45, "Warp", 4, 5}, {10, 30, "OS/2", 2, 0}};
    for (auto& c : cases) {
        aulBuffer[0] = c.major;
        aulBuffer[1] = c.minor;
        _gkenv env;
        gk_environment_query(&env);
        EXPECT_STREQ(env.osName, c.name) << c.minor;
        EXPECT_EQ(env.MajorVersion, c.maj) << c.minor;
        EXPECT_EQ(env.MinorVersion, c.min) << c.minor;
    }
    // Reached even when a row fails, because the loop uses EXPECT and not ASSERT, which would
    // return before the values are put back.
    std::memcpy(aulBuffer, saved, sizeof saved);
}

}  // namespace
