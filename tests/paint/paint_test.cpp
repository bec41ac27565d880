// The Warp 4 look as pels on the screen: frames and title bars, buttons
// and their states, system colours, and the Win* drawing calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display.h"
#include "pmgpi.h"
#include "pmscreen.h"
#include "pmwin.h"

namespace {

HAB hab() {
    static HAB h = [] {
        setenv("OS2EMU_DISPLAY", "headless", 1);
        HAB a = WinInitialize(0);
        WinCreateMsgQueue(a, 0);
        return a;
    }();
    return h;
}

void pump() {
    QMSG m;
    for (int i = 0; i < 10000 && WinPeekMsg(hab(), &m, 0, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab(), &m);
}

// Pel at screen position (x, y), origin bottom-left.
uint32_t pel(const display::Image& img, LONG x, LONG y) { return img.at(int(x), img.height - 1 - int(y)); }

MRESULT client_proc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(h, msg, mp1, mp2); }

struct Dialog {
    HWND frame = 0, client = 0;
    Dialog(const char* title, LONG x, LONG y) {
        WinRegisterClass(hab(), "paint.client", client_proc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON | FCF_DLGBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "paint.client", title, 0, 0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, x, y, 200, 120, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        WinSetFocus(HWND_DESKTOP, frame);
    }
    ~Dialog() { WinDestroyWindow(frame); }
    HWND add(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy) {
        return WinCreateWindow(client, cls, text, style | WS_VISIBLE, x, y, cx, cy, client, HWND_TOP, 1, nullptr,
                               nullptr);
    }
};

TEST(Paint, FrameFaceBorderAndTitleBarActiveOrInactive) {
    hab();
    Dialog a("First", 10, 10);
    pump();
    display::Image img = display::compose_screen();
    LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR), b = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    // Outline dark, face pale gray, title bar dark blue while active.
    EXPECT_EQ(pel(img, 10, 10), 0x808080u);
    EXPECT_EQ(pel(img, 10 + 100, 10 + 40), 0xCCCCCCu);
    LONG title_y = 10 + 120 - b - th / 2;
    EXPECT_EQ(pel(img, 10 + 40, title_y), 0x000080u);
    Dialog other("Second", 300, 300);
    pump();
    img = display::compose_screen();
    EXPECT_EQ(pel(img, 10 + 40, title_y), 0xCCCCCCu) << "the first title bar stays active";
    EXPECT_EQ(pel(img, 300 + 40, 300 + 120 - b - th / 2), 0x000080u);
    // The desktop shows around them in its system colour.
    EXPECT_EQ(pel(img, 900, 700), uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)));
}

TEST(Paint, ButtonsShowTheirStates) {
    hab();
    Dialog d("Buttons", 50, 50);
    HWND push = d.add(WC_BUTTON, "OK", BS_PUSHBUTTON, 10, 10, 60, 24);
    HWND box = d.add(WC_BUTTON, "Tick", BS_AUTOCHECKBOX, 10, 50, 80, 20);
    pump();
    POINTL p{0, 0};
    WinMapWindowPoints(push, HWND_DESKTOP, &p, 1);
    POINTL q{0, 0};
    WinMapWindowPoints(box, HWND_DESKTOP, &q, 1);
    display::Image up = display::compose_screen();
    // A raised button: light top-left inside its outline, dark bottom-right.
    EXPECT_EQ(pel(up, p.x + 1, p.y + 22), 0xFFFFFFu);
    EXPECT_EQ(pel(up, p.x + 58, p.y + 1), 0x808080u);
    WinSendMsg(push, BM_SETHILITE, MPFROMSHORT(TRUE), 0);
    WinInvalidateRect(push, nullptr, FALSE);
    // The check box's mark: count dark pels inside its box before and after.
    auto ink = [&](const display::Image& img) {
        int n = 0;
        for (LONG y = q.y + 5; y < q.y + 15; ++y)
            for (LONG x = q.x + 3; x < q.x + 12; ++x) n += pel(img, x, y) == 0x000000u;
        return n;
    };
    EXPECT_EQ(ink(up), 0);
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), 0);
    WinInvalidateRect(box, nullptr, FALSE);
    WinUpdateWindow(d.frame);
    display::Image down = display::compose_screen();
    EXPECT_EQ(pel(down, p.x + 1, p.y + 22), 0x808080u) << "a pressed button is sunken";
    EXPECT_GT(ink(down), 6);
}

TEST(Paint, SystemColoursResolveAndRepaintWhenChanged) {
    hab();
    Dialog d("Colours", 400, 100);
    pump();
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0), 0xCCCCCC);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, 5, 0), -1);
    LONG pair[] = {SYSCLR_DIALOGBACKGROUND, 0x336699};
    ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, 0, 0, 1, pair));
    pump();
    display::Image img = display::compose_screen();
    EXPECT_EQ(pel(img, 400 + 100, 100 + 40), 0x336699u);
    LONG back[] = {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC};
    WinSetSysColors(HWND_DESKTOP, 0, 0, 0, 1, back);
    LONG bad[] = {7, 0};
    EXPECT_FALSE(WinSetSysColors(HWND_DESKTOP, 0, 0, 0, 1, bad));
    // A presentation parameter wins over the system colour.
    LONG rgb = 0x00AA00;
    WinSetPresParam(d.client, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
    pump();
    img = display::compose_screen();
    EXPECT_EQ(pel(img, 400 + 100, 100 + 40), 0x00AA00u);
}

TEST(Paint, DrawBorderRaisedAndDepressed) {
    hab();
    Dialog d("Border", 600, 400);
    pump();
    HPS hps = WinGetPS(d.client);
    ASSERT_NE(hps, 0u);
    RECTL r{10, 10, 50, 40};
    ASSERT_TRUE(WinDrawBorder(hps, &r, 2, 2, 0, 0, DB_RAISED));
    RECTL s{60, 10, 100, 40};
    ASSERT_TRUE(WinDrawBorder(hps, &s, 1, 1, 0, 0, DB_DEPRESSED));
    WinReleasePS(hps);
    POINTL o{0, 0};
    WinMapWindowPoints(d.client, HWND_DESKTOP, &o, 1);
    display::Image img = display::compose_screen();
    struct Case {
        LONG x, y;
        uint32_t rgb;
    } cases[] = {
        {10, 39, 0xFFFFFF}, {11, 38, 0xFFFFFF}, {10, 20, 0xFFFFFF},  // raised: light top and left, 2 wide
        {49, 20, 0x808080}, {30, 10, 0x808080}, {30, 11, 0x808080},  // dark right and bottom
        {30, 25, 0xCCCCCC},                                           // inside untouched
        {60, 20, 0x808080}, {80, 39, 0x808080}, {99, 20, 0xFFFFFF}, {80, 10, 0xFFFFFF},
    };
    for (auto& c : cases) EXPECT_EQ(pel(img, o.x + c.x, o.y + c.y), c.rgb) << c.x << "," << c.y;
}

}  // namespace

namespace {

void add_item(HWND m, const char* text, USHORT id, HWND sub = 0, USHORT attr = 0) {
    USHORT style = (*text ? MIS_TEXT : MIS_SEPARATOR) | (sub ? MIS_SUBMENU : 0);
    MENUITEM mi{MIT_END, style, attr, id, sub, 0};
    WinSendMsg(m, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

// How many pels of a colour lie in a rectangle of the screen.
int count_in(const display::Image& img, const RECTL& r, uint32_t rgb) {
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x) n += pel(img, x, y) == rgb;
    return n;
}

RECTL item_on_screen(HWND m, USHORT id) {
    RECTL r{};
    WinSendMsg(m, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r));
    WinMapWindowPoints(m, HWND_DESKTOP, (PPOINTL)&r, 2);
    return r;
}

}  // namespace

TEST(Paint, MenusShowSelectionChecksDisabledItemsAndSubmenuArrows) {
    hab();
    Dialog d("Menus", 100, 300);
    HWND bar = WinCreateWindow(d.frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, d.frame, HWND_TOP, FID_MENU,
                               nullptr, nullptr);
    HWND file = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 10, nullptr, nullptr);
    HWND more = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 11, nullptr, nullptr);
    add_item(more, "Nothing", 31);
    add_item(file, "~Open\tCtrl+O", 21);
    add_item(file, "~Word wrap", 22, 0, MIA_CHECKED);
    add_item(file, "", 0);
    add_item(file, "~Gone", 23, 0, MIA_DISABLED);
    add_item(file, "~More", 24, more);
    add_item(bar, "~File", 1, file);
    add_item(bar, "~Help", 2);
    WinSendMsg(d.frame, WM_UPDATEFRAME, 0, 0);
    pump();
    WinSendMsg(bar, MM_STARTMENUMODE, MPFROMSHORT(TRUE), 0);
    WinSendMsg(file, MM_SELECTITEM, MPFROM2SHORT(21, FALSE), 0);
    pump();
    WinUpdateWindow(d.frame);
    WinUpdateWindow(file);
    display::Image img = display::compose_screen();
    uint32_t hiback = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUHILITEBGND, 0));
    uint32_t ink = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUTEXT, 0));
    uint32_t gray = uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUDISABLEDTEXT, 0));
    RECTL f = item_on_screen(bar, 1), h = item_on_screen(bar, 2);
    EXPECT_GT(count_in(img, f, hiback), (f.xRight - f.xLeft) * (f.yTop - f.yBottom) / 2) << "File is selected";
    EXPECT_EQ(count_in(img, h, hiback), 0);
    EXPECT_GT(count_in(img, h, ink), 3) << "Help's text";
    RECTL open = item_on_screen(file, 21), wrap = item_on_screen(file, 22), gone = item_on_screen(file, 23),
          arrow = item_on_screen(file, 24);
    EXPECT_GT(count_in(img, open, hiback), 0);
    // The check mark sits left of the text, the arrow at the right end.
    EXPECT_GT(count_in(img, RECTL{wrap.xLeft, wrap.yBottom, wrap.xLeft + 18, wrap.yTop}, ink), 5);
    EXPECT_EQ(count_in(img, RECTL{open.xLeft + 2, open.yBottom, open.xLeft + 18, open.yTop}, ink), 0);
    EXPECT_GT(count_in(img, RECTL{arrow.xRight - 16, arrow.yBottom, arrow.xRight, arrow.yTop}, ink), 5);
    EXPECT_EQ(count_in(img, gone, ink), 0) << "a disabled item is gray";
    EXPECT_GT(count_in(img, gone, gray), 5);
    WinSendMsg(bar, MM_ENDMENUMODE, MPFROMSHORT(TRUE), 0);
    pump();
    EXPECT_FALSE(WinIsWindowVisible(file));
    WinDestroyWindow(file);
    WinDestroyWindow(more);
}
