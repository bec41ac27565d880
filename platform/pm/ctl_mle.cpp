// The multi-line entry field "#10". Line ends are kept as one character;
// import and export speak text with CR LF line ends through the transfer
// buffer that MLM_SETIMPORTEXPORT names.
#include <algorithm>
#include <cstring>

#include "ctlint.h"

namespace pm {

namespace {

// Keeps one entry field's state and turns window messages into edits of it. mle_proc receives the
// messages; on_char maps keys to cursor moves, to edits, or to the clipboard and undo messages a
// program can also send. Positions are offsets into e.text, and lines are counted by its line ends
// alone, so wrapping does not alter line numbers. Typing and pasting go through edit(), import and
// delete through remember_undo and changed; both paths save one undo state, refresh the window
// text and send MLN_CHANGE. Import and export return 0 until a transfer buffer has been set.
struct MleData : CtlData {
    EditText e;
    bool wrap = false;
    bool undo_ok = false;
    std::string undo_text;
    LONG undo_anchor = 0, undo_cursor = 0;
    // Points at the program's own buffer. It is only borrowed, so it must stay valid for each
    // later import or export.
    char* xfer = nullptr;
    ULONG xfer_size = 0;
    // Zero-based number of the line at the top of the view, not a character offset.
    LONG firstline = 0;
    // Counts nested MLM_DISABLEREFRESH calls; the matching enables count it down again.
    int refresh_off = 0;
};

MleData* data(HWND hwnd) { return ctl_data<MleData>(hwnd); }

// Import format: CR LF (and a lone CR) become one line end.
std::string from_external(const char* p, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; i++) {
        if (p[i] == '\r') {
            out += '\n';
            // The LF of a pair is skipped here, so "a\r\nb" gives "a\nb", while "\r\r\n" gives two
            // line ends. A lone LF takes the other branch and is kept as it is.
            if (i + 1 < n && p[i + 1] == '\n') i++;
        } else {
            out += p[i];
        }
    }
    return out;
}

// Puts a CR before each stored line end, so the result is longer than the stored text by the
// number of line ends: "a\nb" has 3 characters and becomes 4.
std::string to_external(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The window text is a second copy in external form. Code that alters e.text must call this, or
// window text queries would see the old contents.
void sync_text(HWND hwnd, MleData* d) { ctl_set_text_silently(hwnd, to_external(d->e.text)); }

// For callers that alter e.text directly instead of through edit(). It must run before the change,
// and it overwrites the previous undo state, as there is only one level.
void remember_undo(MleData* d) {
    d->undo_text = d->e.text;
    d->undo_anchor = d->e.anchor;
    d->undo_cursor = d->e.cursor;
    d->undo_ok = true;
}

void changed(HWND hwnd, MleData* d) {
    // The window text is refreshed before the notification, so an owner that reads it while
    // handling MLN_CHANGE gets the new text.
    sync_text(hwnd, d);
    ctl_notify(hwnd, MLN_CHANGE, MPFROMHWND(hwnd));
}

// An edit of the user or of the program, undoable once.
template <class F>
bool edit(HWND hwnd, MleData* d, F f) {
    // The state is copied before f runs, because f alters the text in place. It becomes the undo
    // state only if f reports success, so a refused edit leaves the earlier undo usable and sends
    // no notification.
    std::string before = d->e.text;
    LONG a = d->e.anchor, c = d->e.cursor;
    if (!f()) return false;
    d->undo_text = std::move(before);
    d->undo_anchor = a;
    d->undo_cursor = c;
    d->undo_ok = true;
    changed(hwnd, d);
    return true;
}

// Walks back to just after the previous line end, or to 0. A line end belongs to the line it
// closes: in "ab\ncd" offset 2 gives 0 and offset 4 gives 3.
LONG line_start(const std::string& t, LONG at) {
    while (at > 0 && t[at - 1] != '\n') at--;
    return at;
}

// Returns the offset of the line end itself, or the text size on the last line, so the result is
// one past the line's last visible character.
LONG line_end(const std::string& t, LONG at) {
    while (at < (LONG)t.size() && t[at] != '\n') at++;
    return at;
}

LONG line_of(const std::string& t, LONG at) {
    // The line number is the count of line ends before the offset, starting at 0. The clamp keeps
    // the iterator inside the string for offsets that are negative or too large.
    return (LONG)std::count(t.begin(), t.begin() + std::clamp<LONG>(at, 0, (LONG)t.size()), '\n');
}

LONG char_from_line(const std::string& t, LONG line) {
    if (line < 0) return -1;
    LONG pos = 0;
    for (LONG l = 0; l < line; l++) {
        LONG e = line_end(t, pos);
        if (e >= (LONG)t.size()) return -1;
        pos = e + 1;
    }
    return pos;
}

bool copy(MleData* d) {
    // With nothing selected the clipboard keeps its contents, and the FALSE result lets MLM_CUT
    // stop before it deletes.
    if (d->e.selmin() == d->e.selmax()) return false;
    clipboard_set(to_external(d->e.selection()));
    return true;
}

// Turns a position given by a program into a valid offset: negative means the end of the text, and
// larger values are cut to the end.
LONG ipt(MleData* d, LONG p) { return p < 0 ? (LONG)d->e.text.size() : std::min<LONG>(p, (LONG)d->e.text.size()); }

MRESULT on_char(HWND hwnd, MleData* d, MPARAM mp1, MPARAM mp2) {
    Key k = key_of(mp1, mp2);
    EditText& e = d->e;
    if (k.up()) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    LONG n = (LONG)e.text.size();
    if (k.tab()) {
        // The key goes on to default processing when the field does not take tabs, instead of
        // being swallowed as Enter is in a read-only field.
        if (ctl_style(hwnd) & MLS_IGNORETAB || e.readonly) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        edit(hwnd, d, [&] { return e.replace("\t"); });
        return MRFROMLONG(TRUE);
    }
    if (k.enter()) {
        if (!e.readonly) edit(hwnd, d, [&] { return e.replace("\n"); });
        return MRFROMLONG(TRUE);
    }
    // A key that carries a virtual key code is left to the switch below, except the space bar,
    // which has such a code but must still insert a character.
    if (k.printable() && !(k.fs & KC_VIRTUALKEY && k.vk != VK_SPACE)) {
        if (!e.readonly) edit(hwnd, d, [&] { return e.replace(std::string(1, (char)k.ch)); });
        return MRFROMLONG(TRUE);
    }
    if (k.ctrl() && (k.fs & KC_CHAR)) {
        if (k.is_char('c')) return MRFROMLONG(copy(d));
        // Cut, paste and undo are sent as messages so that the keys pass the same read-only and
        // selection checks as a program's request.
        if (k.is_char('x')) return WinSendMsg(hwnd, MLM_CUT, 0, 0);
        if (k.is_char('v')) return WinSendMsg(hwnd, MLM_PASTE, 0, 0);
        if (k.is_char('z')) return WinSendMsg(hwnd, MLM_UNDO, 0, 0);
        if (k.is_char('a')) return e.select(0, n), ctl_invalidate(hwnd), MRFROMLONG(TRUE);
    }
    if (!(k.fs & KC_VIRTUALKEY)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    // The column is taken from the cursor before it moves, and is counted in characters from the
    // line start.
    LONG col = e.cursor - line_start(e.text, e.cursor);
    switch (k.vk) {
    case VK_LEFT: e.move(e.cursor - 1, k.shift()); break;
    case VK_RIGHT: e.move(e.cursor + 1, k.shift()); break;
    case VK_HOME: e.move(k.ctrl() ? 0 : line_start(e.text, e.cursor), k.shift()); break;
    case VK_END: e.move(k.ctrl() ? n : line_end(e.text, e.cursor), k.shift()); break;
    case VK_UP: {
        LONG s = line_start(e.text, e.cursor);
        if (s == 0) break;
        LONG ps = line_start(e.text, s - 1);
        // s - 1 is the line end of the previous line, so a short line stops the cursor at its end.
        // In "ab\ncdef" with the cursor at 7, s is 3 and col is 4; the target is min(0 + 4, 2) =
        // 2.
        e.move(std::min(ps + col, s - 1), k.shift());
        break;
    }
    case VK_DOWN: {
        LONG end = line_end(e.text, e.cursor);
        // No line end after the cursor means this is the last line, so there is nowhere to go.
        // Otherwise the next line starts right behind that line end.
        if (end >= n) break;
        LONG ns = end + 1;
        e.move(std::min(ns + col, line_end(e.text, ns)), k.shift());
        break;
    }
    case VK_BACKSPACE:
        if (k.alt()) return WinSendMsg(hwnd, MLM_UNDO, 0, 0);
        if (!e.readonly) edit(hwnd, d, [&] { return e.erase_back(); });
        return MRFROMLONG(TRUE);
    case VK_DELETE:
        if (k.shift()) return WinSendMsg(hwnd, MLM_CUT, 0, 0);
        if (!e.readonly) edit(hwnd, d, [&] { return e.erase_forward(); });
        return MRFROMLONG(TRUE);
    case VK_INSERT:
        if (k.ctrl()) return MRFROMLONG(copy(d));
        if (k.shift()) return WinSendMsg(hwnd, MLM_PASTE, 0, 0);
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    ctl_invalidate(hwnd);
    return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT mle_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Must come before the data lookup below, since the data is attached only here.
    if (msg == WM_CREATE) {
        auto* d = ctl_attach<MleData>(hwnd);
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        if (d && cs) {
            d->e.readonly = cs->flStyle & MLS_READONLY;
            d->wrap = cs->flStyle & MLS_WORDWRAP;
            if (cs->pszText) d->e.text = from_external(cs->pszText, std::strlen(cs->pszText));
        }
        // Writes the text back even when it came from the create structure, so the window text has
        // CR LF line ends whatever form was passed in.
        if (d) sync_text(hwnd, d);
        return 0;
    }
    MleData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    EditText& e = d->e;
    switch (msg) {
    case WM_SETWINDOWPARAMS: {
        auto* wp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        if (wp && (wp->fsStatus & WPM_TEXT)) {
            // Only cchText characters are taken, and a null pointer gives an empty text.
            e.text = from_external(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0);
            e.select(0, 0);
            // The saved undo state belongs to the replaced text, so it is dropped. sync_text is
            // called rather than changed, so this path does not send MLN_CHANGE.
            d->undo_ok = false;
            e.changed = true;
            sync_text(hwnd, d);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: return on_char(hwnd, d, mp1, mp2);
    case WM_BUTTON1DOWN:
        if (WinIsWindowEnabled(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON2UP: WinSendMsg(hwnd, WM_CONTEXTMENU, mp1, MPFROM2SHORT(FALSE, 0)); return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
        // A nonzero mp2 means the field gains the focus, zero that it loses it.
        ctl_notify(hwnd, LONGFROMMP(mp2) ? MLN_SETFOCUS : MLN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    case WM_VSCROLL:
        switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP: d->firstline = std::max<LONG>(d->firstline - 1, 0); break;
        // The last line may be scrolled to the top, but not beyond it: the limit is the number of
        // the line that holds the end of the text.
        case SB_LINEDOWN: d->firstline = std::min(d->firstline + 1, line_of(e.text, (LONG)e.text.size())); break;
        case SB_SLIDERPOSITION:
        case SB_SLIDERTRACK:
            d->firstline = std::clamp<LONG>((SHORT)SHORT1FROMMP(mp2), 0, line_of(e.text, (LONG)e.text.size()));
            break;
        default: break;
        }
        ctl_invalidate(hwnd);
        return 0;
    case MLM_SETTEXTLIMIT: e.limit = LONGFROMMP(mp1); return 0;
    case MLM_QUERYTEXTLIMIT: return MRFROMLONG(e.limit);
    case MLM_SETWRAP: {
        bool was = d->wrap;
        d->wrap = SHORT1FROMMP(mp1);
        // The style bit follows the flag, so that a query of the window style agrees with
        // MLM_QUERYWRAP.
        WinSetWindowBits(hwnd, QWL_STYLE, d->wrap ? MLS_WORDWRAP : 0, MLS_WORDWRAP);
        ctl_invalidate(hwnd);
        return MRFROMLONG(was);
    }
    case MLM_QUERYWRAP: return MRFROMLONG(d->wrap);
    case MLM_SETREADONLY: {
        bool was = e.readonly;
        // The flag is what the edit paths test; the style bit set next only mirrors it for style
        // queries.
        e.readonly = SHORT1FROMMP(mp1);
        WinSetWindowBits(hwnd, QWL_STYLE, e.readonly ? MLS_READONLY : 0, MLS_READONLY);
        return MRFROMLONG(was);
    }
    case MLM_QUERYREADONLY: return MRFROMLONG(e.readonly);
    case MLM_QUERYCHANGED: return MRFROMLONG(e.changed);
    case MLM_SETCHANGED: {
        bool was = e.changed;
        e.changed = SHORT1FROMMP(mp1);
        return MRFROMLONG(was);
    }
    // One more than the number of line ends, so an empty text counts as one line.
    case MLM_QUERYLINECOUNT: return MRFROMLONG(line_of(e.text, (LONG)e.text.size()) + 1);
    case MLM_CHARFROMLINE: {
        LONG line = (LONG)LONGFROMMP(mp1);
        // A negative line means the line with the cursor.
        return MRFROMLONG(char_from_line(e.text, line < 0 ? line_of(e.text, e.cursor) : line));
    }
    case MLM_LINEFROMCHAR: {
        LONG p = (LONG)LONGFROMMP(mp1);
        // The offset equal to the text size is still valid and belongs to the last line; only
        // offsets beyond it give -1.
        if (p > (LONG)e.text.size()) return MRFROMLONG(-1);
        return MRFROMLONG(line_of(e.text, p < 0 ? e.cursor : p));
    }
    case MLM_QUERYLINELENGTH: {
        LONG p = (LONG)LONGFROMMP(mp1);
        p = p < 0 ? e.cursor : std::min<LONG>(p, (LONG)e.text.size());
        // The line end is not counted, so an empty line has length 0.
        return MRFROMLONG(line_end(e.text, p) - line_start(e.text, p));
    }
    case MLM_QUERYTEXTLENGTH: return MRFROMLONG(e.text.size());
    case MLM_QUERYFORMATTEXTLENGTH: {
        LONG from = ipt(d, (LONG)LONGFROMMP(mp1)), count = (LONG)LONGFROMMP(mp2);
        LONG to = count < 0 ? (LONG)e.text.size() : std::min<LONG>(from + count, (LONG)e.text.size());
        // Each line end takes two characters when exported, so their number is added. For the
        // whole of "ab\ncd" this gives 5 + 1 = 6, the buffer room MLM_EXPORT needs for it.
        return MRFROMLONG(to - from + std::count(e.text.begin() + from, e.text.begin() + to, '\n'));
    }
    case MLM_SETIMPORTEXPORT:
        d->xfer = (char*)PVOIDFROMMP(mp1);
        d->xfer_size = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case MLM_IMPORT: {
        auto* pipt = (PIPT)PVOIDFROMMP(mp1);
        ULONG n = std::min<ULONG>(LONGFROMMP(mp2), d->xfer_size);
        if (!pipt || !d->xfer) return 0;
        std::string t = from_external(d->xfer, n);
        // Text beyond the limit is cut off rather than refused: with 8 characters stored and a
        // limit of 10, importing 5 inserts 2. A negative limit means no limit.
        if (e.limit >= 0 && (LONG)(e.text.size() + t.size()) > e.limit) t.resize(std::max<LONG>(e.limit - (LONG)e.text.size(), 0));
        // The caller's position is moved behind the inserted text afterwards, so a long text can
        // be imported in pieces by passing the same variable again.
        LONG at = ipt(d, *pipt);
        remember_undo(d);
        e.text.insert(at, t);
        *pipt = at + (LONG)t.size();
        e.clamp();
        e.changed = true;
        changed(hwnd, d);
        return MRFROMLONG(t.size());
    }
    case MLM_EXPORT: {
        auto* pipt = (PIPT)PVOIDFROMMP(mp1);
        auto* pcount = (PULONG)PVOIDFROMMP(mp2);
        if (!pipt || !pcount || !d->xfer) return 0;
        ULONG room = std::min(*pcount, d->xfer_size), out = 0;
        LONG p = ipt(d, *pipt);
        while (p < (LONG)e.text.size()) {
            char c = e.text[p];
            ULONG need = c == '\n' ? 2 : 1;  // a line end never splits
            // Stops at the first character that does not fit whole. With room for 3, "a\nb" writes
            // a, CR and LF, returns 3 and leaves the position at 2, from where the next call goes
            // on.
            if (out + need > room) break;
            if (c == '\n') d->xfer[out++] = '\r';
            d->xfer[out++] = c;
            p++;
        }
        *pipt = p;
        *pcount -= out;
        return MRFROMLONG(out);
    }
    case MLM_DELETE: {
        LONG at = ipt(d, (LONG)LONGFROMMP(mp1));
        LONG count = std::clamp<LONG>((LONG)LONGFROMMP(mp2), 0, (LONG)e.text.size() - at);
        // A negative count has become 0 by now. Returning here keeps the existing undo state when
        // nothing is deleted.
        if (!count) return 0;
        remember_undo(d);
        e.text.erase(at, count);
        e.clamp();
        e.changed = true;
        changed(hwnd, d);
        return MRFROMLONG(count);
    }
    case MLM_INSERT: {
        const char* t = (const char*)PVOIDFROMMP(mp1);
        std::string s = t ? from_external(t, std::strlen(t)) : std::string();
        LONG before = (LONG)e.text.size();
        edit(hwnd, d, [&] { return e.replace(s); });
        return MRFROMLONG((LONG)e.text.size() - before + (e.selmax() - e.selmin()));
    }
    case MLM_SETSEL: {
        LONG a = (LONG)LONGFROMMP(mp1), c = (LONG)LONGFROMMP(mp2);
        // A negative value keeps that end of the selection where it is.
        e.select(a < 0 ? e.anchor : a, c < 0 ? e.cursor : c);
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case MLM_QUERYSEL:
        switch (SHORT1FROMMP(mp1)) {
        case MLFQS_MINMAXSEL: return MRFROM2SHORT(e.selmin(), e.selmax());
        case MLFQS_MINSEL: return MRFROMLONG(e.selmin());
        case MLFQS_MAXSEL: return MRFROMLONG(e.selmax());
        case MLFQS_ANCHORSEL: return MRFROMLONG(e.anchor);
        default: return MRFROMLONG(e.cursor);
        }
    case MLM_QUERYSELTEXT: {
        char* buf = (char*)PVOIDFROMMP(mp1);
        // The returned length is in external form, with two characters for each line end and
        // without the closing NUL. With a null buffer only this length is reported.
        std::string s = to_external(e.selection());
        if (buf) std::memcpy(buf, s.c_str(), s.size() + 1);
        return MRFROMLONG(s.size());
    }
    case MLM_QUERYUNDO: return MRFROMLONG(d->undo_ok ? 1 : 0);
    case MLM_UNDO: {
        if (!d->undo_ok || e.readonly) return MRFROMLONG(FALSE);
        // Undoing twice redoes, as the system's editor does.
        std::swap(d->undo_text, e.text);
        // The present selection is saved to go with the text just swapped out, and undo_ok stays
        // set. Text "ab" with "a" saved becomes "a" with "ab" saved, which the next undo brings
        // back.
        LONG a = e.anchor, c = e.cursor;
        e.select(d->undo_anchor, d->undo_cursor);
        d->undo_anchor = a;
        d->undo_cursor = c;
        e.changed = true;
        changed(hwnd, d);
        return MRFROMLONG(TRUE);
    }
    case MLM_RESETUNDO: d->undo_ok = false; return 0;
    case MLM_QUERYFIRSTCHAR: return MRFROMLONG(char_from_line(e.text, d->firstline));
    // Stores only the line, so an offset in the middle of a line scrolls to that line's start.
    case MLM_SETFIRSTCHAR: d->firstline = line_of(e.text, ipt(d, (LONG)LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case MLM_CUT:
        // The copy must come first, as the edit below removes the selection it reads.
        if (e.readonly || !copy(d)) return MRFROMLONG(FALSE);
        edit(hwnd, d, [&] { return e.replace(""); });
        return MRFROMLONG(TRUE);
    case MLM_COPY: return MRFROMLONG(copy(d));
    case MLM_PASTE: {
        if (e.readonly) return MRFROMLONG(FALSE);
        std::string t = clipboard_text();
        std::string s = from_external(t.data(), t.size());
        return MRFROMLONG(edit(hwnd, d, [&] { return e.replace(s); }));
    }
    case MLM_CLEAR:
        if (e.readonly) return MRFROMLONG(FALSE);
        return MRFROMLONG(edit(hwnd, d, [&] { return e.replace(""); }));
    case MLM_DISABLEREFRESH: d->refresh_off++; return MRFROMLONG(TRUE);
    case MLM_ENABLEREFRESH:
        // The floor of 0 keeps a surplus enable from cancelling a later disable. The repaint waits
        // until the outermost enable.
        d->refresh_off = std::max(d->refresh_off - 1, 0);
        if (!d->refresh_off) ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case MLM_SEARCH: {
        auto* sd = (PMLE_SEARCHDATA)PVOIDFROMMP(mp2);
        ULONG opts = LONGFROMMP(mp1);
        if (!sd || !sd->pchFind) return MRFROMLONG(FALSE);
        // The search string is converted like the text, or a CR LF in it could never match a
        // stored line end. A length of 0 or less means it ends at a NUL.
        std::string find = from_external(sd->pchFind, sd->cchFind > 0 ? sd->cchFind : std::strlen(sd->pchFind));
        if (find.empty()) return MRFROMLONG(FALSE);
        LONG from = sd->iptStart < 0 ? e.cursor : std::min<LONG>(sd->iptStart, (LONG)e.text.size());
        LONG to = sd->iptStop < 0 ? (LONG)e.text.size() : std::min<LONG>(sd->iptStop, (LONG)e.text.size());
        auto eq = [&](char a, char b) {
            return (opts & MLFSEARCH_CASESENSITIVE) ? a == b : std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
        };
        // The whole match must lie before the stop position. Looking for "bc" in "abcabc" from 2
        // to 6 stops at p = 4, since 4 + 2 <= 6. A start behind the stop finds nothing.
        for (LONG p = from; p + (LONG)find.size() <= to; p++) {
            if (!std::equal(find.begin(), find.end(), e.text.begin() + p, eq)) continue;
            // The search data is written only on a hit. The found length is in stored characters,
            // so a line end counts as one.
            sd->iptStart = p;
            sd->cchFound = (USHORT)find.size();
            if (opts & MLFSEARCH_SELECTMATCH) e.select(p, p + (LONG)find.size());
            ctl_invalidate(hwnd);
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// What the painter shows.
bool mle_view(HWND hwnd, MleView& v) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    // The cast gives null for a window of another class, so the function then returns false and
    // leaves v alone.
    auto* d = w ? dynamic_cast<MleData*>(w->ctl.get()) : nullptr;
    if (!d) return false;
    v = MleView{d->e.text, d->firstline, d->e.selmin(), d->e.selmax(), d->e.cursor, d->wrap};
    return true;
}

}  // namespace pm
