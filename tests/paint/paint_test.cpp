// The Warp 4 look as pels on the screen: frames and title bars, buttons
// and their states, system colours, and the Win* drawing calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display.h"
#include "gpi_window.h"
#include "pmgpi.h"
#include "pmscreen.h"
#include "pmwin.h"

namespace {

// The lambda runs once, at the first call. The display must be chosen before WinInitialize, and
// the queue must exist before windows are created. Each test calls this first, so any of them can
// run alone.
HAB hab() {
    static HAB h = [] {
        setenv("OS2EMU_DISPLAY", "headless", 1);
        HAB a = WinInitialize(0);
        WinCreateMsgQueue(a, 0);
        return a;
    }();
    return h;
}

// Painting is done by dispatched messages, so the tests pump before they take a picture. The limit
// of 10000 keeps a window that posts without end from hanging the run.
void pump() {
    QMSG m;
    for (int i = 0; i < 10000 && WinPeekMsg(hab(), &m, 0, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab(), &m);
}

// Pel at screen position (x, y), origin bottom-left.
uint32_t pel(const display::Image& img, LONG x, LONG y) { return img.at(int(x), img.height - 1 - int(y)); }

// Leaves everything to the default procedure, so the client's background is the system's drawing
// and not the test's.
MRESULT client_proc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(h, msg, mp1, mp2); }

// A visible, active frame of 200 by 120 pels whose lower left corner is at (x, y). The destructor
// destroys the frame and with it the child windows made by add.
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
    // The client is both parent and owner, so positions count from its lower left corner. Each
    // control gets the id 1, so tests must keep the handles to tell them apart.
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
    // Measured from the top: the frame ends at 10 + 120, the border takes b, and half the title
    // bar's height leads to its middle.
    LONG title_y = 10 + 120 - b - th / 2;
    EXPECT_EQ(pel(img, 10 + 40, title_y), 0x000080u);
    // Showing the second dialog activates it, which must turn the first title bar to the face
    // colour without any call on the first window.
    Dialog other("Second", 300, 300);
    pump();
    // An image is a snapshot, so it has to be taken again after each change.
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
    // Maps the control's own origin to the screen, since pel works in screen coordinates.
    WinMapWindowPoints(push, HWND_DESKTOP, &p, 1);
    POINTL q{0, 0};
    WinMapWindowPoints(box, HWND_DESKTOP, &q, 1);
    display::Image up = display::compose_screen();
    // A raised button: light top-left inside its outline, dark bottom-right.
    EXPECT_EQ(pel(up, p.x + 1, p.y + 22), 0xFFFFFFu);
    // The button is 60 by 24, so its outline lies at x 0 and 59 and y 0 and 23. The point (1, 22)
    // is the first pel inside at the top left, (58, 1) the one at the bottom right.
    EXPECT_EQ(pel(up, p.x + 58, p.y + 1), 0x808080u);
    WinSendMsg(push, BM_SETHILITE, MPFROMSHORT(TRUE), 0);
    WinInvalidateRect(push, nullptr, FALSE);
    // The check box's mark: count dark pels inside its box before and after.
    auto ink = [&](const display::Image& img) {
        // Looks at 9 by 10 pels within the box, clear of its edges, and counts pure black only, so
        // an unchecked box gives 0.
        int n = 0;
        for (LONG y = q.y + 5; y < q.y + 15; ++y)
            for (LONG x = q.x + 3; x < q.x + 12; ++x) n += pel(img, x, y) == 0x000000u;
        return n;
    };
    EXPECT_EQ(ink(up), 0);
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), 0);
    WinInvalidateRect(box, nullptr, FALSE);
    // Paints the invalid parts at once, children included, so no pump is needed before the next
    // picture.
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
    // An index that names no colour gives -1, which cannot be mistaken for a colour because those
    // use only the low 24 bits.
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, 5, 0), -1);
    LONG pair[] = {SYSCLR_DIALOGBACKGROUND, 0x336699};
    // The array holds an index followed by its colour, and the 1 counts such pairs, not array
    // elements. The windows repaint by themselves, so pumping is enough.
    ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, 0, 0, 1, pair));
    pump();
    display::Image img = display::compose_screen();
    EXPECT_EQ(pel(img, 400 + 100, 100 + 40), 0x336699u);
    LONG back[] = {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC};
    // System colours are shared by all windows of the process and outlive the dialog; left
    // changed, they would break the gray values other tests expect.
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
    // Drawing through this handle goes straight to the window and counts from the client's lower
    // left corner. It comes after the pump, or a pending paint would cover the borders.
    HPS hps = WinGetPS(d.client);
    ASSERT_NE(hps, 0u);
    // Right and top are exclusive, so this covers x 10 to 49 and y 10 to 39. With a border of 2,
    // the bottom edge takes the rows 10 and 11.
    RECTL r{10, 10, 50, 40};
    ASSERT_TRUE(WinDrawBorder(hps, &r, 2, 2, 0, 0, DB_RAISED));
    RECTL s{60, 10, 100, 40};
    ASSERT_TRUE(WinDrawBorder(hps, &s, 1, 1, 0, 0, DB_DEPRESSED));
    WinReleasePS(hps);
    POINTL o{0, 0};
    // The cases below are relative to the client; o moves them to the screen.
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

// An empty text makes a separator, and a submenu handle adds the submenu style. MIT_END appends,
// so the order of the calls is the order on the screen.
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
    // RECTL has the layout of two points, lower left and upper right, so both corners are mapped
    // with one call and a count of 2. FALSE keeps the query out of submenus, so the menu passed
    // must hold the item itself.
    RECTL r{};
    WinSendMsg(m, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r));
    WinMapWindowPoints(m, HWND_DESKTOP, (PPOINTL)&r, 2);
    return r;
}

}  // namespace

TEST(Paint, MenusShowSelectionChecksDisabledItemsAndSubmenuArrows) {
    hab();
    Dialog d("Menus", 100, 300);
    // The bar is created without a size. FID_MENU makes it the frame's menu, and the frame lays it
    // out when WM_UPDATEFRAME arrives after the items are in.
    HWND bar = WinCreateWindow(d.frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, d.frame, HWND_TOP, FID_MENU,
                               nullptr, nullptr);
    // Submenus wait under HWND_OBJECT, where they are not shown, until menu mode opens them.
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
    // Starting menu mode with TRUE opens the pull-down of the bar's selected item. Only then does
    // selecting item 21 in it have a visible effect.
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
    // The highlight must fill more than half of the item's area, which a few stray pels or a mere
    // outline would not reach.
    EXPECT_GT(count_in(img, f, hiback), (f.xRight - f.xLeft) * (f.yTop - f.yBottom) / 2) << "File is selected";
    EXPECT_EQ(count_in(img, h, hiback), 0);
    EXPECT_GT(count_in(img, h, ink), 3) << "Help's text";
    RECTL open = item_on_screen(file, 21), wrap = item_on_screen(file, 22), gone = item_on_screen(file, 23),
          arrow = item_on_screen(file, 24);
    EXPECT_GT(count_in(img, open, hiback), 0);
    // The check mark sits left of the text, the arrow at the right end.
    EXPECT_GT(count_in(img, RECTL{wrap.xLeft, wrap.yBottom, wrap.xLeft + 18, wrap.yTop}, ink), 5);
    // The unchecked item has no ink in the column where the checked one shows its mark, so the
    // pels counted above are the mark and not the text.
    EXPECT_EQ(count_in(img, RECTL{open.xLeft + 2, open.yBottom, open.xLeft + 18, open.yTop}, ink), 0);
    EXPECT_GT(count_in(img, RECTL{arrow.xRight - 16, arrow.yBottom, arrow.xRight, arrow.yTop}, ink), 5);
    EXPECT_EQ(count_in(img, gone, ink), 0) << "a disabled item is gray";
    // Missing ink alone would also fit an item that was not drawn, so the gray text is counted as
    // well.
    EXPECT_GT(count_in(img, gone, gray), 5);
    WinSendMsg(bar, MM_ENDMENUMODE, MPFROMSHORT(TRUE), 0);
    pump();
    EXPECT_FALSE(WinIsWindowVisible(file));
    // The pull-downs were created under HWND_OBJECT and not under the frame, so the dialog's
    // destructor does not cover them.
    WinDestroyWindow(file);
    WinDestroyWindow(more);
}

namespace {

// Dark text pels in a screen rectangle (inclusive-exclusive).
// Pels near `rgb` (text is smoothed, so only its cores are exact).
int ink_in(const display::Image& img, LONG x0, LONG y0, LONG x1, LONG y1, uint32_t rgb = 0x000000) {
    // Each colour channel may differ by up to 0x50. Against black, 0x404040 still counts as ink
    // and 0x808080 does not.
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 0x50) return false;
        return true;
    };
    int n = 0;
    for (LONG y = y0; y < y1; ++y)
        for (LONG x = x0; x < x1; ++x) n += near(pel(img, x, y), rgb);
    return n;
}

// A container of 300 by 150 at the client's lower left corner, with o as its position on the
// screen. The dialog owns the window, so there is no destructor.
struct Cnr {
    HWND h = 0;
    POINTL o{0, 0};
    static constexpr LONG kW = 300, kH = 150;
    Cnr(Dialog& d, ULONG attrs) {
        h = d.add(WC_CONTAINER, "", CCS_SINGLESEL, 0, 0, kW, kH);
        CNRINFO ci{};
        ci.cb = sizeof ci;
        ci.flWindowAttr = attrs;
        ci.slBitmapOrIcon = SIZEL{16, 16};
        ci.cxTreeIndent = 16;
        // Only the fields named by the CMA_ flags are taken over. A field set above without its
        // flag would have no effect.
        WinSendMsg(h, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON | CMA_CXTREEINDENT));
        WinMapWindowPoints(h, HWND_DESKTOP, &o, 1);
    }
    // A record with room for two columns behind it: an icon and a text.
    struct Rec {
        // The core must stay the first member, because the container hands out and takes records
        // as RECORDCORE pointers. The columns find icon and text by their offsets.
        RECORDCORE core;
        ULONG icon;
        const char* text;
    };
    Rec* add(const char* title, HPOINTER icon, Rec* parent = nullptr) {
        // The message takes the number of bytes wanted beyond the plain record, not the full size.
        auto* r = (Rec*)PVOIDFROMMR(WinSendMsg(h, CM_ALLOCRECORD, MPFROMLONG(sizeof(Rec) - sizeof(RECORDCORE)), MPFROMSHORT(1)));
        // Only the pointer is stored, so the title must live as long as the record; the tests pass
        // literals.
        r->core.pszIcon = r->core.pszName = r->core.pszText = (PSZ)title;
        r->core.hptrIcon = icon;
        r->icon = icon;
        r->text = title;
        // CMA_END appends behind the last sibling. A null parent makes a top-level record, and
        // TRUE asks for the repaint.
        RECORDINSERT ri{sizeof ri, (PRECORDCORE)(uintptr_t)CMA_END, (PRECORDCORE)parent, TRUE, CMA_TOP, 1};
        WinSendMsg(h, CM_INSERTRECORD, MPFROMP(r), MPFROMP(&ri));
        return r;
    }
    // Screen y of the middle of visible row i.
    LONG row_y(int i, LONG header = 0) const {
        CNRINFO ci{};
        WinSendMsg(h, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMSHORT(sizeof ci));
        // With 16-pel icons and a line spacing of 0 a row is 18 high, so row 0 has its middle at
        // o.y + 141 and row 1 at o.y + 123. A heading of 20 lowers both by 20.
        LONG rh = std::max<LONG>(ci.slBitmapOrIcon.cy, 16) + ci.cyLineSpacing + 2;
        return o.y + kH - header - i * rh - rh / 2;
    }
};

TEST(PaintContainer, DetailViewShowsHeadingsColumnsSplitBarAndSelection) {
    hab();
    Dialog d("Details", 20, 400);
    // With SWP_SIZE alone the zeros for the position are ignored. The frame must grow, as 200 by
    // 120 cannot show a container of 300 by 150.
    WinSetWindowPos(d.frame, 0, 0, 0, 360, 220, SWP_SIZE);
    Cnr c(d, CV_DETAIL | CV_MINI | CA_DETAILSVIEWTITLES);
    HPOINTER folder = WinLoadPointer(HWND_DESKTOP, 0, 3810);
    ASSERT_NE(folder, 0u);
    // The container returns a linked list of two column descriptions; they are filled in through
    // pNextFieldInfo and inserted together.
    auto* cols = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(c.h, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(2), 0));
    // Static, because the columns keep pointers to the titles, and arrays, because pTitleData is
    // not a pointer to const.
    static char icon_title[] = "Icon", name_title[] = "Filename";
    cols->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
    cols->pTitleData = icon_title;
    cols->offStruct = offsetof(Cnr::Rec, icon);
    cols->pNextFieldInfo->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
    cols->pNextFieldInfo->pTitleData = name_title;
    cols->pNextFieldInfo->offStruct = offsetof(Cnr::Rec, text);
    FIELDINFOINSERT fi{sizeof fi, (PFIELDINFO)(uintptr_t)CMA_FIRST, TRUE, 2};
    WinSendMsg(c.h, CM_INSERTDETAILFIELDINFO, MPFROMP(cols), MPFROMP(&fi));
    Cnr::Rec* a = c.add("APPS", folder);
    c.add("OS2", folder);
    pump();
    display::Image img = display::compose_screen();
    const LONG header = 20;
    // The field is white; the headings' and the rows' texts are ink on it.
    EXPECT_EQ(pel(img, c.o.x + 250, c.o.y + 20), 0xFFFFFFu);
    EXPECT_GT(ink_in(img, c.o.x, c.o.y + Cnr::kH - header, c.o.x + 120, c.o.y + Cnr::kH), 20) << "headings";
    EXPECT_GT(ink_in(img, c.o.x + 40, c.row_y(0, header) - 6, c.o.x + 120, c.row_y(0, header) + 6), 10) << "APPS";
    // The folder icon's yellow stands in the icon column.
    int yellow = 0;
    for (LONG x = c.o.x; x < c.o.x + 40; ++x)
        for (LONG y = c.row_y(1, header) - 8; y < c.row_y(1, header) + 8; ++y) {
            uint32_t p = pel(img, x, y);
            // Accepts a range of yellows: red above 192, green above 144 and blue below 128. Gray
            // and white fail on the blue.
            yellow += (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x80;
        }
    EXPECT_GT(yellow, 20) << "folder icon";
    // Selecting a record fills its row with the selection colour.
    WinSendMsg(c.h, CM_SETRECORDEMPHASIS, MPFROMP(a), MPFROM2SHORT(TRUE, CRA_SELECTED));
    pump();
    img = display::compose_screen();
    // Taken 5 pels above the row's middle and right of the short name, where only the fill can be.
    // The text itself must have turned white, as the next check shows.
    EXPECT_EQ(pel(img, c.o.x + 100, c.row_y(0, header) + 5), 0x000080u);
    EXPECT_GT(ink_in(img, c.o.x + 40, c.row_y(0, header) - 6, c.o.x + 120, c.row_y(0, header) + 6, 0xFFFFFF), 10);
    // A split bar after the first column: a groove at its x from top to bottom.
    CNRINFO ci{};
    ci.cb = sizeof ci;
    // The first column is the last one left of the bar, so the name column starts anew on the
    // right of it.
    ci.pFieldInfoLast = cols;
    ci.xVertSplitbar = 150;
    WinSendMsg(c.h, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR));
    pump();
    img = display::compose_screen();
    // One height near the bottom, one in a row and one in the headings show that the groove runs
    // through the full height.
    for (LONG y : {c.o.y + 10, c.row_y(1, header), c.o.y + Cnr::kH - 10}) {
        EXPECT_EQ(pel(img, c.o.x + 150, y), 0x808080u) << y;
        EXPECT_EQ(pel(img, c.o.x + 152, y), 0xFFFFFFu) << y;
    }
    EXPECT_GT(ink_in(img, c.o.x + 153, c.row_y(1, header) - 6, c.o.x + 220, c.row_y(1, header) + 6), 10)
        << "the name column moved behind the bar";
    WinDestroyPointer(folder);
}

TEST(PaintContainer, TreeIndentsChildrenWithMarkersAndLines) {
    hab();
    Dialog d("Tree", 420, 400);
    WinSetWindowPos(d.frame, 0, 0, 0, 360, 220, SWP_SIZE);
    Cnr c(d, CV_TREE | CA_TREELINE);
    // With FALSE this is the system's own pointer and not a copy, so it is not destroyed at the
    // end, unlike one from WinLoadPointer.
    HPOINTER folder = WinQuerySysPointer(HWND_DESKTOP, SPTR_FOLDER, FALSE);
    Cnr::Rec* root = c.add("Root", folder);
    c.add("Child", folder, root);
    c.add("Sibling", folder);
    pump();
    display::Image img = display::compose_screen();
    // Collapsed: Root with a plus in its marker, then Sibling; the child hides.
    LONG mx = c.o.x + 2 + 8, y0 = c.row_y(0);
    // Two pels above the middle only the upright of a plus is black. A minus has just the level
    // stroke, which is why the check after expanding looks at the middle row, two pels to the
    // left.
    EXPECT_EQ(pel(img, mx, y0 + 2), 0x000000u) << "the plus's upright";
    EXPECT_GT(ink_in(img, c.o.x + 40, c.row_y(1) - 6, c.o.x + 120, c.row_y(1) + 6), 10) << "Sibling";
    WinSendMsg(c.h, CM_EXPANDTREE, MPFROMP(root), 0);
    pump();
    img = display::compose_screen();
    EXPECT_NE(pel(img, mx, y0 + 2), 0x000000u) << "a minus once expanded";
    EXPECT_EQ(pel(img, mx - 2, y0), 0x000000u);
    // The child's text starts one indent further right than its parent's.
    auto first_ink = [&](LONG y) {
        // Searches column by column, so the result is the leftmost black pel. It starts at 20 to
        // skip the marker and gives -1 if the row holds no ink.
        for (LONG x = c.o.x + 20; x < c.o.x + 200; ++x)
            for (LONG dy = -5; dy <= 5; ++dy)
                if (pel(img, x, y + dy) == 0x000000u) return x;
        return LONG(-1);
    };
    // Once expanded, row 1 is the child and no longer Sibling.
    LONG parent_x = first_ink(c.row_y(0)), child_x = first_ink(c.row_y(1));
    ASSERT_GT(parent_x, 0);
    // 16 is the cxTreeIndent set by Cnr; the 2 pels of play allow for letters that begin at
    // different distances.
    EXPECT_NEAR(child_x - parent_x, 16, 2);
    // The tree line runs down from the root's marker past the child's row.
    int dots = 0;
    for (LONG y = c.row_y(1) - 8; y < c.row_y(1) + 8; ++y) dots += pel(img, mx, y) == 0x808080u;
    // Of the 16 pels beside the child's row, four in gray are enough, so a dotted line passes as
    // well as a solid one.
    EXPECT_GT(dots, 3);
}

}  // namespace

namespace {

bool yellowish(uint32_t p) { return (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) < 0x80; }

// Takes the test for a pel as a plain function pointer, so a lambda passed here must not capture
// anything.
int count_in(const display::Image& img, LONG x0, LONG y0, LONG x1, LONG y1, bool (*want)(uint32_t)) {
    int n = 0;
    for (LONG y = y0; y < y1; ++y)
        for (LONG x = x0; x < x1; ++x) n += want(pel(img, x, y));
    return n;
}

TEST(PaintIcons, PointersStaticsAndFileIcons) {
    hab();
    Dialog d("Icons", 600, 50);
    WinSetWindowPos(d.frame, 0, 0, 0, 300, 200, SWP_SIZE);
    HPOINTER folder = WinLoadPointer(HWND_DESKTOP, 0, 3810);
    ASSERT_NE(folder, 0u);
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 4321), 0u) << "no such resource";
    HWND icon = d.add(WC_STATIC, "", SS_ICON, 10, 10, 40, 40);
    WinSendMsg(icon, SM_SETHANDLE, MPFROMLONG(folder), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(icon, SM_QUERYHANDLE, 0, 0)), (LONG)folder);
    pump();
    POINTL o{0, 0};
    WinMapWindowPoints(d.client, HWND_DESKTOP, &o, 1);
    display::Image img = display::compose_screen();
    // The static centres the 32-pel icon; its clear corners show the face.
    EXPECT_GT(count_in(img, o.x + 14, o.y + 14, o.x + 46, o.y + 46, yellowish), 300);
    // The static is 40 wide at 10 and the icon 32, which leaves 4 on each side: the icon covers 14
    // to 45, and this is its top left corner.
    EXPECT_EQ(pel(img, o.x + 14, o.y + 45), 0xCCCCCCu);

    // Drawn by hand: a mini icon stays within 16 pels, a halftoned one leaves every other pel.
    HPS hps = WinGetPS(d.client);
    ASSERT_TRUE(WinDrawPointer(hps, 100, 10, folder, DP_MINI));
    ASSERT_TRUE(WinDrawPointer(hps, 140, 10, folder, DP_HALFTONED));
    // A handle that names no pointer is refused with FALSE.
    EXPECT_FALSE(WinDrawPointer(hps, 0, 0, 0x12345, DP_NORMAL));
    // File icons: a folder for a directory, a page for a file.
    HPOINTER dir = WinLoadFileIcon("Z:\\tmp", FALSE), page = WinLoadFileIcon("Z:\\bin\\sh", FALSE);
    EXPECT_EQ(WinLoadFileIcon("Z:\\no\\such\\thing", FALSE), 0u);
    ASSERT_NE(dir, 0u);
    ASSERT_NE(page, 0u);
    WinDrawPointer(hps, 180, 10, dir, DP_NORMAL);
    WinDrawPointer(hps, 220, 10, page, DP_NORMAL);
    WinReleasePS(hps);
    img = display::compose_screen();
    EXPECT_GT(count_in(img, o.x + 100, o.y + 10, o.x + 116, o.y + 26, yellowish), 80);
    // A pointer drawn at full size would reach x 132, so the strip right of the 16 mini pels must
    // hold no yellow.
    EXPECT_EQ(count_in(img, o.x + 116, o.y + 10, o.x + 136, o.y + 50, yellowish), 0);
    // The full icon shows more than 300 yellow pels in 32 by 32. Leaving out every other one must
    // bring the number below 320 without emptying the picture.
    int half = count_in(img, o.x + 140, o.y + 10, o.x + 172, o.y + 42, yellowish);
    EXPECT_GT(half, 150);
    EXPECT_LT(half, 320);
    EXPECT_GT(count_in(img, o.x + 180, o.y + 10, o.x + 212, o.y + 42, yellowish), 300);
    EXPECT_GT(count_in(img, o.x + 220, o.y + 10, o.x + 252, o.y + 42, [](uint32_t p) { return p == 0xFFFFFFu; }), 200);
    // Icons from WinLoadFileIcon are given back with WinFreeFileIcon, the loaded pointer with
    // WinDestroyPointer.
    EXPECT_TRUE(WinFreeFileIcon(dir));
    EXPECT_TRUE(WinFreeFileIcon(page));
    EXPECT_TRUE(WinDestroyPointer(folder));

    // A bitmap button shows the program's bitmap its text names, halftoned while disabled.
    gpi_add_bitmap_resource(NULLHANDLE, 4711, display::Image(12, 10, 0xEE0000));
    // The text "#4711" refers to the number under which the bitmap was registered above.
    HWND pic = d.add(WC_BUTTON, "#4711", BS_PUSHBUTTON | BS_BITMAP, 60, 60, 40, 30);
    pump();
    POINTL b{0, 0};
    WinMapWindowPoints(pic, HWND_DESKTOP, &b, 1);
    auto red = [](uint32_t p) { return p == 0xEE0000u; };
    img = display::compose_screen();
    // The bitmap is 12 by 10 and drawn unscaled, which makes exactly 120 red pels. Disabled, every
    // other pel is left out and 60 remain.
    EXPECT_EQ(count_in(img, b.x, b.y, b.x + 40, b.y + 30, red), 120);
    WinEnableWindow(pic, FALSE);
    pump();
    img = display::compose_screen();
    EXPECT_EQ(count_in(img, b.x, b.y, b.x + 40, b.y + 30, red), 60);
}

}  // namespace
