// Constructors and operations: disabling and enabling, finding by id,
// colours, containers and their rows, the editor's import and delete, and
// the progress bar.
#include <atomic>
#include <cstring>

#include "gk_internal.h"
#include "widgettest.h"

using namespace widgettest;

namespace {

class Ops : public Widgets {};

// Reads one colour parameter set on w itself; QPF_NOINHERIT keeps an owner's colours out. The
// start value 0x7777 matches no expectation in these tests, so a query that writes nothing cannot
// pass for a real colour.
LONG pres(HWND w, ULONG id) {
    LONG v = 0x7777;
    ULONG got;
    WinQueryPresParam(w, id, 0, &got, sizeof v, &v, QPF_NOINHERIT);
    return v;
}

// Walks the toolkit's global handler list from Root and counts the entries that belong to w and
// carry the data value 100. The test of disabled controls expects none to be left after enabling.
int swallowers(HWND w) {
    int n = 0;
    for (_sighandler* h = Root; h; h = h->next) n += h->window == w && h->data == (void*)100;
    return n;
}

TEST_F(Ops, ControlsStartUnderTheObjectWindowAtTheirInitialSize) {
    HWND box = gk_box_new(1, 0);
    gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
    // The names with a number sign are PM's form for its predefined window classes, for example #3
    // for a button and #6 for an entry field. The render window is expected to be of the frame
    // class, #1.
    struct {
        const char* name;
        HWND w;
        const char* cls;
    } made[] = {{"text", gk_text_new("t", 1), "#5"},          {"entry", gk_entryfield_new("e", 2), "#6"},
                {"mle", gk_mle_new(3), "#10"},                {"list", gk_listbox_new(4, 1), "#7"},
                {"combo", gk_combobox_new("c", 5), "#2"},     {"button", gk_button_new("b", 6), "#3"},
                {"spin", gk_spinbutton_new("1", 7), "#32"},   {"slider", gk_slider_new(1, 5, 8), "#38"},
                {"container", gk_container_new(9), "#37"},    {"notebook", gk_notebook_new(10, 1), "#40"},
                {"scrollbar", gk_scrollbar_new(1, 0, 11), "#8"}, {"render", gk_render_new(12), "#1"}};
    for (auto& m : made) {
        ASSERT_NE(m.w, 0u) << m.name;
        EXPECT_TRUE(gk_class_is(m.w, m.cls)) << m.name;
        // Parent and size are checked before the control is packed, because they describe what the
        // constructor leaves behind: a window under HWND_OBJECT, 2000 by 1000, whatever its class.
        EXPECT_EQ(WinQueryWindow(m.w, QW_PARENT), HWND_OBJECT) << m.name;
        SWP swp;
        WinQueryWindowPos(m.w, &swp);
        EXPECT_EQ(swp.cx, 2000) << m.name;
        EXPECT_EQ(swp.cy, 1000) << m.name;
        gk_box_pack_start(box, m.w, 10, 10, FALSE, FALSE, 0);  // the window's end releases it
    }
    HWND t = gk_text_new("x", 1);
    gk_box_pack_start(box, t, 10, 10, FALSE, FALSE, 0);
    gk_window_set_color(t, 18, 5);
    EXPECT_EQ(pres(t, PP_FOREGROUNDCOLORINDEX), -1) << "18 leaves the foreground as it was";
    EXPECT_EQ(pres(t, PP_BACKGROUNDCOLORINDEX), 5);
    // A value with 0xF0 in its top byte is stored as an RGB colour instead of an index. Red sits
    // in the lowest byte here and in bits 16 to 23 for PM, so 0xF00000FF becomes 0xFF0000. The
    // plain number 16 is stored as the index -2.
    gk_window_set_color(t, 0xF00000FF, 16);
    EXPECT_EQ(pres(t, PP_FOREGROUNDCOLOR), 0xFF0000) << "red";
    EXPECT_EQ(pres(t, PP_BACKGROUNDCOLORINDEX), -2);
}

TEST_F(Ops, DisabledTextControlsStayEnabledSwallowKeysAndComeBackWhole) {
    HWND box = gk_box_new(1, 0);
    gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
    HWND e = gk_entryfield_new("keep", 30), spin = gk_spinbutton_new("", 31), combo = gk_combobox_new("", 32);
    for (HWND w : {e, spin, combo}) gk_box_pack_start(box, w, 150, 24, TRUE, FALSE, 0);
    show();
    for (HWND w : {e, spin, combo}) {
        HWND entry = _find_entryfield(w);
        // A control may hold its entry field as an inner window. Colours, focus and typed keys
        // then concern that field, while disabling and enabling are called on the outer control;
        // without an inner field both are the same window.
        HWND target = entry ? entry : w;
        gk_window_disable(w);
        gk_window_disable(w);  // twice changes nothing
        // Being disabled is the toolkit's own state here. PM still sees an enabled window, and the
        // effect shows in the colours and the swallowed keys.
        EXPECT_TRUE(WinIsWindowEnabled(w));
        EXPECT_EQ(pres(target, PP_FOREGROUNDCOLORINDEX), -1);
        EXPECT_EQ(pres(target, PP_BACKGROUNDCOLORINDEX), CLR_PALEGRAY);
        std::string before = text(target);
        WinSetFocus(HWND_DESKTOP, target);
        type("zz");
        // The spin button's field passes keys on without asking handlers.
        if (w != spin) {
            EXPECT_EQ(text(target), before) << "keys are swallowed";
        }
        gk_window_enable(w);
        // One enable has to undo both disables, so not a single swallowing handler may remain. For
        // the plain entry field w and target are one window and it is counted twice, which does
        // not matter when the sum must be 0.
        EXPECT_EQ(swallowers(w) + swallowers(target), 0);
        EXPECT_EQ(gk_window_get_data(target, "_gk_disabled"), nullptr);
        // The focus is still on target from the step before, so this key goes to the same field.
        // The test only looks for the letter somewhere in the text, because the spin button's
        // field may also hold the earlier keys.
        type("y");
        EXPECT_EQ(text(target).find('y') != std::string::npos, true);
    }
    EXPECT_EQ(pres(e, PP_BACKGROUNDCOLORINDEX), -2) << "white again";
}

TEST_F(Ops, AWindowWithoutTitleBarMayBeSizedDownToEightPixels) {
    TRACKINFO titled{}, bare{};
    // WM_QUERYTRACKINFO makes the frame fill in the limits for sizing by the mouse. The structure
    // starts out zeroed, so a minimum above 8 must have been written by the frame.
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_RIGHT), MPFROMP(&titled))));
    EXPECT_GT(titled.ptlMinTrackSize.x, 8) << "a title bar keeps room for its controls";
    HWND plain = gk_window_new(HWND_DESKTOP, "plain", FCF_SIZEBORDER);
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(plain, WM_QUERYTRACKINFO, MPFROMSHORT(TF_RIGHT), MPFROMP(&bare))));
    EXPECT_EQ(bare.ptlMinTrackSize.x, 8);
    EXPECT_EQ(bare.ptlMinTrackSize.y, 8);
    EXPECT_EQ(bare.fs, (ULONG)TF_RIGHT) << "the rest comes from the platform";
    gk_window_destroy(plain);
}

TEST_F(Ops, FindingByIdDescendsIntoBoxes) {
    HWND outer = gk_box_new(1, 0), inner = gk_box_new(0, 0), deeper = gk_box_new(1, 0);
    HWND target = gk_entryfield_new("", 77), zero = gk_text_new("", 0);
    gk_box_pack_start(deeper, target, 10, 10, FALSE, FALSE, 0);
    gk_box_pack_start(deeper, zero, 10, 10, FALSE, FALSE, 0);
    gk_box_pack_start(inner, deeper, 10, 10, FALSE, FALSE, 0);
    gk_box_pack_start(outer, inner, 10, 10, FALSE, FALSE, 0);
    gk_box_pack_start(frame, outer, 0, 0, TRUE, TRUE, 0);
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    EXPECT_EQ(gk_window_from_id(client, 77), target);
    // The text control made above does have the id 0 and sits in the same box as the target, yet a
    // search for 0 finds nothing: an id of 0 does not count as a match.
    EXPECT_EQ(gk_window_from_id(client, 0), 0u);
    EXPECT_EQ(gk_window_from_id(client, 78), 0u);
}

TEST_F(Ops, ContainerRowsCountOverTheWholeContainer) {
    HWND c = gk_container_new(40);
    gk_box_pack_start(frame, c, 0, 0, TRUE, TRUE, 0);
    // The string column stores a pointer and the number column stores the value itself. set_item
    // takes the address of either one.
    unsigned long flags[] = {CFA_STRING | CFA_LEFT, CFA_ULONG | CFA_RIGHT};
    char t1[] = "Name", t2[] = "Size";
    char* titles[] = {t1, t2};
    ASSERT_EQ(gk_container_setup(c, flags, titles, 2, 0), 1);
    // The records keep pointers to these names and not their characters, as the read through
    // offStruct below shows, so the strings must live as long as the rows.
    static const char* names[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11"};
    // Allocates n rows, fills them and inserts them as one block. The row number passed to
    // set_item and set_row_title counts over the whole container, so the second block uses rows 10
    // and 11 and not 0 and 1. The lambda returns nothing, which ASSERT_NE needs.
    auto fill = [&](int from, int n) {
        void* alloc = gk_container_alloc(c, n);
        ASSERT_NE(alloc, nullptr);
        for (int r = from; r < from + n; r++) {
            const char* name = names[r];
            ULONG size = 100 + r;
            gk_container_set_item(c, alloc, 0, r, &name);
            gk_container_set_item(c, alloc, 1, r, &size);
            gk_container_set_row_title(alloc, r, names[r]);
        }
        gk_container_set_item(c, alloc, 1, from + n, nullptr);  // beyond the allocation: nothing
        gk_container_insert(c, alloc, n);
    };
    fill(0, 10);
    fill(10, 2);
    std::vector<std::string> seen;
    for (char* t = gk_container_query_start(c, 0); t; t = gk_container_query_next(c, 0)) seen.push_back(t);
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen[10], "r10");
    EXPECT_EQ(seen[11], "r11");
    // The column values sit where the columns say.
    auto* field = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(c, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST)));
    auto* size_field = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(c, CM_QUERYDETAILFIELDINFO, MPFROMP(field), MPFROMSHORT(CMA_NEXT)));
    auto* rec = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(c, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
    // The first record is row 0, so eleven steps in item order lead to row 11, the last one.
    for (int k = 0; k < 11; k++) rec = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(c, CM_QUERYRECORD, MPFROMP(rec), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)));
    const char* name;
    ULONG size;
    // offStruct is the distance of a column's value from the start of the record. The value is
    // copied out, so nothing depends on its alignment. Row 11 holds the pointer to "r11" and the
    // number 100 + 11 = 111.
    std::memcpy(&name, (char*)rec + field->offStruct, sizeof name);
    std::memcpy(&size, (char*)rec + size_field->offStruct, sizeof size);
    EXPECT_STREQ(name, "r11");
    EXPECT_EQ(size, 111u);
    ULONG changed = 5;
    EXPECT_NE(gk_container_change_item(c, 1, 11, &changed), 0);
    // The same record is read again without a new query, which shows that the change was written
    // in place.
    std::memcpy(&size, (char*)rec + size_field->offStruct, sizeof size);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(gk_container_change_item(c, 1, 12, &changed), 0) << "no such row";
    // The row is found by its title, and the result is the number of rows left: 12 - 1 = 11.
    // Deleting two more from the front removes r0 and r1, so r2 comes first.
    EXPECT_EQ(gk_container_delete_row(c, names[3]), 11);
    gk_container_delete(c, 2);
    EXPECT_STREQ(gk_container_query_start(c, 0), "r2");
    gk_container_scroll(c, 0, 5);
    EXPECT_EQ(gk_container_clear(c, 1), 1);
}

TEST_F(Ops, FileSystemViewPutsIconAndNameFirst) {
    struct {
        int extra;
        std::vector<std::string> titles;
        bool split;
    } cases[] = {{0, {"Icon", "Filename"}, false}, {1, {"Icon", "Filename", "Size"}, true}};
    for (auto& k : cases) {
        HWND box = gk_box_new(1, 0);
        gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
        HWND c = gk_container_new(41);
        gk_box_pack_start(box, c, 0, 0, TRUE, TRUE, 0);
        unsigned long flags[] = {CFA_ULONG};
        char size[] = "Size";
        char* titles[] = {size};
        // The number of extra columns decides how much of flags and titles is used. With 0 the
        // "Size" entry must not show up, and there is no split bar either; with 1 the bar stands
        // at 150 and Filename is the last column to its left.
        gk_filesystem_setup(c, flags, titles, k.extra);
        std::vector<std::string> got;
        for (auto* f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(c, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST))); f;
             f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(c, CM_QUERYDETAILFIELDINFO, MPFROMP(f), MPFROMSHORT(CMA_NEXT))))
            got.push_back((const char*)f->pTitleData);
        EXPECT_EQ(got, k.titles);
        CNRINFO ci{};
        WinSendMsg(c, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMSHORT(sizeof ci));
        EXPECT_EQ(ci.xVertSplitbar, k.split ? 150 : 0);
        if (k.split) {
            EXPECT_STREQ((const char*)ci.pFieldInfoLast->pTitleData, "Filename");
        }
        // The box goes at the end of each turn, and its container with it, so the next case starts
        // with an empty frame and can use the id 41 again.
        gk_window_destroy(box);
    }
}

// Records what reaches the editor, then lets it do its work.
std::vector<std::pair<ULONG, ULONG>> mle_calls;
PFNWP mle_old;
// Sits in front of the editor's own procedure. For an import mp2 is the number of bytes and for a
// delete the number of characters. The message is passed on unchanged, so the text really changes
// and can be checked afterwards.
MRESULT mle_spy(HWND w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == MLM_IMPORT || msg == MLM_DELETE) mle_calls.push_back({msg, LONGFROMMP(mp2)});
    return mle_old(w, msg, mp1, mp2);
}

TEST_F(Ops, EditorImportsLongTextsInPiecesAndDeletesLineEndsAsOne) {
    HWND mle = gk_mle_new(50);
    gk_box_pack_start(frame, mle, 0, 0, TRUE, TRUE, 0);
    mle_old = WinSubclassWindow(mle, mle_spy);
    mle_calls.clear();
    // Builds 700 lines of 100 bytes: 98 letters, then a carriage return at offset 98 and a line
    // feed at offset 99.
    std::string big(70000, 'x');
    for (size_t k = 99; k < big.size(); k += 100) big[k] = '\n';
    for (size_t k = 98; k < big.size(); k += 100) big[k] = '\r';
    int end = gk_mle_import(mle, big.c_str(), -1);
    std::vector<ULONG> pieces;
    for (auto& [m, n] : mle_calls)
        if (m == MLM_IMPORT) pieces.push_back(n);
    EXPECT_EQ(pieces, (std::vector<ULONG>{65536, 4466})) << "65535 and 4465 bytes, each with its zero";
    unsigned long bytes = 0, lines = 0;
    gk_mle_query(mle, &bytes, &lines);
    EXPECT_EQ(bytes, 70000u - 700u) << "a line end is one character";
    EXPECT_EQ(end, (int)bytes);
    std::string back(70000, 0);
    gk_mle_export(mle, back.data(), 0, 70000);
    // The editor counts 69300 characters, but the export writes each line end as two bytes again,
    // which brings the text back to its 70000 bytes.
    EXPECT_EQ(back, big);

    // Importing into the middle keeps what follows.
    gk_mle_clear(mle);
    gk_mle_import(mle, "ab", 0);
    gk_mle_import(mle, "XY", 1);
    char out[8] = {0};
    gk_mle_export(mle, out, 0, 4);
    EXPECT_STREQ(out, "aXYb");

    gk_mle_clear(mle);
    gk_mle_import(mle, "one\r\ntwo\r\nthree", -1);
    mle_calls.clear();
    // Positions are given in bytes of the original text. "one", "two" and their two line ends make
    // 3 + 2 + 3 + 2 = 10 bytes, but the editor holds each line end as one character, so the
    // message must ask for 8.
    gk_mle_delete(mle, 0, 10);
    ASSERT_FALSE(mle_calls.empty());
    EXPECT_EQ(mle_calls.back(), (std::pair<ULONG, ULONG>{MLM_DELETE, 8u}));
    char rest[8] = {0};
    gk_mle_export(mle, rest, 0, 5);
    EXPECT_STREQ(rest, "three");
    // The search ignores case: "RE" matches offsets 2 and 3 of "three", and the result is the
    // offset after the match.
    EXPECT_EQ(gk_mle_search(mle, "RE", 0, 0), 4) << "the end of the match";
}

TEST_F(Ops, ProgressBarKeepsThousandthsOfItsRange) {
    HWND box = gk_box_new(1, 0);
    gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
    HWND bar = gk_percent_new(60);
    gk_box_pack_start(box, bar, 216, 20, FALSE, FALSE, 0);
    show();
    unsigned range = gk_percent_query_range(bar);
    // A bar 216 wide has a range of 200, so position 50 is a quarter of it and is stored as 250
    // thousandths. This stored share, and not the position, is what survives a resize.
    ASSERT_EQ(range, 200u);
    gk_percent_set_pos(bar, 50);
    EXPECT_EQ(gk_window_get_data(bar, "_gk_percent_value"), (void*)250);
    // With a width of 0 there is no range to take a share of. The position 7 must then leave the
    // stored 250 alone.
    WinSetWindowPos(bar, 0, 0, 0, 0, 20, SWP_SIZE);  // no range at all
    gk_percent_set_pos(bar, 7);
    EXPECT_EQ(gk_window_get_data(bar, "_gk_percent_value"), (void*)250) << "unchanged without a range";
    // After a resize the arm returns to the same proportion.
    WinSetWindowPos(bar, 0, 0, 0, 416, 20, SWP_SIZE);
    pump();
    // At a width of 416 the range is 400, and 250 thousandths of it is 100.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), 0)), 100);
}

}  // namespace

namespace {

// Script threads fill the GUI thread's controls; each call runs on the
// thread that owns the control.
struct Filler {
    HWND list, entry;
    // Set by the worker as its last step and polled by the GUI thread, so it is atomic. Once it
    // reads 1, the calls before it have been made.
    std::atomic<int> done{0};
};

TEST_F(Ops, AnotherThreadFillsControlsThroughTheirOwner) {
    HWND box = gk_box_new(1, 0);
    gk_box_pack_start(frame, box, 0, 0, TRUE, TRUE, 0);
    Filler f;
    f.list = gk_listbox_new(70, 0);
    f.entry = gk_entryfield_new("", 71);
    gk_box_pack_start(box, f.list, 100, 100, TRUE, TRUE, 0);
    gk_box_pack_start(box, f.entry, 100, 24, TRUE, FALSE, 0);
    ASSERT_GT(gk_thread_new(
                  [](void* p) {
                      auto* f = (Filler*)p;
                      for (const char* t : {"a", "b", "c"}) gk_listbox_append(f->list, t);
                      gk_listbox_select(f->list, 1, TRUE);
                      gk_window_set_text(f->entry, "from the worker");
                      f->done = 1;
                  },
                  &f, 65536),
              0);
    // The worker's calls are carried out on this thread, so it has to keep handling messages while
    // it waits; a plain blocking sleep would hold the worker up. The limit of 2000 turns ends the
    // wait if the worker never finishes.
    for (int k = 0; k < 2000 && !f.done; k++) gk_main_sleep(1);
    ASSERT_EQ(f.done, 1);
    EXPECT_EQ(gk_listbox_count(f.list), 3);
    EXPECT_EQ(gk_listbox_selected(f.list), 1u);
    EXPECT_EQ(text(f.entry), "from the worker");
}

}  // namespace
