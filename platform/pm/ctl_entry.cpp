// The entry field "#6": one line of text with a selection, a text limit,
// editing keys, the clipboard, read-only and unreadable styles.
#include <algorithm>
#include <cstdlib>

#include "ctlint.h"
#include "paint.h"

namespace pm {

namespace {

constexpr LONG kMargin = 4;  // from the window's edge to the text, as painted

// Per-window state. EditText holds the text, selection, limit and read-only flag, while the scroll
// position and typing mode live here.
struct EntryData : CtlData {
    EditText e;
    LONG first = 0;  // first visible character
    bool overtype = false;
    bool syncing = false;
};

EntryData* data(HWND hwnd) { return ctl_data<EntryData>(hwnd); }

bool unreadable(HWND hwnd) { return ctl_style(hwnd) & ES_UNREADABLE; }

// What the field shows: an unreadable text as stars.
std::string shown_text(HWND hwnd, EntryData* d) {
    // One star stands for each char of the text, so an index or caret position in the shown string
    // is also valid in the real one.
    return unreadable(hwnd) ? std::string(d->e.text.size(), '*') : d->e.text;
}

// Scrolls so that the cursor stays inside the field, measured in its font.
void scroll_to_cursor(HWND hwnd, EntryData* d) {
    LONG n = (LONG)d->e.text.size();
    // The text may have become shorter since the last scroll, so both indexes are brought into
    // range before they index the positions.
    d->first = std::clamp<LONG>(d->first, 0, n);
    LONG cursor = std::clamp<LONG>(d->e.cursor, 0, n);
    if (cursor < d->first) d->first = cursor;
    LONG room = std::max<LONG>(ctl_cx(hwnd) - 2 * kMargin, 1);
    // Positions are measured over the whole text, so a difference gives the width between two
    // carets. With characters 10 wide, room 50, first 0 and cursor 8, first advances to 3, where
    // 80 - 30 no longer exceeds 50.
    std::vector<LONG> x = paint::caret_positions(hwnd, shown_text(hwnd, d));
    while (d->first < cursor && x[size_t(cursor)] - x[size_t(d->first)] > room) d->first++;
}

// After an edit: the window text follows, the owner hears EN_CHANGE.
void changed(HWND hwnd, EntryData* d) {
    scroll_to_cursor(hwnd, d);
    // The window text is updated before the notice, so an owner that reads it on EN_CHANGE gets
    // the edited text.
    ctl_set_text_silently(hwnd, d->e.text);
    ctl_notify(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
}

// Returns false when nothing was copied, which cut relies on to leave the text alone.
bool copy(HWND hwnd, EntryData* d) {
    // A hidden text never leaves the field.
    if (unreadable(hwnd) || d->e.selmin() == d->e.selmax()) return false;
    clipboard_set(d->e.selection());
    return true;
}

bool paste(HWND hwnd, EntryData* d) {
    if (d->e.readonly) return false;
    std::string t = clipboard_text();
    // A one-line field takes only what precedes the first line break: "ab\r\ncd" pastes as "ab".
    t.erase(std::find_if(t.begin(), t.end(), [](char c) { return c == '\r' || c == '\n'; }), t.end());
    if (!d->e.replace(t)) return false;
    changed(hwnd, d);
    return true;
}

bool cut(HWND hwnd, EntryData* d) {
    // Copying comes first because the replacement removes the selected text. A refusal by copy,
    // for an empty selection or an unreadable field, also stops the deletion.
    if (d->e.readonly || !copy(hwnd, d)) return false;
    d->e.replace("");
    changed(hwnd, d);
    return true;
}

// Deletes the selection without touching the clipboard, so unlike cut it also works in an
// unreadable field.
bool clear(HWND hwnd, EntryData* d) {
    if (d->e.readonly || !d->e.replace("")) return false;
    changed(hwnd, d);
    return true;
}

// Editing and clipboard keys; true when the key was the field's.
bool edit_key(HWND hwnd, EntryData* d, const Key& k) {
    EditText& e = d->e;
    LONG n = (LONG)e.text.size();
    if (k.ctrl() && !k.alt() && (k.fs & KC_CHAR)) {
        // The clipboard keys count as handled even when the action was refused, so they don't
        // travel on to the owner.
        if (k.is_char('c')) return copy(hwnd, d), true;
        if (k.is_char('x')) return cut(hwnd, d), true;
        if (k.is_char('v')) return paste(hwnd, d), true;
        if (k.is_char('a')) return e.select(0, n), ctl_invalidate(hwnd), true;
    }
    if (!(k.fs & KC_VIRTUALKEY)) return false;
    switch (k.vk) {
    // With Ctrl the cursor jumps to the end of the text in that direction, not by a word. At the
    // edges the plain step asks for -1 or n + 1, so move must cope with both.
    case VK_LEFT: e.move(k.ctrl() ? 0 : e.cursor - 1, k.shift()); break;
    case VK_RIGHT: e.move(k.ctrl() ? n : e.cursor + 1, k.shift()); break;
    case VK_HOME: e.move(0, k.shift()); break;
    case VK_END: e.move(n, k.shift()); break;
    case VK_BACKSPACE:
        if (!e.readonly && e.erase_back()) changed(hwnd, d);
        return true;
    case VK_DELETE:
        if (k.shift()) return cut(hwnd, d), true;
        if (!e.readonly && e.erase_forward()) changed(hwnd, d);
        return true;
    case VK_INSERT:
        if (k.ctrl()) return copy(hwnd, d), true;
        if (k.shift()) return paste(hwnd, d), true;
        d->overtype = !d->overtype;
        ctl_notify(hwnd, EN_INSERTMODETOGGLE, MPFROMHWND(hwnd));
        return true;
    default: return false;
    }
    // Only cursor movements get here; the editing keys have returned already, with changed doing
    // their scrolling.
    scroll_to_cursor(hwnd, d);
    ctl_invalidate(hwnd);
    return true;
}

MRESULT on_char(HWND hwnd, EntryData* d, MPARAM mp1, MPARAM mp2) {
    Key k = key_of(mp1, mp2);
    if (!k.up()) {
        EditText& e = d->e;
        // A key carrying a virtual key code is not typed as text, except the space bar.
        if (k.printable() && !k.tab() && !k.enter() && !(k.fs & KC_VIRTUALKEY && k.vk != VK_SPACE)) {
            if (e.readonly) return MRFROMLONG(TRUE);
            // Overtyping selects the next character so that replace swaps it. In "abc" with the
            // cursor at 1, typing X selects "b" and gives "aXc". At the end of the text, or with a
            // selection, typing works as in insert mode.
            if (d->overtype && e.selmin() == e.selmax() && e.cursor < (LONG)e.text.size()) e.anchor = e.cursor + 1;
            if (e.replace(std::string(1, (char)k.ch))) changed(hwnd, d);
            return MRFROMLONG(TRUE);
        }
        if (edit_key(hwnd, d, k)) return MRFROMLONG(TRUE);
    }
    // Tab, Enter and the rest belong to the owner (a dialog, a combo box).
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// The caret position nearest to a point of the window.
LONG char_at(HWND hwnd, EntryData* d, MPARAM mp1) {
    // The coordinate is signed: while the mouse is captured it can lie left of the window, and -10
    // must not be read as 65526.
    LONG x = (SHORT)SHORT1FROMMP(mp1) - kMargin;
    std::string t = shown_text(hwnd, d);
    LONG first = std::clamp<LONG>(d->first, 0, (LONG)t.size());
    std::vector<LONG> cx = paint::caret_positions(hwnd, t.substr(size_t(first)));
    // Positions count from the first visible character. With carets at 0, 10 and 20, x = 14 picks
    // index 1; x = 15 does too, since a tie keeps the left one. If first is 3, the result is 4.
    size_t best = 0;
    for (size_t i = 1; i < cx.size(); i++)
        if (std::abs(cx[i] - x) < std::abs(cx[best] - x)) best = i;
    return first + (LONG)best;
}

}  // namespace

MRESULT entry_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* d = ctl_attach<EntryData>(hwnd);
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        if (d) {
            d->e.limit = 32;
            d->e.readonly = cs && (cs->flStyle & ES_READONLY);
            if (cs && cs->pszText) d->e.text = cs->pszText;
        }
        return 0;
    }
    EntryData* d = data(hwnd);
    // Until WM_CREATE has attached the data, or if that failed, messages get default handling.
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    EditText& e = d->e;
    switch (msg) {
    case WM_SETWINDOWPARAMS: {
        auto* wp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        if (wp && (wp->fsStatus & WPM_TEXT)) {
            // Text set by the program is kept whole; the limit binds typing.
            e.text.assign(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0);
            // The old selection and scroll position could lie beyond the end of the new text, so
            // both return to the start.
            e.select(0, 0);
            d->first = 0;
            // The assignment bypasses EditText's editing methods, so the flag for EM_QUERYCHANGED
            // is set by hand.
            e.changed = true;
            ctl_notify(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
        }
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: return on_char(hwnd, d, mp1, mp2);
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        LONG at = char_at(hwnd, d, mp1);
        e.move(at, SHORT2FROMMP(mp2) & KC_SHIFT);
        // Capture keeps the moves coming when the pointer leaves the window, and WM_MOUSEMOVE
        // takes it as the sign that a drag is under way.
        WinSetCapture(HWND_DESKTOP, hwnd);
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
            e.move(char_at(hwnd, d, mp1), true);
            ctl_invalidate(hwnd);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        e.select(0, (LONG)e.text.size());
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON2UP:
        WinSendMsg(hwnd, WM_CONTEXTMENU, mp1, MPFROM2SHORT(FALSE, 0));
        return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
        ctl_invalidate(hwnd);
        ctl_notify(hwnd, LONGFROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    case EM_QUERYCHANGED: {
        bool c = e.changed;
        // Asking resets the flag, so a second query without a change in between returns false.
        e.changed = false;
        return MRFROMLONG(c);
    }
    case EM_QUERYSEL: return MRFROM2SHORT(e.selmin(), e.selmax());
    case EM_SETSEL:
        e.select((SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
        // A negative end means the end of the text: 0 and -1 select everything.
        if ((SHORT)SHORT2FROMMP(mp1) < 0) e.select(e.anchor, (LONG)e.text.size());
        scroll_to_cursor(hwnd, d);
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    // The new limit does not shorten text already present.
    case EM_SETTEXTLIMIT: e.limit = (SHORT)SHORT1FROMMP(mp1); return MRFROMLONG(TRUE);
    case EM_CUT: return MRFROMLONG(cut(hwnd, d));
    case EM_COPY: return MRFROMLONG(copy(hwnd, d));
    case EM_CLEAR: return MRFROMLONG(clear(hwnd, d));
    case EM_PASTE: return MRFROMLONG(paste(hwnd, d));
    case EM_QUERYFIRSTCHAR: return MRFROMSHORT(d->first);
    case EM_SETFIRSTCHAR:
        d->first = std::clamp<LONG>((SHORT)SHORT1FROMMP(mp1), 0, (LONG)e.text.size());
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY: return MRFROMLONG(e.readonly);
    case EM_SETREADONLY: {
        bool was = e.readonly;
        e.readonly = SHORT1FROMMP(mp1);
        // The style bit is kept in step with the flag, which is what the editing functions test.
        WinSetWindowBits(hwnd, QWL_STYLE, e.readonly ? ES_READONLY : 0, ES_READONLY);
        return MRFROMLONG(was);
    }
    case EM_SETINSERTMODE: {
        bool was = !d->overtype;
        // The message speaks of insert mode, the field stores its opposite; the reply is the
        // previous insert mode.
        d->overtype = !SHORT1FROMMP(mp1);
        return MRFROMLONG(was);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm
