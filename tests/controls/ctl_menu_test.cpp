// Pop-up menus: items, separators, attributes, choosing by mouse and keys.
#include "ctltest.h"

using namespace ctltest;

namespace {

class Menu : public Controls {
protected:
    HWND menu = 0;
    void SetUp() override {
        Controls::SetUp();
        // The menu gets no owner here; popup() names host as the owner when it shows the menu. It
        // stands under HWND_OBJECT and not under host, so TearDown destroys it explicitly.
        menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 77, nullptr, nullptr);
        struct {
            const char* text;
            USHORT id;
        } items[] = {{"Copy", 1002}, {"", 0}, {"Select All", 1005}, {"Off", 1009}};
        for (auto& i : items) {
            MENUITEM mi{MIT_END, (USHORT)(*i.text ? MIS_TEXT : MIS_SEPARATOR), 0, i.id, 0, 0};
            WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(i.text));
        }
        // The first parameter carries the id and whether submenus are searched too; the second
        // carries a mask and the new bits under it. The same bit in both places sets the
        // attribute, a 0 in the second place clears it.
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(1009, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    }
    void TearDown() override {
        WinDestroyWindow(menu);
        Controls::TearDown();
    }
    // Pops the menu up at a screen point (y from the bottom).
    void popup(ULONG fs = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD) {
        ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, host, menu, 300, 400, 0, fs));
        pump();
    }
    // The centre of an item (menu coordinates); a separator has id 0.
    POINTL centre(USHORT id, HWND m = 0) {
        RECTL r{};
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(m ? m : menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r))));
        return POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    }
    // Lists the command ids in order of arrival since the last notes().clear(), so a test with
    // several choices either clears in between or expects the earlier ids as well.
    std::vector<USHORT> commands() {
        std::vector<USHORT> v;
        for (auto& n : notes())
            if (n.msg == WM_COMMAND) v.push_back(n.id);
        return v;
    }
    int ends() {
        int k = 0;
        for (auto& n : notes()) k += n.msg == WM_MENUEND;
        return k;
    }
};

TEST_F(Menu, ItemsKeepTheirOrderTextsAndAttributes) {
    EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)), 4u);
    // Positions count from 0 and include the separator: Copy is 0, the separator 1, Select All 2.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(2), 0)), 1005);
    char buf[32];
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(1005, sizeof buf), MPFROMP(buf));
    EXPECT_STREQ(buf, "Select All");
    MENUITEM mi{};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(0, FALSE), MPFROMP(&mi))));
    EXPECT_EQ(mi.afStyle, MIS_SEPARATOR);
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(1002, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(1002, TRUE), MPFROMSHORT(MIA_CHECKED))), MIA_CHECKED);
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(1002, TRUE), MPFROM2SHORT(MIA_CHECKED, 0));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(1002, TRUE), MPFROMSHORT(MIA_CHECKED))), 0);
}

TEST_F(Menu, AClickOnAnItemCommandsTheOwnerAndEndsTheMenu) {
    popup();
    EXPECT_TRUE(WinIsWindowVisible(menu));
    SWP swp;
    WinQueryWindowPos(menu, &swp);
    EXPECT_EQ(swp.x, 300);
    EXPECT_EQ(swp.y + swp.cy, 400) << "the top-left corner at the point";
    // Items from the top: Copy, separator, Select All, Off.
    POINTL copy = centre(1002), sep = centre(0), all = centre(1005), off = centre(1009);
    EXPECT_GT(copy.y, sep.y);
    EXPECT_GT(sep.y, all.y);
    EXPECT_GT(all.y, off.y);
    click(menu, all.x, all.y);
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_EQ(commands(), (std::vector<USHORT>{1005}));
    EXPECT_EQ(ends(), 1);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    // The separator and a disabled item are no choice; a press outside ends it.
    notes().clear();
    popup();
    click(menu, sep.x, sep.y);
    click(menu, off.x, off.y);
    EXPECT_TRUE(WinIsWindowVisible(menu));
    // The press is given relative to the menu, and the negative coordinates place it left of and
    // below the window.
    mouse(menu, -50, -50, WM_BUTTON1DOWN);
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(ends(), 1);
}

TEST_F(Menu, KeysChooseAndFocusComesBack) {
    HWND e = make(WC_ENTRYFIELD, "", 0, 10, 10, 100, 20, 3);
    // The entry field needs the focus before the menu comes up, since that is where the focus must
    // return after the choice.
    WinSetFocus(HWND_DESKTOP, e);
    popup();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), menu);
    // The menu opens with nothing selected: the first Down takes Copy, the second skips the
    // separator to Select All, the third comes back to Copy.
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_DOWN);  // past the disabled item back to the top
    key(VK_NEWLINE);
    EXPECT_EQ(commands(), (std::vector<USHORT>{1002}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), e);
    notes().clear();
    popup();
    key(VK_ESC);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(ends(), 1);
    // Near the screen's edge the menu stays on the screen.
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, host, menu, 5000, 10, 0, PU_HCONSTRAIN | PU_VCONSTRAIN));
    SWP swp;
    WinQueryWindowPos(menu, &swp);
    // The point asked for would put the menu past the right edge and its lower part below the
    // screen. The constrain flags push it back until its right edge meets the screen width and its
    // bottom edge stands at 0.
    EXPECT_EQ(swp.x + swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    EXPECT_EQ(swp.y, 0);
    WinSendMsg(menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), 0);
}

}  // namespace

namespace {

// A menu with a cascade: "~File" opens "~Open" / "~Save" (checked) / a
// separator / "~Recent" (another level: "~One"), then "~Edit" and a
// disabled "~Gone".
class Cascade : public Menu {
protected:
    HWND file = 0, recent = 0;
    void SetUp() override {
        // The base builds its flat menu first. That one is destroyed and its handle replaced, so
        // popup(), centre() and the base TearDown act on the root of the cascade.
        Menu::SetUp();
        WinDestroyWindow(menu);
        menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 78, nullptr, nullptr);
        file = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 100, nullptr, nullptr);
        recent = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 110, nullptr, nullptr);
        add(recent, "~One", 111);
        add(file, "~Open\tCtrl+O", 201);
        add(file, "~Save", 202);
        add(file, "", 0);
        add(file, "~Recent", 203, recent);
        WinSendMsg(file, MM_SETITEMATTR, MPFROM2SHORT(202, FALSE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
        add(menu, "~File", 100, file);
        add(menu, "~Edit", 101);
        add(menu, "~Gone", 102);
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(102, FALSE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    }
    void TearDown() override {
        // The submenus were created under HWND_OBJECT and not as children of the root, so they are
        // destroyed here by handle; the base then destroys the root.
        WinDestroyWindow(file);
        WinDestroyWindow(recent);
        Menu::TearDown();
    }
    static void add(HWND m, const char* text, USHORT id, HWND sub = 0) {
        // A submenu handle adds MIS_SUBMENU to the style, and an empty text makes a separator. In
        // the text, "~" stands before the mnemonic and a tab before the accelerator's name.
        USHORT style = *text ? MIS_TEXT : MIS_SEPARATOR;
        if (sub) style |= MIS_SUBMENU;
        MENUITEM mi{MIT_END, style, 0, id, sub, 0};
        WinSendMsg(m, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
    }
    USHORT selected(HWND m) { return SHORT1FROMMR(WinSendMsg(m, MM_QUERYSELITEMID, 0, 0)); }
};

TEST_F(Cascade, KeysWalkIntoSubmenusAndBackOut) {
    popup();
    key(VK_DOWN);
    EXPECT_EQ(selected(menu), 100);
    key(VK_RIGHT);
    ASSERT_TRUE(WinIsWindowVisible(file));
    EXPECT_EQ(selected(file), 201) << "opened by a key: its first item is selected";
    SWP m, f;
    WinQueryWindowPos(menu, &m);
    WinQueryWindowPos(file, &f);
    EXPECT_GE(f.x, m.x + m.cx - 4) << "cascades to the right";
    key(VK_UP);  // wraps past the end: Recent
    EXPECT_EQ(selected(file), 203);
    key(VK_NEWLINE);
    EXPECT_TRUE(WinIsWindowVisible(recent));
    key(VK_LEFT);
    EXPECT_FALSE(WinIsWindowVisible(recent));
    EXPECT_TRUE(WinIsWindowVisible(file));
    key(VK_ESC);
    EXPECT_FALSE(WinIsWindowVisible(file));
    EXPECT_TRUE(WinIsWindowVisible(menu)) << "Escape leaves one level";
    EXPECT_EQ(selected(menu), 100);
    key(VK_DOWN);
    EXPECT_EQ(selected(menu), 101);
    key(VK_DOWN);  // past the disabled Gone, round to the top
    EXPECT_EQ(selected(menu), 100);
    // Right reopens File on Open, Down goes to Save and Enter chooses it. The command list then
    // holds just 202, so none of the earlier steps sent a command.
    key(VK_RIGHT);
    key(VK_DOWN);
    key(VK_NEWLINE);
    EXPECT_EQ(commands(), (std::vector<USHORT>{202}));
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_FALSE(WinIsWindowVisible(file));
    EXPECT_EQ(ends(), 4) << "each submenu tells its end (Recent, File twice), and the root";
}

TEST_F(Cascade, MnemonicsChooseAtEachLevel) {
    popup();
    type("f");
    EXPECT_TRUE(WinIsWindowVisible(file));
    type("R");
    EXPECT_TRUE(WinIsWindowVisible(recent));
    // Keys go to the deepest open level: "o" chooses One in Recent although File has an Open. The
    // capital "R" above shows that case does not matter.
    type("o");
    EXPECT_EQ(commands(), (std::vector<USHORT>{111}));
    notes().clear();
    popup();
    type("g");  // disabled: nothing
    type("x");  // no such mnemonic
    EXPECT_TRUE(WinIsWindowVisible(menu));
    type("e");
    EXPECT_EQ(commands(), (std::vector<USHORT>{101}));
}

TEST_F(Cascade, ThePointerOpensSubmenusAndAClickChooses) {
    popup();
    POINTL f = centre(100);
    mouse(menu, f.x, f.y, WM_MOUSEMOVE);
    ASSERT_TRUE(WinIsWindowVisible(file)) << "resting on the item opens its submenu";
    // Into the submenu: the mouse is the root's capture, the submenu still
    // takes what lies over it.
    POINTL open = centre(201, file);
    mouse(file, open.x, open.y, WM_MOUSEMOVE);
    EXPECT_EQ(selected(file), 201);
    EXPECT_TRUE(WinIsWindowVisible(file));
    POINTL e = centre(101);
    mouse(menu, e.x, e.y, WM_MOUSEMOVE);
    EXPECT_FALSE(WinIsWindowVisible(file)) << "another item closes it";
    // The move over Edit closed the submenu, so it has to be opened again before the pointer can
    // go on to Recent inside it.
    mouse(menu, f.x, f.y, WM_MOUSEMOVE);
    POINTL r = centre(203, file);
    mouse(file, r.x, r.y, WM_MOUSEMOVE);
    ASSERT_TRUE(WinIsWindowVisible(recent));
    POINTL one = centre(111, recent);
    // One click at the deepest level must close all three menus and give up the capture.
    click(recent, one.x, one.y);
    EXPECT_EQ(commands(), (std::vector<USHORT>{111}));
    EXPECT_FALSE(WinIsWindowVisible(recent));
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

// A frame with a menu bar: "~File" (the cascade above) and "~Help".
class MenuBar : public Cascade {
protected:
    HWND frame = 0, client = 0, bar = 0;
    void SetUp() override {
        Cascade::SetUp();
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "ctltest.host", "Bar", 0, 0, 0, &client);
        // The bar is added by hand to a frame that already exists. It carries the id FID_MENU, by
        // which a frame knows its menu, and WM_UPDATEFRAME with FCF_MENU below makes the frame lay
        // it out.
        bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU, nullptr,
                              nullptr);
        add(bar, "~File", 100, file);
        add(bar, "~Help", 301);
        WinSetWindowPos(frame, HWND_TOP, 200, 200, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), 0);
        WinSetFocus(HWND_DESKTOP, client);
        pump();
        notes().clear();
    }
    void TearDown() override {
        // Destroying the frame also destroys the windows that belong to it. Moving file back under
        // HWND_OBJECT first keeps it alive for Cascade::TearDown, which destroys it by handle.
        WinSetParent(file, HWND_OBJECT, FALSE);
        WinDestroyWindow(frame);
        Cascade::TearDown();
    }
};

TEST_F(MenuBar, TheBarLiesBelowTheTitleAndItsItemsTakeClicks) {
    SWP b, c, t;
    WinQueryWindowPos(bar, &b);
    WinQueryWindowPos(client, &c);
    WinQueryWindowPos(WinWindowFromID(frame, FID_TITLEBAR), &t);
    // As y grows upward, the bar's top edge meets the bottom of the title bar, and the client's
    // top edge meets the bottom of the bar.
    EXPECT_EQ(b.y + b.cy, t.y);
    EXPECT_EQ(c.y + c.cy, b.y);
    POINTL f = centre(100, bar), h = centre(301, bar);
    EXPECT_LT(f.x, h.x) << "in a row";
    click(bar, h.x, h.y);
    EXPECT_EQ(commands(), (std::vector<USHORT>{301}));
    // A press on File opens its submenu below it; a click inside chooses.
    mouse(bar, f.x, f.y, WM_BUTTON1DOWN);
    mouse(bar, f.x, f.y, WM_BUTTON1UP);
    ASSERT_TRUE(WinIsWindowVisible(file));
    SWP s;
    WinQueryWindowPos(file, &s);
    POINTL below{0, 0};
    WinMapWindowPoints(bar, HWND_DESKTOP, &below, 1);
    EXPECT_EQ(s.y + s.cy, below.y);
    POINTL open = centre(201, file);
    click(file, open.x, open.y);
    EXPECT_EQ(commands(), (std::vector<USHORT>{301, 201}));
    EXPECT_FALSE(WinIsWindowVisible(file));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

TEST_F(MenuBar, F10AndAltLeadIntoTheBar) {
    key(VK_F10);
    EXPECT_EQ(selected(bar), 100);
    key(VK_RIGHT);
    EXPECT_EQ(selected(bar), 301);
    // Left returns to File and Down opens its submenu with Open selected, which the next Right
    // depends on.
    key(VK_LEFT);
    key(VK_DOWN);
    ASSERT_TRUE(WinIsWindowVisible(file));
    key(VK_RIGHT);  // Open has no submenu: on to the next bar item
    EXPECT_FALSE(WinIsWindowVisible(file));
    EXPECT_EQ(selected(bar), 301);
    key(VK_ESC);
    key(VK_NEWLINE);
    EXPECT_TRUE(commands().empty()) << "Escape left menu mode; Enter went to the client";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);

    // Alt pressed and released alone, then a mnemonic.
    pm_input_char(KC_VIRTUALKEY | KC_ALT, 0, VK_ALT);
    pm_input_char(KC_VIRTUALKEY | KC_KEYUP, 0, VK_ALT);
    pump();
    type("h");
    EXPECT_EQ(commands(), (std::vector<USHORT>{301}));
    // Alt with a mnemonic at once.
    pm_input_char(KC_CHAR | KC_ALT, 'f', 0);
    pump();
    EXPECT_TRUE(WinIsWindowVisible(file));
    type("s");
    EXPECT_EQ(commands(), (std::vector<USHORT>{301, 202}));
}

TEST_F(MenuBar, TheSystemMenuSendsSystemCommands) {
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    SWP s;
    WinQueryWindowPos(sys, &s);
    mouse(sys, s.cx / 2, s.cy / 2, WM_BUTTON1DOWN);
    mouse(sys, s.cx / 2, s.cy / 2, WM_BUTTON1UP);
    HWND pop = 0;
    // sys is the button in the frame; the menu it opens is a separate window on the desktop. The
    // loop finds it as the visible window that the frame owns under the same id, FID_SYSMENU. The
    // enumeration handle has to be given back afterwards.
    HENUM en = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; (h = WinGetNextWindow(en));)
        if (WinIsWindowVisible(h) && WinQueryWindow(h, QW_OWNER) == frame && WinQueryWindowUShort(h, QWS_ID) == FID_SYSMENU)
            pop = h;
    WinEndEnumWindows(en);
    ASSERT_NE(pop, 0u) << "the system menu is up";
    char buf[64] = {};
    WinSendMsg(pop, MM_QUERYITEMTEXT, MPFROM2SHORT(SC_CLOSE, sizeof buf), MPFROMP(buf));
    EXPECT_STREQ(buf, "~Close\tAlt+F4");
    auto disabled = [&](USHORT id) {
        return SHORT1FROMMR(WinSendMsg(pop, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE), MPFROMSHORT(MIA_DISABLED))) != 0;
    };
    // The frame has its normal size, so Restore has nothing to undo. Once it is maximized, the two
    // items swap their states.
    EXPECT_TRUE(disabled(SC_RESTORE));
    EXPECT_FALSE(disabled(SC_MAXIMIZE));
    POINTL mx = centre(SC_MAXIMIZE, pop);
    click(pop, mx.x, mx.y);
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);

    // From the keyboard: Alt+Space, then Restore's mnemonic.
    pm_input_char(KC_CHAR | KC_VIRTUALKEY | KC_ALT, ' ', VK_SPACE);
    pump();
    EXPECT_TRUE(WinIsWindowVisible(pop));
    EXPECT_FALSE(disabled(SC_RESTORE));
    EXPECT_TRUE(disabled(SC_MAXIMIZE));
    type("r");
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame) << "the menu did not take the activation";

    // A double click on the button closes the window.
    WinQueryWindowPos(sys, &s);
    POINTL p{s.cx / 2, s.cy / 2};
    WinMapWindowPoints(sys, HWND_DESKTOP, &p, 1);
    // The four events are queued before a single pump(). The first press opens the menu, and the
    // double click then has to take it down again and close the window once.
    for (ULONG msg : {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP}) pm_input_mouse(p.x, p.y, msg);
    pump();
    int closes = 0;
    for (auto& n : notes()) closes += n.msg == WM_CLOSE;
    EXPECT_FALSE(WinIsWindowVisible(pop));
    EXPECT_EQ(closes, 1) << "WM_CLOSE reached the client";
}

}  // namespace
