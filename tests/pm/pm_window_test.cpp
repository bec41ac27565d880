// Windows, classes, the tree, window words, texts and presentation parameters.
#include <cstring>
#include <mutex>
#include <vector>

#include "pmtest.h"

using namespace pmtest;

namespace {

struct Seen {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1, mp2;
};
// Guards g_seen, since record_proc runs on whichever thread owns the window.
std::mutex g_seen_m;
std::vector<Seen> g_seen;

MRESULT record_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    {
        // The lock ends with this block, before the default procedure runs. That call may send
        // more messages to record_proc, and locking a std::mutex twice on one thread would hang.
        std::lock_guard<std::mutex> lk(g_seen_m);
        g_seen.push_back({hwnd, msg, mp1, mp2});
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Hands over all messages recorded since the last call and starts afresh. Tests also call it just
// to discard what their setup caused. The explicit clear() is needed because a moved-from vector
// has no guaranteed content.
std::vector<Seen> take_seen() {
    std::lock_guard<std::mutex> lk(g_seen_m);
    auto v = std::move(g_seen);
    g_seen.clear();
    return v;
}

// Drains the whole record, not just the entries for msg. A second call for another message after
// the same action finds nothing, so tests that need several kinds use take_seen() once.
std::vector<HWND> seen_for(ULONG msg) {
    std::vector<HWND> out;
    for (auto& s : take_seen())
        if (s.msg == msg) out.push_back(s.hwnd);
    return out;
}

class PmWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so registering "rec" again must succeed. Its 16 bytes of window
        // words set the limit that the window word test probes.
        ASSERT_TRUE(WinRegisterClass(hab(), "rec", record_proc, 0, 16));
        take_seen();
    }
    // A 10 by 10 window at the origin. By default it goes on top of its siblings, so the newest
    // child comes first in z-order.
    HWND make(HWND parent, ULONG id = 0, ULONG style = 0, HWND behind = HWND_TOP) {
        return WinCreateWindow(parent, "rec", "t", style, 0, 0, 10, 10, 0, behind, id, nullptr, nullptr);
    }
};

TEST_F(PmWindow, HandlesStartAboveTwoToTheThirtyFirstAndCreationSendsCreateThenSize) {
    HWND a = make(HWND_OBJECT);
    ASSERT_GE(a, 0x80000001u);
    // Exactly these two messages are expected for an object window. The low half of WM_SIZE's mp2
    // is the new width, the 10 that make() passes.
    auto seen = take_seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, (ULONG)WM_CREATE);
    EXPECT_EQ(seen[1].msg, (ULONG)WM_SIZE);
    EXPECT_EQ(SHORT1FROMMP(seen[1].mp2), 10);
    HWND b = make(HWND_OBJECT);
    EXPECT_GT(b, a);
    EXPECT_EQ(class_of(a), "rec");
    EXPECT_TRUE(WinDestroyWindow(a));
    EXPECT_TRUE(WinDestroyWindow(b));
    EXPECT_FALSE(WinIsWindow(hab(), a));
}

TEST_F(PmWindow, UnknownClassOrParentFailsAndCreateCanRefuse) {
    EXPECT_EQ(WinCreateWindow(HWND_OBJECT, "no such class", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(make(0x80FFFFFFu), 0u);
    // Answering TRUE to WM_CREATE refuses the creation, and WinCreateWindow then returns 0 instead
    // of a handle.
    WinRegisterClass(hab(), "refuse", [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        return m == WM_CREATE ? MRFROMLONG(TRUE) : WinDefWindowProc(h, m, a, b);
    }, 0, 0);
    EXPECT_EQ(WinCreateWindow(HWND_OBJECT, "refuse", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
    CLASSINFO ci;
    ASSERT_TRUE(WinQueryClassInfo(hab(), "rec", &ci));
    EXPECT_EQ(ci.cbWindowData, 16u);
    // The frame class is built in, so it is found without being registered here.
    EXPECT_TRUE(WinQueryClassInfo(hab(), WC_FRAME, &ci));
}

TEST_F(PmWindow, TreeKeepsZOrderAndAnswersEveryRelation) {
    HWND p = make(HWND_OBJECT);
    HWND a = make(p, 1), b = make(p, 2), c = make(p, 3, 0, HWND_BOTTOM);
    // b went on top of a, c below everything: b a c.
    EXPECT_EQ(WinQueryWindow(p, QW_TOP), b);
    EXPECT_EQ(WinQueryWindow(p, QW_BOTTOM), c);
    EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
    EXPECT_EQ(WinQueryWindow(a, QW_PREV), b);
    EXPECT_EQ(WinQueryWindow(c, QW_NEXT), 0u);
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), p);
    EXPECT_EQ(WinWindowFromID(p, 3), c);
    EXPECT_EQ(WinWindowFromID(p, 9), 0u);

    HENUM e = WinBeginEnumWindows(p);
    std::vector<HWND> order;
    // The enumeration runs from the top of the z-order down, and a handle of 0 ends it.
    for (HWND h; (h = WinGetNextWindow(e)) != 0;) order.push_back(h);
    EXPECT_TRUE(WinEndEnumWindows(e));
    EXPECT_EQ(order, (std::vector<HWND>{b, a, c}));

    // With SWP_ZORDER alone the zero position and size are ignored.
    EXPECT_TRUE(WinSetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(WinQueryWindow(p, QW_TOP), c);

    HWND q = make(HWND_OBJECT);
    // Takes a out of p's children, so it is now q's destruction that removes it.
    EXPECT_TRUE(WinSetParent(a, q, FALSE));
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), q);
    EXPECT_TRUE(WinIsChild(a, q));
    EXPECT_FALSE(WinSetParent(q, a, FALSE)) << "a window cannot move under its own descendant";
    // Ownership is separate from the tree: b is owned by q but remains a child of p.
    EXPECT_TRUE(WinSetOwner(b, q));
    EXPECT_EQ(WinQueryWindow(b, QW_OWNER), q);
    EXPECT_EQ(WinQueryDesktopWindow(hab(), 0), HWND_DESKTOP);
    WinDestroyWindow(p);
    WinDestroyWindow(q);
}

TEST_F(PmWindow, DestroyTellsTheWindowThenItsDescendantsAndRemovesThemAll) {
    HWND p = make(HWND_OBJECT);
    HWND c = make(p);
    HWND g = make(c);
    HWND other = make(HWND_OBJECT);
    // Drops the creation messages, so the record holds just what the destruction sends.
    take_seen();
    EXPECT_TRUE(WinDestroyWindow(p));
    EXPECT_EQ(seen_for(WM_DESTROY), (std::vector<HWND>{p, c, g}));
    for (HWND h : {p, c, g}) EXPECT_FALSE(WinIsWindow(hab(), h));
    EXPECT_TRUE(WinIsWindow(hab(), other));
    // p is already gone, so destroying it again fails. The desktop cannot be destroyed at all.
    EXPECT_FALSE(WinDestroyWindow(p));
    EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
    WinDestroyWindow(other);
}

TEST_F(PmWindow, DestroyTakesTheOwnedWindowsFirstAndLeavesOthers) {
    HWND p = make(HWND_DESKTOP), c = make(p);
    HWND dialog = make(HWND_DESKTOP), inner = make(HWND_DESKTOP), popup = make(HWND_OBJECT);
    HWND keep = make(HWND_DESKTOP);
    WinSetOwner(dialog, p);
    WinSetOwner(inner, dialog);  // owned by an owned window
    WinSetOwner(popup, c);       // owned by a child
    WinSetOwner(keep, HWND_DESKTOP);
    take_seen();
    EXPECT_TRUE(WinDestroyWindow(p));
    // Owned windows go before their owners at each level: dialog first gives up inner, then goes
    // itself, then popup goes because its owner c is in p's tree. Only then does p hear of it,
    // followed by its child c.
    EXPECT_EQ(seen_for(WM_DESTROY), (std::vector<HWND>{inner, dialog, popup, p, c}));
    for (HWND h : {p, c, dialog, inner, popup}) EXPECT_FALSE(WinIsWindow(hab(), h)) << std::hex << h;
    EXPECT_TRUE(WinIsWindow(hab(), keep));
    WinDestroyWindow(keep);

    // Two windows that own each other go together, once each.
    HWND x = make(HWND_OBJECT), y = make(HWND_OBJECT);
    WinSetOwner(x, y);
    WinSetOwner(y, x);
    take_seen();
    EXPECT_TRUE(WinDestroyWindow(x));
    // Destroying x first destroys y, which it is owned by and also owns. y in turn owns x, but x
    // is already being destroyed, so the circle stops there and each window gets one WM_DESTROY.
    EXPECT_EQ(seen_for(WM_DESTROY), (std::vector<HWND>{y, x}));
    EXPECT_FALSE(WinIsWindow(hab(), y));
}

TEST_F(PmWindow, WindowWordsStyleIdAndSubclassing) {
    HWND w = make(HWND_OBJECT, 42, WS_GROUP);
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 42);
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE), (ULONG)WS_GROUP);
    // The last argument is the mask of bits to change, the one before it their new values.
    // WS_GROUP is in the mask but not in the values, so it is cleared while WS_TABSTOP is set.
    EXPECT_TRUE(WinSetWindowBits(w, QWL_STYLE, WS_TABSTOP, WS_TABSTOP | WS_GROUP));
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE), (ULONG)WS_TABSTOP);
    int marker = 0;
    EXPECT_EQ(WinQueryWindowPtr(w, QWP_USER), nullptr);
    EXPECT_TRUE(WinSetWindowPtr(w, QWP_USER, &marker));
    EXPECT_EQ(WinQueryWindowPtr(w, QWP_USER), &marker);
    // A ULONG takes four bytes, so offset 12 fills bytes 12 to 15, the last that fit in 16. Offset
    // 13 would need byte 16.
    EXPECT_TRUE(WinSetWindowULong(w, 12, 0xDEADBEEF));
    EXPECT_EQ(WinQueryWindowULong(w, 12), 0xDEADBEEFu);
    EXPECT_FALSE(WinSetWindowULong(w, 13, 1)) << "past the class's 16 bytes";
    EXPECT_TRUE(WinSetWindowUShort(w, QWS_ID, 7));
    EXPECT_EQ(WinWindowFromID(HWND_OBJECT, 7), w);

    // Static because a lambda with captures cannot become a plain window procedure pointer. It is
    // reset separately, as a static keeps its value if the test runs again.
    static int sub_calls;
    sub_calls = 0;
    PFNWP old = WinSubclassWindow(w, [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        sub_calls++;
        return record_proc(h, m, a, b);
    });
    EXPECT_EQ(old, (PFNWP)record_proc);
    // The answer comes from the default procedure, by way of the lambda and record_proc, so the
    // subclass both sees the message and passes it on.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_HITTEST, 0, 0)), (ULONG)HT_NORMAL);
    EXPECT_EQ(sub_calls, 1);
    PFNWP current = (PFNWP)WinQueryWindowPtr(w, QWP_PFNWP);
    // Subclassing returns the procedure it replaces, so this compares that with the window word
    // and puts the old one back in the same call.
    EXPECT_EQ(current, WinSubclassWindow(w, old));
    WinDestroyWindow(w);
}

TEST_F(PmWindow, TextIsKeptAndCopiedSafely) {
    HWND w = make(HWND_OBJECT);
    EXPECT_TRUE(WinSetWindowText(w, "Hello, world"));
    EXPECT_EQ(WinQueryWindowTextLength(w), 12);
    char small[6];
    // Six bytes hold five characters and the terminator, and the returned length leaves the
    // terminator out.
    EXPECT_EQ(WinQueryWindowText(w, sizeof small, small), 5);
    EXPECT_STREQ(small, "Hello");
    EXPECT_EQ(seen_for(WM_SETWINDOWPARAMS).size(), 1u);
    EXPECT_TRUE(WinSetWindowText(w, nullptr));
    EXPECT_EQ(text_of(w), "");
    WinDestroyWindow(w);
}

TEST_F(PmWindow, PresentationParametersInheritUnlessAskedNotTo) {
    HWND p = make(HWND_OBJECT);
    HWND c = make(p);
    const char font[] = "9.WarpSans";
    // sizeof counts the terminator too, so the value is 11 bytes long, and the query below must
    // return the same 11.
    ASSERT_TRUE(WinSetPresParam(p, PP_FONTNAMESIZE, sizeof font, (PVOID)font));
    EXPECT_EQ(seen_for(WM_PRESPARAMCHANGED), (std::vector<HWND>{p}));
    char buf[64] = {};
    ULONG found = 0;
    // c has no font of its own, so the search climbs to p. found reports which of the requested
    // attributes matched.
    EXPECT_EQ(WinQueryPresParam(c, PP_FONTNAMESIZE, 0, &found, sizeof buf, buf, 0), sizeof font);
    EXPECT_STREQ(buf, font);
    EXPECT_EQ(found, (ULONG)PP_FONTNAMESIZE);
    EXPECT_EQ(WinQueryPresParam(c, PP_FONTNAMESIZE, 0, nullptr, sizeof buf, buf, QPF_NOINHERIT), 0u);
    ULONG rgb = 0x112233;
    WinSetPresParam(c, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
    ULONG got = 0;
    // Two attributes are asked for and only the second is set, so found must name that one. The
    // result is the four bytes of the ULONG.
    EXPECT_EQ(WinQueryPresParam(c, PP_BACKGROUNDCOLORINDEX, PP_BACKGROUNDCOLOR, &found, sizeof got, &got, 0), 4u);
    EXPECT_EQ(got, rgb);
    EXPECT_EQ(found, (ULONG)PP_BACKGROUNDCOLOR);
    char tiny[3];
    EXPECT_EQ(WinQueryPresParam(c, PP_FONTNAMESIZE, 0, nullptr, sizeof tiny, tiny, 0), 3u) << "never overruns";
    // c never held a copy of the font, so removing it from p leaves c's query with nothing.
    EXPECT_TRUE(WinRemovePresParam(p, PP_FONTNAMESIZE));
    EXPECT_EQ(WinQueryPresParam(c, PP_FONTNAMESIZE, 0, nullptr, sizeof buf, buf, 0), 0u);
    WinDestroyWindow(p);
}

TEST_F(PmWindow, GeometryMapsAndHitsThroughTheTree) {
    HWND p = WinCreateWindow(HWND_DESKTOP, "rec", "", WS_VISIBLE, 100, 200, 300, 300, 0, HWND_TOP, 0, nullptr, nullptr);
    HWND c = WinCreateWindow(p, "rec", "", WS_VISIBLE, 10, 20, 50, 50, 0, HWND_TOP, 0, nullptr, nullptr);
    take_seen();
    POINTL pt{5, 5};
    // Converts pt in place: 5 + 10 + 100 = 115 across and 5 + 20 + 200 = 225 up. The hit tests
    // below reuse the result.
    EXPECT_TRUE(WinMapWindowPoints(c, HWND_DESKTOP, &pt, 1));
    EXPECT_EQ(pt.x, 115);
    EXPECT_EQ(pt.y, 225);
    // TRUE descends to the innermost window under the point, FALSE stops at the desktop's direct
    // child.
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE), c);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &pt, FALSE), p);
    EXPECT_TRUE(WinSetWindowPos(c, 0, 1, 2, 30, 40, SWP_MOVE | SWP_SIZE));
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(c, &swp));
    EXPECT_EQ(swp.x, 1);
    EXPECT_EQ(swp.y, 2);
    EXPECT_EQ(swp.cx, 30);
    EXPECT_EQ(swp.cy, 40);
    auto seen = take_seen();
    // Without this flag the loop would pass even if no WM_SIZE had come. In that message mp1 holds
    // the old size and mp2 the new one, width in the low half and height in the high half.
    bool sized = false;
    for (auto& s : seen)
        if (s.msg == WM_SIZE && s.hwnd == c) {
            sized = true;
            EXPECT_EQ(SHORT1FROMMP(s.mp1), 50);
            EXPECT_EQ(SHORT2FROMMP(s.mp2), 40);
        }
    EXPECT_TRUE(sized);
    RECTL r;
    // The rectangle is in the window's own coordinates, so it starts at 0, 0 and the position 1, 2
    // does not show in it.
    WinQueryWindowRect(c, &r);
    EXPECT_EQ(r.xRight, 30);
    EXPECT_EQ(r.yTop, 40);

    EXPECT_TRUE(WinIsWindowVisible(c));
    WinShowWindow(p, FALSE);
    EXPECT_FALSE(WinIsWindowVisible(c)) << "a hidden parent hides its children";
    // Only p is told. c keeps its own visible style and is merely out of sight through its parent.
    EXPECT_EQ(seen_for(WM_SHOW), (std::vector<HWND>{p}));
    EXPECT_TRUE(WinEnableWindow(c, FALSE));
    EXPECT_FALSE(WinIsWindowEnabled(c));
    EXPECT_EQ(seen_for(WM_ENABLE), (std::vector<HWND>{c}));
    WinDestroyWindow(p);
}

}  // namespace
