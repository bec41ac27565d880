// Operations of one kind of control: check boxes, list and combo boxes,
// the multi-line editor, notebooks, menus, entry fields, spin buttons,
// sliders, scroll bars and the progress bar.
#include <algorithm>
#include <cstring>
#include <string>

#include "gk_internal.h"

// ---- Check boxes ---------------------------------------------------------------

void gk_checkbox_set(HWND handle, int value) { WinSendMsg(handle, BM_SETCHECK, MPFROMSHORT(value), 0); }
int gk_checkbox_query(HWND handle) { return SHORT1FROMMR(WinSendMsg(handle, BM_QUERYCHECK, 0, 0)); }

// ---- List boxes and combo boxes ------------------------------------------------

int gk_listbox_append(HWND handle, const char* text) {
    // The cast to SHORT keeps the error codes of the list box negative; without it -3 would come
    // back as 65533.
    return (SHORT)SHORT1FROMMR(WinSendMsg(handle, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text)));
}
void gk_listbox_clear(HWND handle) { WinSendMsg(handle, LM_DELETEALL, 0, 0); }
int gk_listbox_count(HWND handle) { return (int)LONGFROMMR(WinSendMsg(handle, LM_QUERYITEMCOUNT, 0, 0)); }
void gk_listbox_delete(HWND handle, int index) { WinSendMsg(handle, LM_DELETEITEM, MPFROMSHORT(index), 0); }
void gk_listbox_set_top(HWND handle, int top) { WinSendMsg(handle, LM_SETTOPINDEX, MPFROMSHORT(top), 0); }

// Index and length travel as 16 bits each, so a length of 65536 would arrive as 0.
int gk_listbox_query_text(HWND handle, unsigned int index, char* buffer, unsigned int length) {
    return (int)LONGFROMMR(WinSendMsg(handle, LM_QUERYITEMTEXT, MPFROM2SHORT(index, length), MPFROMP(buffer)));
}

void gk_listbox_set_text(HWND handle, unsigned int index, const char* buffer) {
    WinSendMsg(handle, LM_SETITEMTEXT, MPFROMSHORT(index), MPFROMP(buffer));
}

// Asks for the item under the cursor. The answer is widened with its sign, so "none" becomes the
// unsigned form of -1 and not 65535.
unsigned int gk_listbox_selected(HWND handle) {
    return (unsigned int)(int)(SHORT)SHORT1FROMMR(WinSendMsg(handle, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), 0));
}

// Searches for the next selected item after `where`. Start with LIT_FIRST and pass each result
// back in until it is negative.
int gk_listbox_selected_multi(HWND handle, int where) {
    return (SHORT)SHORT1FROMMR(WinSendMsg(handle, LM_QUERYSELECTION, MPFROMSHORT(where), 0));
}

void gk_listbox_select(HWND handle, int index, int state) {
    WinSendMsg(handle, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(state));
    if (gk_class_is(handle, "#6")) _run_event(handle, WM_CONTROL, MPFROM2SHORT(0, LN_SELECT), MPFROMHWND(handle));
}

// ---- Multi-line editors ---------------------------------------------------------

int gk_mle_import(HWND handle, const char* buffer, int startpoint) {
    char* mlebuf = nullptr;
    // Tiled memory can be reached by 16-bit code and keeps the buffer inside one 64 KB segment,
    // which an ordinary heap block does not promise.
    if (DosAllocMem((PPVOID)&mlebuf, 65536, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE) != 0 || !mlebuf)
        return startpoint - 1;
    IPT point = startpoint;
    size_t len = buffer ? std::strlen(buffer) : 0, written = 0;
    while (written < len) {
        // One byte of the 65536 is kept for the terminating zero, so 70000 bytes go in as 65535
        // and 4465.
        ULONG amount = (ULONG)std::min<size_t>(len - written, 65535);
        // A line end split between two pieces would come out as two.
        if (amount > 1 && written + amount < len && buffer[written + amount - 1] == '\r' && buffer[written + amount] == '\n')
            amount--;
        std::memcpy(mlebuf, buffer + written, amount);
        mlebuf[amount] = 0;
        WinSendMsg(handle, MLM_SETIMPORTEXPORT, MPFROMP(mlebuf), MPFROMLONG(amount + 1));
        // The import moves point on to the end of what it inserted, so the loop never computes it
        // from the byte count, which differs where line ends count as one.
        WinSendMsg(handle, MLM_IMPORT, MPFROMP(&point), MPFROMLONG(amount + 1));
        // The terminating zero went in with the piece; take it out again so
        // that the next piece follows the text directly.
        point--;
        gk_mle_delete(handle, point, 1);
        written += amount;
    }
    DosFreeMem(mlebuf);
    return point;
}

// Copies up to length bytes from startpoint into buffer, which must have room for them. No
// terminating zero is added, and the caller is not told how much arrived; gk_mle_delete copes by
// zeroing its buffer beforehand.
void gk_mle_export(HWND handle, char* buffer, int startpoint, int length) {
    char* mlebuf = nullptr;
    if (DosAllocMem((PPVOID)&mlebuf, 65535, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE) != 0 || !mlebuf) return;
    IPT point = startpoint;
    int copied = 0;
    while (copied < length) {
        ULONG amount = (ULONG)std::min(length - copied, 65535);
        WinSendMsg(handle, MLM_SETIMPORTEXPORT, MPFROMP(mlebuf), MPFROMLONG(amount));
        ULONG want = amount;
        // The editor advances point itself, so the next round goes on where this one stopped. The
        // message also writes to want, hence the copy of amount.
        ULONG got = LONGFROMMR(WinSendMsg(handle, MLM_EXPORT, MPFROMP(&point), MPFROMP(&want)));
        // Nothing more to export means the text ended before length was reached; without this the
        // loop would not end.
        if (!got) break;
        std::memcpy(buffer + copied, mlebuf, got);
        copied += (int)got;
    }
    DosFreeMem(mlebuf);
}

void gk_mle_query(HWND handle, unsigned long* bytes, unsigned long* lines) {
    if (bytes) *bytes = LONGFROMMR(WinSendMsg(handle, MLM_QUERYTEXTLENGTH, 0, 0));
    if (lines) *lines = LONGFROMMR(WinSendMsg(handle, MLM_QUERYLINECOUNT, 0, 0));
}

// Length is given in bytes of exported text, so the range is exported first to find the line ends
// in it. For "ab\r\ncd" a length of 6 becomes a count of 5. A length of zero or less does nothing.
void gk_mle_delete(HWND handle, int startpoint, int length) {
    if (length <= 0) return;
    // Zero-filled, so that if the text ends early the rest holds no false line ends.
    std::string buf((size_t)length, 0);
    gk_mle_export(handle, buf.data(), startpoint, length);
    int count = length;
    // The editor counts a line end as one character.
    if (length >= 2)
        for (int z = 0; z < length - 1; z++)
            if (buf[z] == '\r' && buf[z + 1] == '\n') count--;
    WinSendMsg(handle, MLM_DELETE, MPFROMLONG(startpoint), MPFROMLONG(count));
}

void gk_mle_clear(HWND handle) {
    ULONG length = LONGFROMMR(WinSendMsg(handle, MLM_QUERYTEXTLENGTH, 0, 0));
    WinSendMsg(handle, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(length));
}

// Setting an empty selection at the first character of the line moves the cursor there, which
// scrolls it into view; a selection made before is lost.
void gk_mle_set_visible(HWND handle, int line) {
    IPT point = (IPT)LONGFROMMR(WinSendMsg(handle, MLM_CHARFROMLINE, MPFROMLONG(line), 0));
    WinSendMsg(handle, MLM_SETSEL, MPFROMLONG(point), MPFROMLONG(point));
}

void gk_mle_set_editable(HWND handle, int state) { WinSendMsg(handle, MLM_SETREADONLY, MPFROMLONG(state ? FALSE : TRUE), 0); }
void gk_mle_set_word_wrap(HWND handle, int state) { WinSendMsg(handle, MLM_SETWRAP, MPFROMLONG(state), 0); }
void gk_mle_set(HWND handle, int point) { WinSendMsg(handle, MLM_SETSEL, MPFROMLONG(point), MPFROMLONG(point)); }

// Searches from point to the end of the text. It returns the position just behind the match, ready
// to be the next starting point, or 0 when nothing is found: a match from 10 to 13 gives 13. The
// text must not be null.
int gk_mle_search(HWND handle, const char* text, int point, unsigned long flags) {
    MLE_SEARCHDATA msd{};
    msd.cb = 26;
    msd.pchFind = (PCH)text;
    msd.pchReplace = nullptr;
    msd.cchFind = (SHORT)std::strlen(text);
    msd.cchReplace = 0;
    msd.iptStart = point;
    msd.iptStop = -1;
    // The match has to be selected, because its end is then read back from the selection.
    if (LONGFROMMR(WinSendMsg(handle, MLM_SEARCH, MPFROMLONG(flags | MLFSEARCH_SELECTMATCH), MPFROMP(&msd))))
        return (int)LONGFROMMR(WinSendMsg(handle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), 0));
    return 0;
}

// Stops repainting during a run of changes; gk_mle_thaw has to follow, or the editor stays
// unpainted.
void gk_mle_freeze(HWND handle) { WinSendMsg(handle, MLM_DISABLEREFRESH, 0, 0); }
void gk_mle_thaw(HWND handle) { WinSendMsg(handle, MLM_ENABLEREFRESH, 0, 0); }

// ---- Notebooks ----------------------------------------------------------------------

ULONG gk_notebook_page_new(HWND handle, ULONG flags, int front) {
    USHORT style = (USHORT)(flags | BKA_MAJOR | BKA_AUTOPAGESIZE | BKA_STATUSTEXTON);
    return LONGFROMMR(WinSendMsg(handle, BKM_INSERTPAGE, 0, MPFROM2SHORT(style, front ? BKA_FIRST : BKA_LAST)));
}

// The page window is wrapped in a box of its own, since layout and focus search look into a page
// only if it carries one.
void gk_notebook_pack(HWND handle, ULONG pageid, HWND page) {
    HWND tmpbox = gk_box_new(1, 0);
    gk_box_pack_start(tmpbox, page, 0, 0, TRUE, TRUE, 0);
    // The earlier procedure is kept in the box, where _free_window_memory finds it to undo the
    // subclassing.
    if (auto* b = (_box*)gk_record(tmpbox)) b->oldproc = WinSubclassWindow(tmpbox, _wndproc);
    WinSendMsg(handle, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pageid), MPFROMHWND(tmpbox));
}

void gk_notebook_page_destroy(HWND handle, unsigned int pageid) {
    WinSendMsg(handle, BKM_DELETEPAGE, MPFROMLONG(pageid), MPFROMSHORT(BKA_SINGLE));
}

void gk_notebook_page_set(HWND handle, unsigned int pageid) { WinSendMsg(handle, BKM_TURNTOPAGE, MPFROMLONG(pageid), 0); }

// The id of the page on top, or 0 for a book without pages.
unsigned int gk_notebook_page_query(HWND handle) {
    return LONGFROMMR(WinSendMsg(handle, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, BKA_MAJOR)));
}

void gk_notebook_page_set_text(HWND handle, ULONG pageid, const char* text) {
    WinSendMsg(handle, BKM_SETTABTEXT, MPFROMLONG(pageid), MPFROMP(text));
}

void gk_notebook_page_set_status_text(HWND handle, ULONG pageid, const char* text) {
    WinSendMsg(handle, BKM_SETSTATUSLINETEXT, MPFROMLONG(pageid), MPFROMP(text));
}

// ---- Menus ------------------------------------------------------------------------

HWND gk_menu_append_item(HWND menux, const char* title, ULONG id, ULONG flags, int end, int, HWND submenu) {
    if (!menux) return 0;
    bool text = title && *title;
    MENUITEM miSubMenu{(SHORT)(end ? MIT_END : 0), (USHORT)(flags | (text ? MIS_TEXT : MIS_SEPARATOR)), 0, (USHORT)id,
                       submenu, 0};
    WinSendMsg(menux, MM_INSERTITEM, MPFROMP(&miSubMenu), MPFROMP(title));
    return (HWND)id;
}

int gk_menu_item_set_check(HWND menux, ULONG id, int check) {
    // TRUE makes the menu look for the id in its submenus too, and the mask limits the change to
    // the check mark.
    return LONGFROMMR(WinSendMsg(menux, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                                 MPFROM2SHORT(MIA_CHECKED, check ? MIA_CHECKED : 0)));
}

// Here too y is counted from the top: on a screen 768 high, 100 becomes 668. The constrain flags
// shift the menu if it would leave the screen.
void gk_menu_popup(HWND* menu, HWND parent, int x, int y) {
    if (!menu || !*menu) return;
    popup = parent;
    WinPopupMenu(HWND_DESKTOP, parent, *menu, x, gk_screen_height() - y, 0,
                 PU_KEYBOARD | PU_MOUSEBUTTON1 | PU_VCONSTRAIN | PU_HCONSTRAIN);
}

void gk_menu_destroy(HWND* menu) {
    if (menu && *menu) WinDestroyWindow(*menu);
}

// ---- Entry fields, spin buttons, sliders, scroll bars, progress bars -------------

void gk_entryfield_set_limit(HWND handle, ULONG limit) { WinSendMsg(handle, EM_SETTEXTLIMIT, MPFROMSHORT(limit), 0); }

void gk_spinbutton_set_limits(HWND handle, long upper, long lower) {
    WinSendMsg(handle, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(lower));
}

void gk_spinbutton_set_pos(HWND handle, long position) { WinSendMsg(handle, SPBM_SETCURRENTVALUE, MPFROMLONG(position), 0); }

long gk_spinbutton_query(HWND handle) {
    LONG val = 0;
    // With a buffer size of 0 the spin button writes a number instead of text; val starts at 0 for
    // the case that nothing is written.
    WinSendMsg(handle, SPBM_QUERYVALUE, MPFROMP(&val), 0);
    return val;
}

// The value is stored before the arm moves, so code that runs because of the move already finds
// the new position.
void gk_slider_set_pos(HWND handle, unsigned int position) {
    gk_window_set_data(handle, "_gk_slider_value", (void*)(uintptr_t)position);
    WinSendMsg(handle, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(position));
}

unsigned int gk_slider_query_pos(HWND handle) {
    return LONGFROMMR(WinSendMsg(handle, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 0));
}

// Stored as well as sent, because gk_scrollbar_set_range needs the position again.
void gk_scrollbar_set_pos(HWND handle, unsigned int position) {
    gk_window_set_data(handle, "_gk_scrollbar_value", (void*)(uintptr_t)position);
    WinSendMsg(handle, SBM_SETPOS, MPFROMSHORT(position), 0);
}

// The message sets position and range together, so the last position set has to be repeated to
// stay in force.
void gk_scrollbar_set_range(HWND handle, unsigned int range) {
    auto pos = (unsigned)(uintptr_t)gk_window_get_data(handle, "_gk_scrollbar_value");
    WinSendMsg(handle, SBM_SETSCROLLBAR, MPFROMSHORT(pos), MPFROM2SHORT(0, range));
}

unsigned int gk_scrollbar_query_pos(HWND handle) { return SHORT1FROMMR(WinSendMsg(handle, SBM_QUERYPOS, 0, 0)); }

// The reply holds the arm's position in the low half and its range in the high half, both in
// pixels.
unsigned int gk_percent_query_range(HWND handle) {
    return SHORT2FROMMR(WinSendMsg(handle, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), 0));
}

// Position is in pixels of the arm's range. Its share in thousandths is stored too, as that does
// not depend on the size of the bar: 50 of 200 gives 250. With a range of 0 the division is
// skipped and the stored share stays as it was.
void gk_percent_set_pos(HWND handle, unsigned int position) {
    unsigned range = gk_percent_query_range(handle);
    if (range) {
        auto mypos = (unsigned)(((float)position / (float)range) * 1000.0f);
        gk_window_set_data(handle, "_gk_percent_value", (void*)(uintptr_t)mypos);
    }
    WinSendMsg(handle, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPFROMLONG(position));
}
