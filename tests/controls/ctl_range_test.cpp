// Sliders, spin buttons, scroll bars and notebooks.
#include "ctltest.h"

using namespace ctltest;

namespace {

// Drives the controls through messages and simulated input, then checks both the state they report
// and the notes the host window recorded. Slider tests go through a helper that fixes the control
// id at 8, and two readers return the arm as a step index or as pixels. The input helpers pump the
// queue before they return, so notes can be counted straight after a click or key. Notes pile up
// within a test, so a step that counts them first clears the list.
class Range : public Controls {
protected:
    // The shaft is 16 pixels shorter than the control, so the widths 216, 116 and 36 used here
    // give ranges of 200, 100 and 20.
    HWND slider(ULONG style, USHORT incs, LONG cx = 216) {
        SLDCDATA cd{sizeof(SLDCDATA), incs, 0, 0, 0};
        return make(WC_SLIDER, "", style, 10, 10, cx, 30, 8, &cd);
    }
    static LONG arm(HWND s) {
        return (LONG)LONGFROMMR(WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 0));
    }
    // The low half of the reply is the arm's pixel position and the high half the length of the
    // range.
    static MRESULT pixels(HWND s) {
        return WinSendMsg(s, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), 0);
    }
};

TEST_F(Range, SliderArmMovesInIncrementsAndPixels) {
    HWND s = slider(SLS_SNAPTOINCREMENT, 11);  // 200 pixels of range, 20 per step
    EXPECT_EQ(SHORT2FROMMR(pixels(s)), 200);
    struct {
        USHORT how;
        LONG set, want_idx, want_px;
    } cases[] = {
        {SMA_INCREMENTVALUE, 3, 3, 60},
        {SMA_INCREMENTVALUE, 99, 10, 200},
        {SMA_RANGEVALUE, 129, 6, 120},  // snaps to the nearest increment
        {SMA_RANGEVALUE, -5, 0, 0},
    };
    for (auto& c : cases) {
        // Index 99 is held to the last step, 10. Pixel 129 is 6.45 steps of 20, so the arm rests
        // on step 6 at pixel 120.
        WinSendMsg(s, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, c.how), MPFROMLONG(c.set));
        EXPECT_EQ(arm(s), c.want_idx) << c.set;
        EXPECT_EQ(SHORT1FROMMR(pixels(s)), c.want_px) << c.set;
    }
    // The last case left the arm at 0, so the keys below start there: right, right, left gives 1.
    notes().clear();
    WinSetFocus(HWND_DESKTOP, s);
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_LEFT);
    EXPECT_EQ(arm(s), 1);
    key(VK_LEFT);
    key(VK_LEFT);
    EXPECT_EQ(arm(s), 0);
    // Five keys were pressed, but the last one found the arm already at 0.
    EXPECT_EQ(count(8, SLN_CHANGE), 4) << "no change at the end of the shaft";

    // A press puts the arm at the nearest increment; the release ends it.
    notes().clear();
    // The 8 here is the shaft's left margin, not the control id. The press falls on pixel 100,
    // which is step 5, and the drag ends on 141, which is 7.05 steps and rounds to 7.
    mouse(s, 8 + 100, 15, WM_BUTTON1DOWN);
    mouse(s, 8 + 141, 15, WM_MOUSEMOVE);
    mouse(s, 8 + 141, 15, WM_BUTTON1UP);
    EXPECT_EQ(arm(s), 7);
    EXPECT_EQ(count(8, SLN_SLIDERTRACK), 2);
    EXPECT_EQ(count(8, SLN_CHANGE), 1);
}

TEST_F(Range, ReadOnlyRibbonTakesPositionsOnlyFromTheProgram) {
    HWND p = slider(SLS_READONLY | SLS_RIBBONSTRIP, 0, 116);
    WinSendMsg(p, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMLONG(37));
    // The shift binds before the OR, so this is 37 in the low half and 100 in the high half.
    EXPECT_EQ(LONGFROMMR(pixels(p)), (ULONG)(37 | 100 << 16));
    click(p, 90, 15);
    WinSetFocus(HWND_DESKTOP, p);
    key(VK_RIGHT);
    EXPECT_EQ(SHORT1FROMMR(pixels(p)), 37);
    // A resize keeps the pixel position within the new range.
    WinSetWindowPos(p, 0, 0, 0, 36, 30, SWP_SIZE);
    // The new range is 36 - 16 = 20, so the old position 37 is cut to 20.
    EXPECT_EQ(LONGFROMMR(pixels(p)), (ULONG)(20 | 20 << 16));
}

TEST_F(Range, SpinButtonKeepsItsValueWithinLimits) {
    HWND sp = make(WC_SPINBUTTON, "", SPBS_MASTER, 10, 10, 100, 24, 32);
    // The entry field is the spin button's first child; it holds the text and takes the focus
    // given to the parent.
    HWND entry = WinQueryWindow(sp, QW_TOP);
    ASSERT_NE(entry, 0u);
    // The upper limit comes first, so the range is 1 to 5.
    WinSendMsg(sp, SPBM_SETLIMITS, MPFROMLONG(5), MPFROMLONG(1));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(sp, SPBM_SETCURRENTVALUE, MPFROMLONG(4), 0)));
    // A value out of range is refused, not clamped, and the 4 set before stays.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(sp, SPBM_SETCURRENTVALUE, MPFROMLONG(9), 0)));
    EXPECT_EQ(text_of(entry), "4");
    WinSetFocus(HWND_DESKTOP, sp);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
    // Starting from 4, the first key gives 5 and the second wraps to 1; both count as an up arrow.
    key(VK_UP);
    key(VK_UP);
    LONG v = 0;
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(sp, SPBM_QUERYVALUE, MPFROMP(&v), 0)));
    EXPECT_EQ(v, 1) << "past the upper limit it wraps to the lower one";
    EXPECT_EQ(count(32, SPBN_UPARROW), 2);
    WinSetWindowText(entry, "abc");
    // Zeroed so that the 1 found below must have been written by the failing query itself.
    v = 0;
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(sp, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE))));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(text_of(entry), "1") << "an invalid text is put right";
}

TEST_F(Range, ScrollBarTellsItsOwnerAndTheOwnerSetsThePosition) {
    HWND sb = make(WC_SCROLLBAR, "", SBS_VERT, 10, 10, 20, 200, 21);
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMSHORT(30), MPFROM2SHORT(0, 100));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 30);
    // Unlike the spin button, the scroll bar clamps: 500 becomes the upper bound 100.
    WinSendMsg(sb, SBM_SETPOS, MPFROMSHORT(500), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 100);
    // Window coordinates start at the bottom, so y = 2 is the lower arrow and y = 197 the upper
    // one of a bar 200 high.
    click(sb, 10, 2);  // the lower arrow
    click(sb, 10, 197);  // the upper arrow
    EXPECT_EQ(count(21, 0, WM_VSCROLL), 4) << "each with its end-of-scroll";
    int down = 0, up = 0;
    for (auto& n : notes()) {
        // The scroll command travels in the high half of mp2, so the code field that count()
        // compares is 0 for these messages.
        down += n.msg == WM_VSCROLL && SHORT2FROMMP(n.mp2) == SB_LINEDOWN;
        up += n.msg == WM_VSCROLL && SHORT2FROMMP(n.mp2) == SB_LINEUP;
    }
    EXPECT_EQ(down, 1);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 100) << "the bar itself does not move";
}

TEST_F(Range, NotebookShowsTheTopPageAndAnnouncesTurns) {
    HWND nb = make(WC_NOTEBOOK, "", BKS_MAJORTABTOP | BKS_TABBEDDIALOG, 10, 10, 400, 300, 40);
    ULONG p1 = LONGFROMMR(WinSendMsg(nb, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
    ULONG p2 = LONGFROMMR(WinSendMsg(nb, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
    // Inserted in front of the others, so the order is p0, p1, p2 while p1 stays on top.
    ULONG p0 = LONGFROMMR(WinSendMsg(nb, BKM_INSERTPAGE, 0, MPFROM2SHORT(BKA_MAJOR, BKA_FIRST)));
    ASSERT_TRUE(p1 && p2 && p0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0))), p0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEID, MPFROMLONG(p0), MPFROM2SHORT(BKA_NEXT, 0))), p1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, 0))), p1) << "the first page made";
    // Both windows start hidden under the object window; attaching them to a page gives them the
    // notebook as parent and shows just the top page's one.
    HWND w1 = WinCreateWindow(HWND_OBJECT, WC_STATIC, "one", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    HWND w2 = WinCreateWindow(HWND_OBJECT, WC_STATIC, "two", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    WinSendMsg(nb, BKM_SETPAGEWINDOWHWND, MPFROMLONG(p1), MPFROMHWND(w1));
    WinSendMsg(nb, BKM_SETPAGEWINDOWHWND, MPFROMLONG(p2), MPFROMHWND(w2));
    EXPECT_TRUE(WinIsWindowVisible(w1));
    EXPECT_FALSE(WinIsWindowVisible(w2));
    EXPECT_EQ(WinQueryWindow(w2, QW_PARENT), nb);
    RECTL r{0, 0, 400, 300};
    // TRUE turns the notebook's rectangle into the page's, in place; the page window must fill
    // that result because its page was made with BKA_AUTOPAGESIZE.
    WinSendMsg(nb, BKM_CALCPAGERECT, MPFROMP(&r), MPFROMLONG(TRUE));
    SWP swp;
    WinQueryWindowPos(w1, &swp);
    EXPECT_EQ(swp.x, r.xLeft);
    EXPECT_EQ(swp.cy, r.yTop - r.yBottom);

    notes().clear();
    // x = 214 lies 10 pixels into the third tab, which belongs to p2.
    click(nb, 102 * 2 + 10, 300 - 10);  // the third tab
    // Fatal on a mismatch, since the next lines index both notes.
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(notes()[0].code, BKN_PAGESELECTEDPENDING);
    EXPECT_EQ(notes()[1].code, BKN_PAGESELECTED);
    EXPECT_FALSE(WinIsWindowVisible(w1));
    EXPECT_TRUE(WinIsWindowVisible(w2));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(p2), 0)), w2);
    WinSendMsg(nb, BKM_DELETEPAGE, MPFROMLONG(p2), MPFROMSHORT(BKA_SINGLE));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGECOUNT, 0, 0)), 2u);
    // Deleting the top page at the end of the book brings up the first page, not its neighbour p1.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, 0))), p0);
}

}  // namespace
