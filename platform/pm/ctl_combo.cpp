// The combo box "#2": an entry field child (CBID_EDIT) and a list child
// (CBID_LIST) that drops down below it. List messages go to the list; the
// combo box's own text follows the entry field.
#include <algorithm>

#include "ctlint.h"

namespace pm {

namespace {

struct ComboData : CtlData {
    HWND entry = 0, list = 0;
    bool showing = false;
    bool hilite = false;
    ULONG kind = CBS_DROPDOWN;
};

ComboData* data(HWND hwnd) { return ctl_data<ComboData>(hwnd); }

LONG entry_height() { return sysvalue(SV_CYVSCROLLARROW) + 6; }

void layout(HWND hwnd, ComboData* d) {
    LONG cx = ctl_cx(hwnd), cy = ctl_cy(hwnd), eh = std::min(entry_height(), cy);
    LONG button = d->kind == CBS_SIMPLE ? 0 : sysvalue(SV_CXVSCROLL);
    WinSetWindowPos(d->entry, 0, 0, cy - eh, std::max<LONG>(cx - button, 0), eh, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(d->list, 0, 0, 0, cx, std::max<LONG>(cy - eh, 0), SWP_MOVE | SWP_SIZE);
}

void show_list(HWND hwnd, ComboData* d, bool show) {
    if (d->kind == CBS_SIMPLE) show = true;
    bool was = d->showing;
    d->showing = show;
    WinShowWindow(d->list, show);
    if (show && !was) ctl_notify(hwnd, CBN_SHOWLIST, MPFROMHWND(hwnd));
}

std::string item_text(HWND list, LONG i) {
    char buf[1024];
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
    return buf;
}

bool in_button(HWND hwnd, MPARAM mp1) {
    LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    LONG cx = ctl_cx(hwnd), cy = ctl_cy(hwnd);
    return x >= cx - sysvalue(SV_CXVSCROLL) && x < cx && y >= cy - entry_height() && y < cy;
}

void browse(HWND hwnd, ComboData* d, LONG step) {
    LONG n = LONGFROMMR(WinSendMsg(d->list, LM_QUERYITEMCOUNT, 0, 0));
    if (!n) return;
    LONG cur = (SHORT)SHORT1FROMMR(WinSendMsg(d->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), 0));
    LONG next = std::clamp<LONG>(cur < 0 ? 0 : cur + step, 0, n - 1);
    if (next != cur) WinSendMsg(d->list, LM_SELECTITEM, MPFROMSHORT(next), MPFROMSHORT(TRUE));
    (void)hwnd;
}

}  // namespace

MRESULT combo_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        ULONG style = cs ? cs->flStyle : 0;
        ULONG kind = (style & CBS_DROPDOWNLIST) ? CBS_DROPDOWNLIST : (style & CBS_SIMPLE) ? CBS_SIMPLE : CBS_DROPDOWN;
        HWND entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, cs ? cs->pszText : "",
                                     WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN | (kind == CBS_DROPDOWNLIST ? ES_READONLY : 0),
                                     0, 0, 0, 0, hwnd, HWND_TOP, CBID_EDIT, nullptr, nullptr);
        HWND list = WinCreateWindow(hwnd, WC_LISTBOX, "", kind == CBS_SIMPLE ? WS_VISIBLE : 0, 0, 0, 0, 0, hwnd,
                                    HWND_BOTTOM, CBID_LIST, nullptr, nullptr);
        if (!entry || !list) return MRFROMLONG(TRUE);
        WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(0x7FFF), 0);
        auto* d = ctl_attach<ComboData>(hwnd);
        if (!d) return MRFROMLONG(TRUE);
        d->entry = entry;
        d->list = list;
        d->kind = kind;
        d->showing = kind == CBS_SIMPLE;
        return 0;
    }
    ComboData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) return WinSendMsg(d->list, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE: layout(hwnd, d); return 0;
    case WM_SETWINDOWPARAMS: {
        auto* wp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        if (wp && (wp->fsStatus & WPM_TEXT)) WinSetWindowText(d->entry, wp->pszText);
        return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
        // The combo box types into its entry field.
        if (LONGFROMMP(mp2)) WinSetFocus(HWND_DESKTOP, d->entry);
        return 0;
    case WM_ENABLE:
        WinEnableWindow(d->entry, SHORT1FROMMP(mp1));
        WinEnableWindow(d->list, SHORT1FROMMP(mp1));
        return 0;
    case WM_CONTROL: {
        USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        if (id == CBID_EDIT && code == EN_CHANGE) {
            LONG n = WinQueryWindowTextLength(d->entry);
            std::string t(n, 0);
            WinQueryWindowText(d->entry, n + 1, t.data());
            ctl_set_text_silently(hwnd, t);
            ctl_notify(hwnd, CBN_EFCHANGE, MPFROMHWND(hwnd));
        } else if (id == CBID_EDIT && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
            if (code == EN_KILLFOCUS && d->kind != CBS_SIMPLE) {
                HWND f = WinQueryFocus(HWND_DESKTOP);
                if (f != d->list) show_list(hwnd, d, false);
            }
        } else if (id == CBID_LIST && code == LN_SELECT) {
            // The list's choice becomes the entry text first, so that both
            // agree when the owner hears of either.
            LONG i = (SHORT)SHORT1FROMMR(WinSendMsg(d->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), 0));
            if (i >= 0) WinSetWindowText(d->entry, item_text(d->list, i).c_str());
            if ((d = data(hwnd)) != nullptr) ctl_notify(hwnd, CBN_LBSELECT, MPFROMHWND(hwnd));
            // A click in the dropped-down list chooses and closes it; keys
            // that browse the list leave it open.
            if ((d = data(hwnd)) != nullptr && d->kind != CBS_SIMPLE && d->showing &&
                (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000)) {
                show_list(hwnd, d, false);
                WinSetFocus(HWND_DESKTOP, d->entry);
            }
        } else if (id == CBID_LIST && code == LN_ENTER) {
            if (d->kind != CBS_SIMPLE) show_list(hwnd, d, false);
            WinSetFocus(HWND_DESKTOP, d->entry);
            ctl_notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd));
        }
        return 0;
    }
    case WM_CHAR: {
        // Keys the entry field and the list leave to their owner.
        Key k = key_of(mp1, mp2);
        if (!k.up() && (k.fs & KC_VIRTUALKEY)) {
            if ((k.vk == VK_DOWN && k.alt()) || k.vk == VK_F4) {
                show_list(hwnd, d, !d->showing);
                return MRFROMLONG(TRUE);
            }
            if (k.vk == VK_DOWN || k.vk == VK_UP) {
                browse(hwnd, d, k.vk == VK_DOWN ? 1 : -1);
                return MRFROMLONG(TRUE);
            }
            if (k.vk == VK_ESC && d->showing && d->kind != CBS_SIMPLE) {
                show_list(hwnd, d, false);
                return MRFROMLONG(TRUE);
            }
        }
        if (!k.up() && k.enter() && d->showing && d->kind != CBS_SIMPLE) {
            show_list(hwnd, d, false);
            ctl_notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd));
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN:
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        if (in_button(hwnd, mp1)) {
            show_list(hwnd, d, !d->showing);
            WinSetFocus(HWND_DESKTOP, d->entry);
        }
        return MRFROMLONG(TRUE);
    case CBM_SHOWLIST: show_list(hwnd, d, SHORT1FROMMP(mp1)); return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING: return MRFROMLONG(d->showing);
    case CBM_HILITE: {
        bool was = d->hilite;
        d->hilite = SHORT1FROMMP(mp1);
        ctl_invalidate(hwnd);
        return MRFROMLONG(was);
    }
    case EM_QUERYCHANGED:
    case EM_QUERYSEL:
    case EM_SETSEL:
    case EM_SETTEXTLIMIT:
    case EM_CUT:
    case EM_COPY:
    case EM_CLEAR:
    case EM_PASTE:
    case EM_QUERYREADONLY:
    case EM_SETREADONLY: return WinSendMsg(d->entry, msg, mp1, mp2);
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm
