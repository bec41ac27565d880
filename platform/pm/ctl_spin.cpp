// The spin button "#32": an entry field child that holds the value, limits
// or an array of texts, up and down by arrows, keys and messages.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ctlint.h"

namespace pm {

namespace {

// Runs a spin button whose visible text lives in an entry field child, while value holds the last
// accepted number or, with an array set, an index into it. The two can differ while the user
// types, so spin and SPBM_QUERYVALUE first read the field through parse and take over its value if
// it is valid. Changes go back through show_value. The field reports to spin_proc by WM_CONTROL,
// which copies the text to the spin button and passes the event to the owner. The entry must exist
// before the state is attached, since the other messages use it unchecked.
struct SpinData : CtlData {
    HWND entry = 0;
    // With an array set, value is a zero-based index and the limits are not consulted.
    LONG upper = 0, lower = 0, value = 0;
    std::vector<std::string> array;  // when set, the values are these texts
};

SpinData* data(HWND hwnd) { return ctl_data<SpinData>(hwnd); }

void show_value(HWND hwnd, SpinData* d) {
    std::string t = d->array.empty() ? std::to_string(d->value)
                                     : d->array[std::clamp<LONG>(d->value, 0, (LONG)d->array.size() - 1)];
    WinSetWindowText(d->entry, t.c_str());
    (void)hwnd;
}

std::string entry_text(SpinData* d) {
    // The length leaves out the closing null, so n + 1 is passed and the null lands on the
    // string's own terminator.
    LONG n = WinQueryWindowTextLength(d->entry);
    std::string t(n, 0);
    WinQueryWindowText(d->entry, n + 1, t.data());
    return t;
}

// The entry text as a number, whatever the limits; false when it is none.
bool parse_number(SpinData* d, LONG* out) {
    std::string t = entry_text(d);
    if (t.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // Characters left after the number make it invalid: "12a" is refused, while strtol skips
    // blanks in front.
    if (*end) return false;
    *out = (LONG)v;
    return true;
}

// The entry text as a value; false when it is none.
bool parse(SpinData* d, LONG* out) {
    if (!d->array.empty()) {
        std::string t = entry_text(d);
        // The match is exact, case included, and the first of equal texts wins.
        for (size_t i = 0; i < d->array.size(); i++)
            if (d->array[i] == t) return *out = (LONG)i, true;
        return false;
    }
    // *out may already hold a number outside the limits when this returns false, so callers must
    // use it only on true.
    return parse_number(d, out) && *out >= d->lower && *out <= d->upper;
}

void spin(HWND hwnd, SpinData* d, LONG by) {
    LONG v;
    // What the user typed is the starting point; if it is no valid value, the last accepted one
    // is.
    if (parse(d, &v)) d->value = v;
    LONG lo = d->array.empty() ? d->lower : 0, hi = d->array.empty() ? d->upper : (LONG)d->array.size() - 1;
    LONG span = hi - lo + 1;
    // Spinning past a limit wraps to the other one, as the system's control does.
    LONG nv = d->value + by;
    // The remainder can be negative in C++, hence the second addition of span. With limits 1 to
    // 10, going up from 10 gives 11, offset 10 % 10 = 0, so 1; going down from 1 gives offset -1,
    // then 9, so 10. Limits that are the wrong way round give no span, and the value then moves
    // without wrapping.
    if (span > 0) nv = lo + (((nv - lo) % span) + span) % span;
    d->value = nv;
    show_value(hwnd, d);
    // Each step is reported as a complete spin, the arrow first and the end right after it.
    ctl_notify(hwnd, by > 0 ? SPBN_UPARROW : SPBN_DOWNARROW, MPFROMHWND(hwnd));
    ctl_notify(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
}

}  // namespace

MRESULT spin_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        ULONG ro = cs && (cs->flStyle & SPBS_READONLY) ? ES_READONLY : 0;
        HWND entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, cs ? cs->pszText : "", WS_VISIBLE | ES_MARGIN | ro, 0, 0, 0, 0,
                                     hwnd, HWND_TOP, 0, nullptr, nullptr);
        auto* d = entry ? ctl_attach<SpinData>(hwnd) : nullptr;
        // TRUE from WM_CREATE stops the window's creation, so no spin button exists without its
        // entry field.
        if (!d) return MRFROMLONG(TRUE);
        d->entry = entry;
        return 0;
    }
    SpinData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE:
        // The strip on the right, as wide as a scroll bar, is left for the arrows. WM_BUTTON1DOWN
        // tests for the same width, so the two must change together.
        WinSetWindowPos(d->entry, 0, 0, 0, std::max<LONG>(ctl_cx(hwnd) - sysvalue(SV_CXVSCROLL), 0), ctl_cy(hwnd),
                        SWP_MOVE | SWP_SIZE);
        return 0;
    case WM_SETWINDOWPARAMS: {
        auto* wp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        // The text goes to the entry field unchecked; value follows when the field is next parsed.
        if (wp && (wp->fsStatus & WPM_TEXT)) WinSetWindowText(d->entry, wp->pszText);
        return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
        if (LONGFROMMP(mp2)) WinSetFocus(HWND_DESKTOP, d->entry);
        return 0;
    case WM_ENABLE: WinEnableWindow(d->entry, SHORT1FROMMP(mp1)); return 0;
    case WM_CONTROL:
        if ((HWND)LONGFROMMP(mp2) == d->entry) {
            USHORT code = SHORT2FROMMP(mp1);
            if (code == EN_CHANGE) {
                // Setting the text silently matters: a WM_SETWINDOWPARAMS here would write the
                // text back into the entry field it just came from.
                ctl_set_text_silently(hwnd, [&] {
                    LONG n = WinQueryWindowTextLength(d->entry);
                    std::string t(n, 0);
                    WinQueryWindowText(d->entry, n + 1, t.data());
                    return t;
                }());
                ctl_notify(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd));
            } else if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
                ctl_notify(hwnd, code == EN_SETFOCUS ? SPBN_SETFOCUS : SPBN_KILLFOCUS, MPFROMHWND(hwnd));
            }
        }
        return 0;
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        // Key releases are left out, or one press would spin twice.
        if (!k.up() && (k.virt(VK_UP) || k.virt(VK_DOWN))) {
            spin(hwnd, d, k.virt(VK_UP) ? 1 : -1);
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
        WinSetFocus(HWND_DESKTOP, d->entry);
        // y counts from the bottom, so in a window 20 high 10 and above is the up arrow and 9 and
        // below the down arrow.
        if (x >= ctl_cx(hwnd) - sysvalue(SV_CXVSCROLL)) spin(hwnd, d, y >= ctl_cy(hwnd) / 2 ? 1 : -1);
        return MRFROMLONG(TRUE);
    }
    case SPBM_SETLIMITS: {
        // The number the field shows is the value the new limits keep, even
        // when the old limits did not hold it (the text it was made with).
        bool was_array = !d->array.empty();
        d->upper = (LONG)LONGFROMMP(mp1);
        d->lower = (LONG)LONGFROMMP(mp2);
        d->array.clear();
        // After an array the field holds one of its texts, not a number meant for the limits, so
        // it is not read.
        if (LONG v; !was_array && parse_number(d, &v)) d->value = v;
        if (d->value < d->lower || d->value > d->upper) {
            // The inner max keeps the bounds in the order std::clamp requires; an upper limit
            // below the lower one yields the lower. A field showing 50 with new limits 1 to 20
            // becomes 20. A value that fits leaves the text as typed.
            d->value = std::clamp(d->value, d->lower, std::max(d->lower, d->upper));
            show_value(hwnd, d);
        }
        return MRFROMLONG(TRUE);
    }
    case SPBM_OVERRIDESETLIMITS:
        // Only the limits change here. A value now outside them stays until it is set or spun: 50
        // with limits 1 to 20 spins up to 11.
        d->upper = (LONG)LONGFROMMP(mp1);
        d->lower = (LONG)LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case SPBM_QUERYLIMITS:
        if (auto* u = (PLONG)PVOIDFROMMP(mp1)) *u = d->upper;
        if (auto* l = (PLONG)PVOIDFROMMP(mp2)) *l = d->lower;
        return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE: {
        LONG v = (LONG)LONGFROMMP(mp1);
        if (d->array.empty() ? (v < d->lower || v > d->upper) : (v < 0 || v >= (LONG)d->array.size()))
            return MRFROMLONG(FALSE);
        d->value = v;
        show_value(hwnd, d);
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYVALUE: {
        LONG v;
        bool ok = parse(d, &v);
        USHORT how = SHORT2FROMMP(mp2);
        if (ok) d->value = v;
        else if (how == SPBQ_ALWAYSUPDATE) show_value(hwnd, d);
        if (auto* out = (PLONG)PVOIDFROMMP(mp1)) *out = ok ? v : d->value;
        return MRFROMLONG(ok);
    }
    // A count of zero or less spins by one.
    case SPBM_SPINUP: spin(hwnd, d, std::max<LONG>((LONG)LONGFROMMP(mp1), 1)); return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN: spin(hwnd, d, -std::max<LONG>((LONG)LONGFROMMP(mp1), 1)); return MRFROMLONG(TRUE);
    case SPBM_SETARRAY: {
        auto** arr = (const char**)PVOIDFROMMP(mp1);
        ULONG n = LONGFROMMP(mp2);
        d->array.clear();
        // The texts are copied, so the caller may free its array. A null entry becomes an empty
        // text; a null array or a count of 0 returns the control to numbers.
        for (ULONG i = 0; arr && i < n; i++) d->array.push_back(arr[i] ? arr[i] : "");
        d->value = 0;
        if (!d->array.empty()) show_value(hwnd, d);
        return MRFROMLONG(TRUE);
    }
    case SPBM_SETTEXTLIMIT: return WinSendMsg(d->entry, EM_SETTEXTLIMIT, mp1, 0);
    case SPBM_SETMASTER: return MRFROMLONG(TRUE);
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm
