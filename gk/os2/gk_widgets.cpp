// Making controls and the operations that work on any window: text, font,
// colour, style, icon and bitmap, stacking, parent, enabling and
// disabling, finding a child by id, the pointer and the capture.
#include <cstdlib>
#include <cstring>

#include "gk_internal.h"

namespace {

// Every control starts as a child of the object window, 2000 x 1000, until a
// box packs it.
HWND create(PCSZ cls, const char* text, ULONG style, ULONG id, PVOID ctldata = nullptr) {
    return WinCreateWindow(HWND_OBJECT, cls, text, style, 0, 0, 2000, 1000, 0, HWND_TOP, id, ctldata, nullptr);
}

void set_default_font(HWND window) { gk_window_set_font(window, DefaultFont); }

// Hooks proc into the window and hangs a zeroed record on it, which keeps the old procedure. If
// memory runs out the window is left with its original procedure and no record; the constructors
// here carry on in that case.
_window_data* new_record(HWND window, PFNWP proc) {
    auto* blah = (_window_data*)std::calloc(1, sizeof(_window_data));
    if (!blah) return nullptr;
    blah->oldproc = WinSubclassWindow(window, proc);
    WinSetWindowPtr(window, QWP_USER, blah);
    return blah;
}

// Uses the same window pointer as new_record but for a different type, so a window gets one or the
// other. Code that reads the pointer must know which kind of control it has.
void new_bubble(HWND window, ULONG id, const char* tip) {
    auto* bubble = (_bubblebutton*)std::calloc(1, sizeof(_bubblebutton));
    if (!bubble) return;
    bubble->id = id;
    // Copies at most one byte less than the buffer holds; calloc has already zeroed the last byte,
    // so a long tip is cut short but stays terminated.
    if (tip) std::strncpy(bubble->bubbletext, tip, sizeof bubble->bubbletext - 1);
    bubble->pOldProc = WinSubclassWindow(window, _BtProc);
    WinSetWindowPtr(window, QWP_USER, bubble);
}

HWND text_control(const char* text, ULONG id, PFNWP proc) {
    HWND tmp = create(WC_STATIC, text, WS_VISIBLE | SS_TEXT, id);
    if (!tmp) return 0;
    // Plain text passes no procedure and so gets no record; status text passes _statusproc.
    if (proc) new_record(tmp, proc);
    set_default_font(tmp);
    gk_window_set_color(tmp, 17, 15);
    return tmp;
}

HWND entry_control(const char* text, ULONG id, ULONG style) {
    HWND tmp = create(WC_ENTRYFIELD, text, style, id);
    if (!tmp) return 0;
    new_record(tmp, _entryproc);
    set_default_font(tmp);
    gk_window_set_color(tmp, 17, 16);
    return tmp;
}

HWND button_control(const char* text, ULONG id, ULONG style) {
    HWND tmp = create(WC_BUTTON, text, style, id);
    if (!tmp) return 0;
    // The tip is empty, but the button still needs the record, because _BtProc is installed along
    // with it.
    new_bubble(tmp, id, nullptr);
    set_default_font(tmp);
    gk_window_set_color(tmp, 17, 15);
    return tmp;
}

}  // namespace

// ---- Constructors -----------------------------------------------------------

HWND gk_text_new(const char* text, ULONG id) { return text_control(text, id, nullptr); }

HWND gk_status_text_new(const char* text, ULONG id) { return text_control(text, id, _statusproc); }

// Starts as an empty text control; gk_window_set_bitmap later switches the style to a bitmap and
// hands over the image.
HWND gk_bitmap_new(ULONG id) { return create(WC_STATIC, nullptr, WS_VISIBLE | SS_TEXT, id); }

HWND gk_entryfield_new(const char* text, ULONG id) {
    return entry_control(text, id, WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL);
}

HWND gk_entryfield_password_new(const char* text, ULONG id) {
    return entry_control(text, id, WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL | ES_UNREADABLE);
}

HWND gk_mle_new(ULONG id) {
    HWND tmp = create(WC_MLE, "",
                      WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | MLS_READONLY | MLS_IGNORETAB | MLS_LIMITVSCROLL, id);
    if (!tmp) return 0;
    new_record(tmp, _mleproc);
    set_default_font(tmp);
    // Its own colours, as the list box and the entry field have: packed into
    // a box it would otherwise take the box's pale grey for its text too.
    gk_window_set_color(tmp, 17, 16);
    return tmp;
}

HWND gk_listbox_new(ULONG id, int multi) {
    // LS_NOADJUSTPOS keeps the height the box gives it, instead of shrinking the list to a whole
    // number of rows.
    HWND tmp = create(WC_LISTBOX, nullptr, WS_VISIBLE | LS_NOADJUSTPOS | (multi ? LS_MULTIPLESEL : 0), id);
    if (!tmp) return 0;
    new_record(tmp, _entryproc);
    set_default_font(tmp);
    gk_window_set_color(tmp, 17, 16);
    return tmp;
}

HWND gk_combobox_new(const char* text, ULONG id) {
    HWND tmp = create(WC_COMBOBOX, text, WS_VISIBLE | WS_GROUP | CBS_DROPDOWN, id);
    if (!tmp) return 0;
    // The child windows of the combobox get records and a procedure of their own, since keys typed
    // in the entry field go to that child and not to the combobox.
    HENUM henum = WinBeginEnumWindows(tmp);
    for (HWND child; (child = WinGetNextWindow(henum)) != 0;) {
        new_record(child, _comboentryproc);
        gk_window_set_color(child, 17, 16);
    }
    WinEndEnumWindows(henum);
    new_record(tmp, _comboproc);
    set_default_font(tmp);
    gk_window_set_color(tmp, 17, 16);
    return tmp;
}

HWND gk_button_new(const char* text, ULONG id) { return button_control(text, id, WS_VISIBLE | BS_PUSHBUTTON); }

HWND gk_bitmapbutton_new(const char* text, ULONG id) {
    char idbuf[20];
    // A BS_BITMAP button reads its image from its window text, so that text must be the resource
    // id in string form. The caller's text becomes the bubble tip instead.
    _GenResIDStr(idbuf, id);
    HWND tmp = create(WC_BUTTON, idbuf, WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP | BS_NOPOINTERFOCUS | BS_AUTOSIZE, id);
    if (tmp) new_bubble(tmp, id, text);
    return tmp;
}

HWND gk_checkbox_new(const char* text, ULONG id) { return button_control(text, id, WS_VISIBLE | BS_AUTOCHECKBOX); }

HWND gk_radiobutton_new(const char* text, ULONG id) {
    HWND tmp = create(WC_BUTTON, text, WS_VISIBLE | BS_AUTORADIOBUTTON, id);
    if (!tmp) return 0;
    // Unlike the push button and checkbox, a radio button carries a general record with _entryproc
    // and no bubble record.
    new_record(tmp, _entryproc);
    set_default_font(tmp);
    gk_window_set_color(tmp, 17, 15);
    return tmp;
}

HWND gk_spinbutton_new(const char* text, ULONG id) {
    HWND tmp = create(WC_SPINBUTTON, text, WS_VISIBLE | SPBS_MASTER, id);
    if (!tmp) return 0;
    new_record(tmp, _entryproc);
    // The typing happens in an entry field inside the spin button, so that child gets its own
    // record, procedure and colours. A spin button without one is still returned.
    if (HWND entry = _find_entryfield(tmp)) {
        new_record(entry, _spinentryproc);
        gk_window_set_color(entry, 17, 16);
    }
    set_default_font(tmp);
    return tmp;
}

HWND gk_slider_new(int vertical, int increments, ULONG id) {
    // Read while the window is being created, so a local variable is enough.
    SLDCDATA sldcData{sizeof(SLDCDATA), (USHORT)increments, 0, 0, 0};
    HWND tmp = create(WC_SLIDER, "", WS_VISIBLE | SLS_SNAPTOINCREMENT | (vertical ? SLS_VERTICAL : 0), id, &sldcData);
    if (tmp) new_record(tmp, _entryproc);
    return tmp;
}

HWND gk_percent_new(ULONG id) {
    HWND tmp = create(WC_SLIDER, "", WS_VISIBLE | SLS_READONLY | SLS_RIBBONSTRIP, id);
    if (!tmp) return 0;
    new_record(tmp, _percentproc);
    // Only shows progress, so it takes no input. Its class is not among the special cases of
    // gk_window_disable, so it ends in a plain WinEnableWindow.
    gk_window_disable(tmp);
    return tmp;
}

HWND gk_scrollbar_new(int vertical, int, ULONG id) {
    return create(WC_SCROLLBAR, "", WS_VISIBLE | SBS_AUTOTRACK | (vertical ? SBS_VERT : SBS_HORZ), id);
}

HWND gk_container_new(ULONG id) {
    HWND tmp = create(WC_CONTAINER, nullptr, WS_VISIBLE | CCS_READONLY | CCS_SINGLESEL | CCS_AUTOPOSITION, id);
    if (!tmp) return 0;
    new_record(tmp, _TreeProc);
    set_default_font(tmp);
    // Containers and trees share a window class and _TreeProc; this mark tells a container from a
    // tree.
    gk_window_set_data(tmp, "_gk_container", (void*)1);
    return tmp;
}

HWND gk_tree_new(ULONG id) {
    HWND tmp = create(WC_CONTAINER, nullptr, WS_VISIBLE | CCS_READONLY | CCS_SINGLESEL | CCS_AUTOPOSITION, id);
    if (!tmp) return 0;
    CNRINFO cnrinfo{};
    cnrinfo.cb = sizeof cnrinfo;
    cnrinfo.flWindowAttr = CV_TREE | CA_TREELINE;
    cnrinfo.slBitmapOrIcon = SIZEL{16, 16};
    cnrinfo.cyLineSpacing = 0;
    cnrinfo.cxTreeIndent = 16;
    cnrinfo.cxTreeLine = 1;
    // The control takes over only the fields named in the mask, so a field newly set above also
    // needs its CMA_ flag here.
    WinSendMsg(tmp, CM_SETCNRINFO, MPFROMP(&cnrinfo),
               MPFROMLONG(CMA_FLWINDOWATTR | CMA_LINESPACING | CMA_SLBITMAPORICON | CMA_CXTREEINDENT | CMA_CXTREELINE));
    new_record(tmp, _TreeProc);
    set_default_font(tmp);
    return tmp;
}

HWND gk_notebook_new(ULONG id, int top) {
    ULONG style = top ? BKS_MAJORTABTOP | BKS_TABBEDDIALOG : BKS_MAJORTABBOTTOM | BKS_TABBEDDIALOG;
    HWND tmp = create(WC_NOTEBOOK, nullptr, WS_VISIBLE | style, id);
    if (!tmp) return 0;
    // Older systems draw tabs too small unless told their size.
    if (aulBuffer[0] != 20 || aulBuffer[1] < 40) WinSendMsg(tmp, BKM_SETDIMENSIONS, MPFROM2SHORT(102, 28), MPFROMSHORT(BKA_MAJORTAB));
    set_default_font(tmp);
    return tmp;
}

HWND gk_menu_new(ULONG id) { return create(WC_MENU, nullptr, WS_VISIBLE, id); }

// Unlike the other controls it is created directly inside its window, which is both parent and
// owner, and with the id FID_MENU, by which a frame finds its menu.
HWND gk_menubar_new(HWND location) {
    return WinCreateWindow(location, WC_MENU, nullptr, WS_VISIBLE | 1, 0, 0, 2000, 1000, location, HWND_TOP, FID_MENU,
                           nullptr, nullptr);
}

HWND gk_render_new(ULONG id) {
    HWND tmp = create(WC_FRAME, nullptr, WS_VISIBLE | FS_NOBYTEALIGN, id);
    if (!tmp) return 0;
    auto* newbox = (_box*)std::calloc(1, sizeof(_box));
    if (newbox) {
        // Tells a render window from a layout box, where walk takes type 1 as vertical. The item
        // count stays 0 from calloc, so a walk into it finds nothing.
        newbox->type = -1;
        newbox->oldproc = WinSubclassWindow(tmp, _RendProc);
        WinSetWindowPtr(tmp, QWP_USER, newbox);
    }
    gk_window_set_color(tmp, 15, 15);
    return tmp;
}

HWND gk_mdi_new() {
    return WinCreateWindow(HWND_OBJECT, WC_FRAME, nullptr, WS_VISIBLE | WS_CLIPCHILDREN | FS_NOBYTEALIGN, 0, 0, 2000, 1000,
                           0, HWND_TOP, 0, nullptr, nullptr);
}

// ---- Window operations --------------------------------------------------------

int gk_window_set_font(HWND window, const char* fontname) {
    if (!fontname) return FALSE;
    // The length includes the final zero: "8.Helv" has six characters and is passed as 7.
    return WinSetPresParam(window, PP_FONTNAMESIZE, (ULONG)std::strlen(fontname) + 1, (PVOID)fontname);
}

// Only the bits in mask change: style 1 with mask 3 sets bit 0, clears bit 1 and leaves the others
// alone.
int gk_window_set_style(HWND window, ULONG style, ULONG mask) { return WinSetWindowBits(window, QWL_STYLE, style, mask); }

void gk_window_set_icon(HWND window, ULONG id) {
    // Module 0 means the resources of the program itself.
    HPOINTER icon = WinLoadPointer(HWND_DESKTOP, 0, id);
    WinSendMsg(window, WM_SETICON, MPFROMLONG(icon), 0);
}

void gk_window_set_bitmap(HWND window, ULONG id) {
    HPS hps = WinGetPS(window);
    HBITMAP hbm = GpiLoadBitmap(hps, 0, id, 0, 0);
    WinReleasePS(hps);
    // The low seven bits of the style hold the kind of static control. They must say bitmap before
    // the handle is sent, or the control would not treat it as one.
    WinSetWindowBits(window, QWL_STYLE, SS_BITMAP, 0x7F);
    WinSendMsg(window, SM_SETHANDLE, MPFROMLONG(hbm), 0);
}

// SWP_ZORDER alone is set, so the zeros for position and size are ignored.
int gk_window_raise(HWND window) { return WinSetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); }
int gk_window_lower(HWND window) { return WinSetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER); }

int gk_window_reparent(HWND window, HWND newparent) {
    HWND client = WinWindowFromID(newparent, FID_CLIENT);
    // A frame's contents live in its client window, so the window goes there if there is one;
    // otherwise the new parent is used directly.
    return WinSetParent(window, client ? client : newparent, TRUE);
}

int gk_window_track(HWND window) { return LONGFROMMR(WinSendMsg(window, WM_TRACKFRAME, MPFROMSHORT(15), 0)); }

int gk_window_set_border(HWND window, int border) {
    WinSendMsg(window, WM_SETBORDERSIZE, MPFROMSHORT(border), MPFROMSHORT(border));
    return 0;
}

int gk_window_pointer(HWND window, int pointertype) {
    (void)window;
    // FALSE asks for the shared system pointer and not a copy, so there is nothing to destroy
    // afterwards.
    return WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointertype, FALSE));
}

// While a window holds the capture, _run_event also matches its mouse handlers to messages that
// arrive at other windows.
int gk_window_capture(HWND window) { return WinSetCapture(HWND_DESKTOP, window); }
int gk_window_release() { return WinSetCapture(HWND_DESKTOP, 0); }

// Some system controls are only made to look and act disabled, through colours and handlers that
// swallow input; the others are disabled by the platform. gk_window_enable undoes both kinds.
void gk_window_disable(HWND window) {
    // A second call would do the same work again, so the mark ends it here.
    if (gk_window_get_data(window, "_gk_disabled")) return;
    char tmpbuf[100] = {0};
    WinQueryClassName(window, 99, tmpbuf);
    gk_window_set_data(window, "_gk_disabled", (void*)1);
    // System classes are named by number: "#10" gives 10. Classes registered under a name of their
    // own skip the switch.
    if (tmpbuf[0] == '#') {
        int val = std::atoi(&tmpbuf[1]);
        // Not an address but a tag: gk_window_enable finds the swallowing handlers by this data
        // value.
        void* swallow = (void*)(uintptr_t)100;
        switch (val) {
        case 2:
        case 6:
        case 7:
        case 10:
        case 32: {
            // The control looks disabled and swallows input; the platform
            // keeps it enabled so that its text can be read and scrolled.
            HWND entry = _find_entryfield(window);
            // Where the control has an inner entry field, as a combobox does, that child gets the
            // keys and shows the text, so it is the one to treat.
            HWND target = entry ? entry : window;
            gk_apply_colors(target, 17, 15);
            gk_signal_connect(target, "key_press_event", (void*)_null_key, swallow);
            if (val == 2) gk_signal_connect(window, "button_press_event", (void*)_null_key, swallow);
            if (entry) gk_window_set_data(entry, "_gk_disabled", (void*)1);
            return;
        }
        case 3:
            gk_apply_colors(window, 8, 15);
            gk_signal_connect(window, "key_press_event", (void*)_null_key, swallow);
            gk_signal_connect(window, "button_press_event", (void*)_null_key, swallow);
            return;
        default: break;
        }
    }
    WinEnableWindow(window, FALSE);
}

void gk_window_enable(HWND window) {
    // The colours remembered for the window replace the disabled ones. If either is 0, which is
    // also what a missing value gives, the colours are left as they are.
    ULONG fore = (ULONG)(uintptr_t)gk_window_get_data(window, "_gk_fore");
    ULONG back = (ULONG)(uintptr_t)gk_window_get_data(window, "_gk_back");
    HWND hwnd = _find_entryfield(window);
    gk_window_set_data(window, "_gk_disabled", 0);
    if (hwnd) gk_window_set_data(hwnd, "_gk_disabled", 0);
    if (fore && back) gk_apply_colors(hwnd ? hwnd : window, fore, back);
    // Must be the same value that gk_window_disable uses, or its handlers would stay connected.
    // Every handler of the window with this data goes, whatever its event.
    void* swallow = (void*)(uintptr_t)100;
    gk_signal_disconnect_by_data(window, swallow);
    if (hwnd) gk_signal_disconnect_by_data(hwnd, swallow);
    // Done for every control, including those the platform never disabled, so no class test is
    // needed here.
    WinEnableWindow(window, TRUE);
}

// Searches the children depth first and returns 0 when nothing matches. It descends only into
// frames, so parts inside other controls, such as a combobox's entry field, are not found.
HWND gk_window_from_id(HWND handle, int id) {
    HENUM henum = WinBeginEnumWindows(handle);
    HWND found = 0;
    for (HWND child; !found && (child = WinGetNextWindow(henum)) != 0;) {
        USHORT windowid = WinQueryWindowUShort(child, QWS_ID);
        // A frame's contents are searched before its own id is tested, so with the same id on
        // both, the inner window is returned.
        if (gk_class_is(child, "#1")) found = gk_window_from_id(child, id);
        // Windows with id 0 never match, even when 0 is asked for.
        if (!found && windowid && windowid == id) found = child;
    }
    // Reached after a match too, because found ends the loop instead of a return; the enumeration
    // handle must be released either way.
    WinEndEnumWindows(henum);
    return found;
}

// Callers count y from the top of the screen, PM from the bottom: on a screen 768 high, 100
// becomes 668. gk_pointer_query_pos turns it back the same way.
int gk_pointer_set_pos(LONG x, LONG y) { return WinSetPointerPos(HWND_DESKTOP, x, gk_screen_height() - y); }

void gk_pointer_query_pos(LONG* x, LONG* y) {
    POINTL ptl;
    WinQueryPointerPos(HWND_DESKTOP, &ptl);
    // Both pointers are needed; if one is null, neither value is stored.
    if (x && y) {
        *x = ptl.x;
        *y = gk_screen_height() - ptl.y;
    }
}

int gk_color_depth() {
    // A memory device opened without a compatible one answers for the display, so no window is
    // needed.
    HDC hdc = DevOpenDC(gkhab, OD_MEMORY, "*", 0, nullptr, 0);
    LONG colors = 0;
    DevQueryCaps(hdc, CAPS_COLOR_BITCOUNT, 1, &colors);
    DevCloseDC(hdc);
    return colors;
}

HPOINTER gk_icon_load(HMODULE module, ULONG id) { return WinLoadPointer(HWND_DESKTOP, module, id); }
int gk_icon_free(HPOINTER icon) { return WinDestroyPointer(icon); }

int _get_height(HWND handle) {
    // Starts at 0, which is the answer if the query stores nothing.
    ULONG height = 0;
    gk_window_get_pos_size(handle, nullptr, nullptr, nullptr, &height);
    return (int)height;
}
