// List boxes, combo boxes and button groups driven by mouse and keys.
#include "ctltest.h"

using namespace ctltest;

namespace {

class List : public Controls {
protected:
    // Builds a list box 160 pixels high and fills it in the given order. The click positions in
    // the tests rest on this height and on 16-pixel rows, with y counted from the bottom.
    HWND list(ULONG style, std::initializer_list<const char*> items, USHORT id = 7) {
        HWND l = make(WC_LISTBOX, "", style, 10, 10, 200, 160, id);  // 10 rows of 16 pixels
        for (const char* t : items) WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
        return l;
    }
    static LONG selected(HWND l, SHORT after = LIT_FIRST) {
        // The cast to SHORT turns the answer for "none" into -1, so callers can compare with it
        // and loops can end on a negative value.
        return (SHORT)SHORT1FROMMR(WinSendMsg(l, LM_QUERYSELECTION, MPFROMSHORT(after), 0));
    }
    // room counts the terminating zero and must not exceed the 64 bytes of buf.
    static std::string item(HWND l, LONG i, int room = 64) {
        char buf[64];
        WinSendMsg(l, LM_QUERYITEMTEXT, MPFROM2SHORT(i, room), MPFROMP(buf));
        return buf;
    }
};

TEST_F(List, ItemsGoWhereAskedAndTextsAreCutToTheBuffer) {
    HWND l = list(0, {});
    struct {
        SHORT where;
        const char* text;
        LONG index;
    } cases[] = {{LIT_END, "pear", 0}, {LIT_SORTASCENDING, "apple", 0}, {LIT_SORTASCENDING, "fig", 1}, {1, "date", 1}};
    // The order of the cases matters, as the list grows with them: pear; apple, pear; apple, fig,
    // pear; apple, date, fig, pear.
    for (auto& c : cases) EXPECT_EQ((LONG)LONGFROMMR(WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(c.where), MPFROMP(c.text))), c.index) << c.text;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_QUERYITEMCOUNT, 0, 0)), 4u);
    EXPECT_EQ(item(l, 0), "apple");
    EXPECT_EQ(item(l, 2), "fig");
    EXPECT_EQ(item(l, 3), "pear");
    EXPECT_EQ(item(l, 1, 4), "dat") << "room for three characters and the zero";
    EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST), MPFROMP("PE"))), 3u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_DELETEITEM, MPFROMSHORT(0), 0)), 3u);
    EXPECT_EQ(item(l, 0), "date");
}

TEST_F(List, SingleSelectionFollowsClicksAndKeysAndTellsTheOwner) {
    HWND l = list(0, {"a", "b", "c", "d"});
    EXPECT_EQ(selected(l, LIT_CURSOR), -1) << "nothing selected yet";
    // y is 123, which is 37 pixels below the top; 37 / 16 gives row 2.
    click(l, 20, 160 - 16 * 2 - 5);  // third row from the top
    EXPECT_EQ(selected(l), 2);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), l);
    EXPECT_EQ(count(7, LN_SELECT), 1);
    key(VK_DOWN);
    EXPECT_EQ(selected(l, LIT_CURSOR), 3);
    key(VK_DOWN);
    EXPECT_EQ(selected(l), 3) << "stays on the last item";
    // The click and the first Down changed the selection; the second Down had nowhere to go.
    EXPECT_EQ(count(7, LN_SELECT), 2) << "no notification without a change";
    key(VK_HOME);
    EXPECT_EQ(selected(l), 0);
    EXPECT_EQ(selected(l, 0), -1) << "one selected item only";
    key(VK_NEWLINE);
    mouse(l, 20, 150, WM_BUTTON1DBLCLK);
    EXPECT_EQ(count(7, LN_ENTER), 2);
    // A y of 40 is 120 pixels below the top, past the 64 pixels that four rows take. The selection
    // stays where Home put it.
    click(l, 20, 40);  // below the items
    EXPECT_EQ(selected(l), 0);
}

TEST_F(List, RowsGrowWithTheFontUnlessTheirHeightWasSet) {
    HWND l = list(0, {"one", "two", "three"});
    // The click lies 21 pixels below the top: in row 1 while rows are 16 pixels high, in row 0
    // once they are taller than that. The same point is clicked three times, so just the row
    // height changes the answer.
    click(l, 20, 160 - 1 - 20);
    EXPECT_EQ(selected(l), 1) << "rows of 16 pixels in the default font";
    WinSetPresParam(l, PP_FONTNAMESIZE, 12, (PVOID) "18.WarpSans");
    click(l, 20, 160 - 1 - 20);
    EXPECT_EQ(selected(l), 0) << "an 18-point row is taller than 21 pixels";
    // The height has to be set before the next font change, which would otherwise make the rows
    // grow again and put the click in row 0.
    WinSendMsg(l, LM_SETITEMHEIGHT, MPFROMLONG(16), 0);
    WinSetPresParam(l, PP_FONTNAMESIZE, 12, (PVOID) "20.WarpSans");
    click(l, 20, 160 - 1 - 20);
    EXPECT_EQ(selected(l), 1) << "a height set by the application stays";
}

TEST_F(List, MultipleSelectionTogglesItems) {
    HWND l = list(LS_MULTIPLESEL, {"a", "b", "c", "d"});
    click(l, 20, 155);
    // The two clicks hit rows 0 and 2, at 5 and 37 pixels below the top. Down then moves the
    // cursor to row 3 without selecting it, and Space selects it.
    click(l, 20, 155 - 32);
    WinSetFocus(HWND_DESKTOP, l);
    key(VK_DOWN);
    key(VK_SPACE);
    std::vector<LONG> got;
    // The index found is the point after which the next search starts, so the loop collects the
    // selected items in order and ends at -1.
    for (LONG i = selected(l, LIT_FIRST); i >= 0; i = selected(l, (SHORT)i)) got.push_back(i);
    EXPECT_EQ(got, (std::vector<LONG>{0, 2, 3}));
    click(l, 20, 155);
    EXPECT_EQ(selected(l), 2) << "a second click unselects";
    WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), 0);
    EXPECT_EQ(selected(l), -1);
}

class Combo : public Controls {};

TEST_F(Combo, EntryAndListAgreeAndTheOwnerHearsEachChange) {
    HWND c = make(WC_COMBOBOX, "start", CBS_DROPDOWN, 10, 10, 200, 130, 4);
    HWND entry = WinWindowFromID(c, CBID_EDIT), lb = WinWindowFromID(c, CBID_LIST);
    ASSERT_NE(entry, 0u);
    ASSERT_NE(lb, 0u);
    EXPECT_EQ(text_of(entry), "start");
    for (const char* t : {"red", "green", "blue"}) WinSendMsg(c, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0)), 3u) << "list messages reach the list";
    EXPECT_FALSE(WinIsWindowVisible(lb)) << "the list is down only when dropped";

    // Typing goes to the entry field; the combo box's text follows.
    WinSetFocus(HWND_DESKTOP, c);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
    // The caret starts before the text, so the "!" lands in front of "start".
    type("!");
    EXPECT_EQ(text_of(c), "!start");
    EXPECT_GE(count(4, CBN_EFCHANGE), 1);

    // Arrow keys browse the list and put the item into the entry field.
    notes().clear();
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(c, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), 0)), 1);
    EXPECT_EQ(text_of(c), "green");
    EXPECT_EQ(count(4, CBN_LBSELECT), 2);
    EXPECT_EQ(count(4, CBN_EFCHANGE), 2);

    key(VK_F4);
    EXPECT_TRUE(WinIsWindowVisible(lb));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, 0, 0)));
    key(VK_NEWLINE);
    EXPECT_FALSE(WinIsWindowVisible(lb));
    EXPECT_EQ(count(4, CBN_ENTER), 1);
    WinSetWindowText(c, "set");
    EXPECT_EQ(text_of(entry), "set");
}

class Buttons : public Controls {};

TEST_F(Buttons, AutoRadioButtonsUncheckTheirGroupOnly) {
    // Children stand in reverse creation order (each goes on top); the
    // WS_GROUP button starts the second group.
    HWND r4 = make(WC_BUTTON, "four", BS_AUTORADIOBUTTON, 10, 130, 80, 20, 14);
    HWND r3 = make(WC_BUTTON, "three", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 80, 20, 13);
    HWND r2 = make(WC_BUTTON, "two", BS_AUTORADIOBUTTON, 10, 70, 80, 20, 12);
    HWND r1 = make(WC_BUTTON, "one", BS_AUTORADIOBUTTON | WS_GROUP, 10, 40, 80, 20, 11);
    // Reads the check states in the order r1 to r4, so the first two numbers are one group and the
    // last two the other.
    auto checked = [&] {
        std::vector<int> v;
        for (HWND b : {r1, r2, r3, r4}) v.push_back((int)SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, 0, 0)));
        return v;
    };
    click(r1, 5, 5);
    click(r3, 5, 5);
    EXPECT_EQ(checked(), (std::vector<int>{1, 0, 1, 0}));
    click(r2, 5, 5);
    EXPECT_EQ(checked(), (std::vector<int>{0, 1, 1, 0}));
    click(r4, 5, 5);
    EXPECT_EQ(checked(), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(count(12, BN_CLICKED), 1);

    // A release away from the button is no click.
    mouse(r1, 5, 5, WM_BUTTON1DOWN);
    // An x of 200 lies beyond the 80-pixel button. r1 was unchecked before the press, so a release
    // taken as a click would check it and clear r2.
    mouse(r1, 200, 5, WM_BUTTON1UP);
    EXPECT_EQ(checked(), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(Buttons, ArrowKeysMoveThroughTheGroupAndChooseRadioButtons) {
    // Created last to first so that the parent's order runs r1 r2 r3 | k1 k2 | p.
    HWND p = make(WC_BUTTON, "Push", BS_PUSHBUTTON | WS_GROUP, 10, 220, 80, 20, 31);
    HWND k2 = make(WC_BUTTON, "k2", BS_AUTOCHECKBOX, 10, 160, 80, 20, 22);
    HWND k1 = make(WC_BUTTON, "k1", BS_AUTOCHECKBOX | WS_GROUP, 10, 190, 80, 20, 21);
    HWND r3 = make(WC_BUTTON, "three", BS_AUTORADIOBUTTON, 10, 40, 80, 20, 13);
    HWND r2 = make(WC_BUTTON, "two", BS_AUTORADIOBUTTON, 10, 70, 80, 20, 12);
    HWND r1 = make(WC_BUTTON, "one", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 80, 20, 11);
    auto check = [](HWND b) { return (int)SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, 0, 0)); };
    click(r1, 5, 5);
    notes().clear();
    // The steps start from r1, which the click above checked and focused. Down and Right go
    // forward, Up and Left go back, and both directions wrap: r3 to r1 and r1 to r3.
    struct {
        USHORT vk;
        HWND focus;
    } steps[] = {{VK_DOWN, r2}, {VK_RIGHT, r3}, {VK_DOWN, r1}, {VK_UP, r3}, {VK_LEFT, r2}};
    for (auto& st : steps) {
        key(st.vk);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), st.focus);
        EXPECT_EQ(check(st.focus), 1) << "the focused radio button is the chosen one";
        int on = check(r1) + check(r2) + check(r3);
        EXPECT_EQ(on, 1);
    }
    // Steps 1 and 5 arrive at r2, steps 2 and 4 at r3; arriving by key counts as a click.
    EXPECT_EQ(count(12, BN_CLICKED), 2);
    EXPECT_EQ(count(13, BN_CLICKED), 2);
    // A disabled member is passed over.
    WinEnableWindow(r1, FALSE);
    key(VK_UP);
    key(VK_UP);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r2) << "two, three, (one disabled), two";

    // Check boxes only take the focus; the group ends at the next WS_GROUP.
    WinSetFocus(HWND_DESKTOP, k1);
    key(VK_DOWN);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), k2);
    key(VK_DOWN);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), k1);
    EXPECT_EQ(check(k1) + check(k2), 0);
    WinSetFocus(HWND_DESKTOP, p);
    key(VK_DOWN);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), p) << "alone in its group";
}

}  // namespace
