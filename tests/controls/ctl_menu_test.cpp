// Pop-up menus: items, separators, attributes, choosing by mouse and keys.
#include "ctltest.h"

using namespace ctltest;

namespace {

class Menu : public Controls {
protected:
    HWND menu = 0;
    void SetUp() override {
        Controls::SetUp();
        menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 77, nullptr, nullptr);
        struct {
            const char* text;
            USHORT id;
        } items[] = {{"Copy", 1002}, {"", 0}, {"Select All", 1005}, {"Off", 1009}};
        for (auto& i : items) {
            MENUITEM mi{MIT_END, (USHORT)(*i.text ? MIS_TEXT : MIS_SEPARATOR), 0, i.id, 0, 0};
            WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(i.text));
        }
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
    mouse(menu, -50, -50, WM_BUTTON1DOWN);
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(ends(), 1);
}

TEST_F(Menu, KeysChooseAndFocusComesBack) {
    HWND e = make(WC_ENTRYFIELD, "", 0, 10, 10, 100, 20, 3);
    WinSetFocus(HWND_DESKTOP, e);
    popup();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), menu);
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
    EXPECT_EQ(swp.x + swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    EXPECT_EQ(swp.y, 0);
    WinSendMsg(menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), 0);
}

}  // namespace
