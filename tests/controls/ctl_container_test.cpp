// Containers: records in item order, trees that expand and collapse,
// detail columns, emphasis, and the notifications of mouse and keys.
#include <cstring>

#include "ctltest.h"

using namespace ctltest;

namespace {

// Gives each test a fresh tree-view container with id 37, the id under which count() looks up its
// notifications. The helpers talk to it through window messages alone, as an application would.
class Cnr : public Controls {
protected:
    HWND cnr = 0;
    void SetUp() override {
        Controls::SetUp();
        cnr = make(WC_CONTAINER, "", CCS_SINGLESEL | CCS_READONLY, 10, 10, 300, 180, 37);  // 10 rows of 18
        CNRINFO ci{};
        ci.cb = sizeof ci;
        ci.flWindowAttr = CV_TREE | CA_TREELINE;
        ci.slBitmapOrIcon = SIZEL{16, 16};
        // The mask picks the fields to take over; everything else in the zeroed block is ignored.
        WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
    }
    // With no after, the record goes to the end of its level; after may also be CMA_FIRST cast to
    // a pointer, for the front. The title is not copied, so callers pass literals.
    PRECORDCORE add(const char* title, PRECORDCORE parent = nullptr, PRECORDCORE after = nullptr) {
        auto* r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(8), MPFROMSHORT(1)));
        r->pszIcon = (PSZ)title;
        RECORDINSERT ri{sizeof ri, after ? after : (PRECORDCORE)(uintptr_t)CMA_END, parent, TRUE, CMA_TOP, 1};
        WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(r), MPFROMP(&ri));
        return r;
    }
    // Lists one level only: the top level, or the direct children of parent. CMA_NEXT moves
    // between siblings and does not go down into children.
    std::vector<std::string> order(PRECORDCORE parent = nullptr) {
        std::vector<std::string> v;
        auto* r = (PRECORDCORE)PVOIDFROMMR(parent ? WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(parent), MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER))
                                                  : WinSendMsg(cnr, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
        for (; r; r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))
            v.push_back(r->pszIcon);
        return v;
    }
    // The y of the middle of a visible row, counted from the top.
    static LONG row_y(int row) { return 180 - 1 - row * 18 - 9; }
    std::vector<NOTIFYRECORDEMPHASIS> emphasis;
    // Counts the records of all levels, unlike order().
    ULONG records() {
        CNRINFO ci{};
        WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMSHORT(sizeof ci));
        return ci.cRecords;
    }
};

TEST_F(Cnr, RecordsGoWhereTheInsertBlockSaysAndLeaveWithTheirChildren) {
    // "b" comes first, "a" goes to the front, "c" directly behind "b" and "d" to the end, so each
    // way of giving a position decides one place in the result.
    PRECORDCORE b = add("b");
    add("a", nullptr, (PRECORDCORE)(uintptr_t)CMA_FIRST);
    add("c", nullptr, b);
    add("d");
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));
    PRECORDCORE b1 = add("b1", b);
    add("b2", b);
    add("b11", b1);
    // "b11" is missing on purpose: it is a child of "b1" and not of "b".
    EXPECT_EQ(order(b), (std::vector<std::string>{"b1", "b2"}));
    // Four at the top level, "b1" and "b2" below "b", and "b11" below "b1".
    EXPECT_EQ(records(), 7u);
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(b1), MPFROM2SHORT(CMA_PARENT, CMA_ITEMORDER))), b);

    // An allocation of several records comes as a chain.
    auto* chain = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(12), MPFROMSHORT(3)));
    ASSERT_TRUE(chain && chain->preccNextRecord && chain->preccNextRecord->preccNextRecord);
    EXPECT_EQ(chain->preccNextRecord->preccNextRecord->preccNextRecord, nullptr);
    PRECORDCORE arr[] = {chain};
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(cnr, CM_FREERECORD, MPFROMP(arr), MPFROMSHORT(1))));

    PRECORDCORE gone[] = {b};
    // Removing "b" takes "b1", "b2" and "b11" along, so 3 of the 7 records remain, and that is the
    // reply. CMA_FREE also frees them: b and b1 must not be read after this.
    EXPECT_EQ((LONG)LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, MPFROMP(gone), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE))), 3);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "c", "d"}));
    // The array still holds the old address. It serves only as a value the container no longer
    // knows, and the reply is -1 instead of a count.
    EXPECT_EQ((LONG)LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, MPFROMP(gone), MPFROM2SHORT(1, CMA_FREE))), -1)
        << "a record that is not in the container";
    // A count of 0 with no array means all records, and 0 are left.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, 0, MPFROM2SHORT(0, CMA_FREE))), 0u);
    EXPECT_TRUE(order().empty());
}

TEST_F(Cnr, ClicksAndKeysWalkTheVisibleTree) {
    PRECORDCORE top = add("top");
    PRECORDCORE kid = add("kid", top);
    PRECORDCORE next = add("next");
    // A record that has been given a child starts out collapsed.
    EXPECT_TRUE(top->flRecordAttr & CRA_COLLAPSED);

    // Row 1 is at y = 180 - 1 - 18 - 9 = 152. A hidden child takes up no row, so "next" directly
    // follows "top".
    click(cnr, 40, row_y(1));  // "next": the kid is hidden
    EXPECT_EQ(next->flRecordAttr & (CRA_SELECTED | CRA_CURSORED), CRA_SELECTED | CRA_CURSORED);
    EXPECT_EQ(count(37, CN_EMPHASIS), 1);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), cnr);

    // The expander at the left edge opens a parent; its child shows below it.
    click(cnr, 5, row_y(0));
    EXPECT_TRUE(top->flRecordAttr & CRA_EXPANDED);
    EXPECT_EQ(count(37, CN_EXPANDTREE), 1);
    // Cleared so that the next count covers only the click that follows.
    notes().clear();
    // The same spot as the first click, but row 1 is now "kid", because "top" is open.
    click(cnr, 60, row_y(1));
    EXPECT_TRUE(kid->flRecordAttr & CRA_CURSORED);
    EXPECT_FALSE(next->flRecordAttr & (CRA_SELECTED | CRA_CURSORED)) << "single selection";
    EXPECT_EQ(count(37, CN_EMPHASIS), 2) << "one for each record that changed";

    // The shown order is top, kid, next. From "kid", Down goes to "next", two Ups lead back to
    // "top", and Left then closes it.
    key(VK_DOWN);
    EXPECT_TRUE(next->flRecordAttr & CRA_CURSORED);
    key(VK_UP);
    key(VK_UP);
    EXPECT_TRUE(top->flRecordAttr & CRA_CURSORED);
    key(VK_LEFT);
    EXPECT_TRUE(top->flRecordAttr & CRA_COLLAPSED);
    notes().clear();
    // Enter reports the record with the cursor, "top". Since that is collapsed again, the double
    // click on row 1 reports "next".
    key(VK_NEWLINE);
    mouse(cnr, 60, row_y(1), WM_BUTTON1DBLCLK);
    ASSERT_EQ(count(37, CN_ENTER), 2);
    std::vector<PRECORDCORE> entered;
    for (auto& n : notes())
        if (n.code == CN_ENTER) entered.push_back((PRECORDCORE)n.rec);
    EXPECT_EQ(entered, (std::vector<PRECORDCORE>{top, next}));

    notes().clear();
    // Only two rows are shown, so row 5 is empty space. The expected list has one entry for each
    // button release and none for the press.
    mouse(cnr, 60, row_y(0), WM_BUTTON2DOWN);
    mouse(cnr, 60, row_y(0), WM_BUTTON2UP);
    mouse(cnr, 60, row_y(5), WM_BUTTON2UP);
    std::vector<PRECORDCORE> ctx;
    for (auto& n : notes())
        if (n.code == CN_CONTEXTMENU) ctx.push_back((PRECORDCORE)n.mp2);
    EXPECT_EQ(ctx, (std::vector<PRECORDCORE>{top, nullptr})) << "the record under the pointer, or none";
}

TEST_F(Cnr, EmphasisQueriesAndScrollingToARecord) {
    std::vector<PRECORDCORE> r;
    static const char* names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"};
    for (auto* n : names) r.push_back(add(n));
    // Only rows 0 to 9 fit in the window, so record 15 is out of reach of a click and gets its
    // emphasis by message.
    WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(r[15]), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_CURSORED))), r[15]);
    // In a single-selection container, selecting record 3 takes the selection from record 15. The
    // cursor is a separate attribute and was not part of this request.
    WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(r[3]), MPFROM2SHORT(TRUE, CRA_SELECTED));
    EXPECT_FALSE(r[15]->flRecordAttr & CRA_SELECTED);
    EXPECT_TRUE(r[15]->flRecordAttr & CRA_CURSORED) << "selection moved, the cursor stayed";

    RECTL vp, rr;
    // Workspace coordinates do not change with scrolling, so the record's rectangle can be
    // compared with the view both before and after it. y falls towards the later rows.
    WinSendMsg(cnr, CM_QUERYVIEWPORTRECT, MPFROMP(&vp), MPFROM2SHORT(CMA_WORKSPACE, FALSE));
    QUERYRECORDRECT q{sizeof q, r[15], FALSE, CMA_TEXT};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(cnr, CM_QUERYRECORDRECT, MPFROMP(&rr), MPFROMP(&q))));
    EXPECT_EQ(vp.yTop - vp.yBottom, 180);
    // The distance from the top of the view to the record, less half the view. With the view from
    // 0 to -180 and the record's top at -270, that is 270 - 90 = 180, and the new middle is -270.
    LONG amount = vp.yTop - rr.yTop - (vp.yTop - vp.yBottom) / 2;
    WinSendMsg(cnr, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(amount));
    WinSendMsg(cnr, CM_QUERYVIEWPORTRECT, MPFROMP(&vp), MPFROM2SHORT(CMA_WORKSPACE, FALSE));
    EXPECT_EQ(rr.yTop, (vp.yTop + vp.yBottom) / 2) << "the record's top in the middle";
    // y = 80 is the sixth row in view. Ten rows are scrolled off above it, so the click meets
    // index 15.
    click(cnr, 40, 180 - 1 - 90 - 9);  // the row just below the middle
    EXPECT_TRUE(r[15]->flRecordAttr & CRA_SELECTED);
    // Far beyond the end, to show that the amount is limited: 20 rows of 18 end at -360.
    WinSendMsg(cnr, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(10000000));
    WinSendMsg(cnr, CM_QUERYVIEWPORTRECT, MPFROMP(&vp), MPFROM2SHORT(CMA_WORKSPACE, FALSE));
    EXPECT_EQ(vp.yBottom, -20 * 18) << "scrolling stops at the last row";
}

TEST_F(Cnr, DetailColumnsInsertQueryAndRemove) {
    auto* f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(3), 0));
    ASSERT_NE(f, nullptr);
    const char* titles[] = {"Icon", "Filename", "Size"};
    int k = 0;
    // Counts the chain while filling it; titles has exactly three entries for the three columns
    // asked for.
    for (PFIELDINFO p = f; p; p = p->pNextFieldInfo, k++) p->pTitleData = (PVOID)titles[k];
    EXPECT_EQ(k, 3);
    FIELDINFOINSERT fi{sizeof fi, (PFIELDINFO)(uintptr_t)CMA_FIRST, FALSE, 3};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(f), MPFROMP(&fi))), 3u);
    std::vector<std::string> seen;
    // Starts at the first column and then asks for the one after p, which gives the columns in
    // display order.
    for (auto* p = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST))); p;
         p = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, MPFROMP(p), MPFROMSHORT(CMA_NEXT))))
        seen.push_back((const char*)p->pTitleData);
    EXPECT_EQ(seen, (std::vector<std::string>{"Icon", "Filename", "Size"}));
    CNRINFO ci{};
    // The second column, "Filename", becomes the last one to the left of the split bar.
    ci.pFieldInfoLast = f->pNextFieldInfo;
    ci.xVertSplitbar = 150;
    WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR));
    CNRINFO got{};
    WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&got), MPFROMSHORT(sizeof got));
    EXPECT_EQ(got.pFieldInfoLast, f->pNextFieldInfo);
    EXPECT_EQ(got.xVertSplitbar, 150);
    EXPECT_EQ(got.cFields, 3u);
    // Asks for the first column anew each time, because CMA_FREE frees p and a step to the next
    // one could not start from it. The loop ends when no column is left.
    while (auto* p = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST)))) {
        PFIELDINFO one[] = {p};
        WinSendMsg(cnr, CM_REMOVEDETAILFIELDINFO, MPFROMP(one), MPFROM2SHORT(1, CMA_FREE));
    }
    WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&got), MPFROMSHORT(sizeof got));
    EXPECT_EQ(got.cFields, 0u);
    EXPECT_EQ(got.pFieldInfoLast, nullptr) << "a removed column is no longer the split column";
}

// The negated strcmp turns the order round. The count in storage proves that the caller's pointer
// arrives, so whoever sorts with this must pass an int.
SHORT by_text_desc(PRECORDCORE a, PRECORDCORE b, PVOID storage) {
    ++*(int*)storage;
    return (SHORT)-std::strcmp(a->pszIcon, b->pszIcon);
}
// Also used as the container's own sort function, where no storage pointer is given, so it leaves
// that parameter alone.
SHORT by_text(PRECORDCORE a, PRECORDCORE b, PVOID) { return (SHORT)std::strcmp(a->pszIcon, b->pszIcon); }

TEST_F(Cnr, SortingOrdersEveryLevelWithTheCallersComparison) {
    PRECORDCORE b = add("b");
    add("a");
    add("c");
    add("b2", b);
    add("b1", b);
    int calls = 0;
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(cnr, CM_SORTRECORD, 0, 0))) << "no comparison";
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(cnr, CM_SORTRECORD, MPFROMP((PFNRECCOMPARE)by_text_desc), MPFROMP(&calls))));
    EXPECT_GT(calls, 0) << "the storage pointer reaches the comparison";
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "a"}));
    // Children are sorted among themselves and stay below their parent.
    EXPECT_EQ(order(b), (std::vector<std::string>{"b2", "b1"}));
    // With a sort function in the container info, inserts keep the order.
    CNRINFO ci{};
    ci.cb = sizeof ci;
    ci.pSortRecord = (PVOID)(PFNRECCOMPARE)by_text;
    WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_PSORTRECORD));
    // Both inserts ask for a place, the end and the front, but the sort function decides: "bb"
    // lands before "c". The older records stood as c, b, a, so the ascending result shows that
    // they were put in order too.
    add("bb");
    add("0", nullptr, (PRECORDCORE)(uintptr_t)CMA_FIRST);
    EXPECT_EQ(order(), (std::vector<std::string>{"0", "a", "b", "bb", "c"}));
}

TEST_F(Cnr, SearchFindsPrefixesOrSubstringsFromAStartRecord) {
    PRECORDCORE docs = add("Docs");
    PRECORDCORE readme = add("readme.txt", docs);
    PRECORDCORE guide = add("Guide.txt", docs);
    PRECORDCORE dll = add("DLL");
    // after is the record to continue behind and is not itself a candidate; CMA_FIRST starts at
    // the top.
    auto search = [&](const char* text, bool prefix, bool cs, PRECORDCORE after) {
        SEARCHSTRING ss{sizeof ss, (PSZ)text, (ULONG)prefix, (ULONG)cs, CV_TREE};
        return (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_SEARCHSTRING, MPFROMP(&ss), MPFROMP(after)));
    };
    auto first = (PRECORDCORE)(uintptr_t)CMA_FIRST;
    EXPECT_EQ(search("d", true, false, first), docs);
    // The search goes down into children before the next sibling: after "Docs" come "readme.txt",
    // "Guide.txt" and then "DLL", the first of them that starts with a d.
    EXPECT_EQ(search("d", true, false, docs), dll) << "after the start record; collapsed children count";
    EXPECT_EQ(search("d", true, true, first), nullptr) << "case-sensitive: no lower-case d at the start";
    EXPECT_EQ(search(".TXT", false, false, first), readme);
    EXPECT_EQ(search(".TXT", false, false, readme), guide);
    // Only "DLL" follows, and the search does not start over from the top.
    EXPECT_EQ(search(".txt", false, false, guide), nullptr);
    EXPECT_EQ(search("txt", true, false, first), nullptr) << "a prefix must start the text";
    // A missing block gives -1, which tells an error from the null of a search without a match.
    EXPECT_EQ((LONG)LONGFROMMR(WinSendMsg(cnr, CM_SEARCHSTRING, 0, MPFROMP(first))), -1) << "no search block";

    // Typing a letter moves the cursor to the next shown record with it.
    WinSendMsg(cnr, CM_EXPANDTREE, MPFROMP(docs), 0);
    WinSetFocus(HWND_DESKTOP, cnr);
    type("g");
    EXPECT_TRUE(guide->flRecordAttr & CRA_CURSORED);
    EXPECT_TRUE(guide->flRecordAttr & CRA_SELECTED);
    // Goes on from the cursor: behind "Guide.txt" the next record with a d, in either case, is
    // "DLL".
    type("d");
    EXPECT_TRUE(dll->flRecordAttr & CRA_CURSORED);
    type("D");
    EXPECT_TRUE(docs->flRecordAttr & CRA_CURSORED) << "wraps to the top";
    type("z");
    EXPECT_TRUE(docs->flRecordAttr & CRA_CURSORED) << "no match: stays";
}

}  // namespace
