// WinMessageBox: a frame with a text and buttons and its own modal loop on
// the calling thread.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "automation.h"
#include "pmgpi.h"
#include "pminput.h"
#include "pmint.h"

using namespace pm;

namespace {

struct MsgBox {
    std::vector<ULONG> ids;
    ULONG close_answer = MBID_OK;
    ULONG result = MBID_ERROR;
    bool done = false;
};

// On a headless screen without a scripted user only the program's own threads
// can answer a box (tests do). It gives them this long, then takes the answer
// closing it would give, so that an unattended run ends instead of waiting
// for ever.
constexpr ULONG kUnattendedTimer = 0x7F01;
constexpr ULONG kUnattendedMs = 3000;

const char* label(ULONG id) {
    switch (id) {
    case MBID_OK: return "OK";
    case MBID_CANCEL: return "Cancel";
    case MBID_ABORT: return "Abort";
    case MBID_RETRY: return "Retry";
    case MBID_IGNORE: return "Ignore";
    case MBID_YES: return "Yes";
    case MBID_NO: return "No";
    case MBID_HELP: return "Help";
    case MBID_ENTER: return "Enter";
    default: return "";
    }
}

std::vector<ULONG> buttons_for(ULONG style) {
    std::vector<ULONG> b;
    switch (style & 0x000F) {
    case MB_OKCANCEL: b = {MBID_OK, MBID_CANCEL}; break;
    case MB_RETRYCANCEL: b = {MBID_RETRY, MBID_CANCEL}; break;
    case MB_ABORTRETRYIGNORE: b = {MBID_ABORT, MBID_RETRY, MBID_IGNORE}; break;
    case MB_YESNO: b = {MBID_YES, MBID_NO}; break;
    case MB_YESNOCANCEL: b = {MBID_YES, MBID_NO, MBID_CANCEL}; break;
    case MB_CANCEL: b = {MBID_CANCEL}; break;
    case MB_ENTER: b = {MBID_ENTER}; break;
    case MB_ENTERCANCEL: b = {MBID_ENTER, MBID_CANCEL}; break;
    default: b = {MBID_OK}; break;
    }
    if (style & MB_HELP) b.push_back(MBID_HELP);
    return b;
}

// Closing the box answers as its most cautious button would.
ULONG close_answer(const std::vector<ULONG>& ids) {
    for (ULONG want : {MBID_CANCEL, MBID_NO})
        if (std::find(ids.begin(), ids.end(), want) != ids.end()) return want;
    return ids.front();
}

// The boxes up at the moment, by frame; the window words stay the
// application's.
std::mutex g_boxes_lock;
std::map<HWND, MsgBox*> g_boxes;

MsgBox* box_of(HWND hwnd) {
    std::lock_guard<std::mutex> lk(g_boxes_lock);
    auto it = g_boxes.find(hwnd);
    return it == g_boxes.end() ? nullptr : it->second;
}

MRESULT msgbox_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* mb = box_of(hwnd);
    if (mb) {
        switch (msg) {
        case WM_COMMAND: {
            ULONG id = SHORT1FROMMP(mp1);
            if (id != MBID_HELP && std::find(mb->ids.begin(), mb->ids.end(), id) != mb->ids.end()) {
                mb->result = id;
                mb->done = true;
            }
            return 0;
        }
        case WM_CLOSE:
            mb->result = mb->close_answer;
            mb->done = true;
            return 0;
        case WM_TIMER:
            if (SHORT1FROMMP(mp1) != kUnattendedTimer) break;
            std::fprintf(stderr, "(no one to answer on the headless screen: %s)\n", label(mb->close_answer));
            std::fflush(stderr);
            mb->result = mb->close_answer;
            mb->done = true;
            return 0;
        case WM_DESTROY:
            // Gone with its owner before anyone answered: the loop ends
            // with no answer.
            if (!mb->done) {
                mb->result = MBID_ERROR;
                mb->done = true;
                WinPostMsg(0, WM_NULL, 0, 0);  // wakes the loop on this thread
            }
            break;
        case WM_CHAR: {
            USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
            if ((fs & KC_VIRTUALKEY) && vk == VK_ESC && !(fs & KC_KEYUP)) {
                mb->result = mb->close_answer;
                mb->done = true;
                return MRFROMLONG(TRUE);
            }
            break;
        }
        default: break;
        }
    }
    return frame_proc(hwnd, msg, mp1, mp2);
}

// Text extent without fonts: an average character cell of the system font.
constexpr LONG kCharW = 7, kLineH = 16, kWrap = 60;

void text_extent(const std::string& text, LONG& w, LONG& h) {
    LONG lines = 0, widest = 0;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        LONG len = (LONG)((nl == std::string::npos ? text.size() : nl) - start);
        lines += std::max<LONG>(1, (len + kWrap - 1) / kWrap);
        widest = std::max(widest, std::min(len, kWrap));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    w = widest * kCharW;
    h = lines * kLineH;
}

// The sign in front of the text, by the style's icon bits.
LONG icon_of(ULONG style) {
    switch (style & 0x00F0) {
    case MB_ICONQUESTION: return SPTR_ICONQUESTION;
    case MB_ICONEXCLAMATION: return SPTR_ICONWARNING;
    case MB_ICONASTERISK: return SPTR_ICONINFORMATION;
    case MB_ICONHAND: return SPTR_ICONERROR;
    default: return 0;
    }
}

}  // namespace

namespace pm {

HWND modal_disable_owner(HWND owner) {
    if (owner <= HWND_OBJECT) return 0;
    HWND top = owner;
    for (HWND p = owner; p > HWND_OBJECT; p = WinQueryWindow(p, QW_PARENT)) top = p;
    if (!WinIsWindowEnabled(top)) return 0;
    WinEnableWindow(top, FALSE);
    return top;
}

bool modal_run(HAB hab, const bool& done) {
    QMSG q;
    while (!done) {
        if (!WinGetMsg(hab, &q, 0, 0, 0)) return false;
        WinDispatchMsg(hab, &q);
    }
    return true;
}

}  // namespace pm

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
    std::string text = pszText ? pszText : "", caption = pszCaption ? pszCaption : "";
    if (pm_headless()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
    }
    HAB hab;
    {
        auto& s = state();
        Lock lk(s.m);
        if (!my_queue()) return MBID_ERROR;
        hab = my_queue()->hab;
    }
    MsgBox mb;
    mb.ids = buttons_for(flStyle);
    mb.close_answer = close_answer(mb.ids);

    const LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    const LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    const LONG bw = 80, bh = 26, gap = 8, margin = 16;
    LONG tw, th;
    text_extent(text, tw, th);
    LONG sign = icon_of(flStyle), icon = sign ? WinQuerySysValue(HWND_DESKTOP, SV_CXICON) : 0;
    LONG beside = icon ? icon + margin : 0;  // the text starts right of the icon
    LONG body = std::max(th, icon);
    LONG nb = (LONG)mb.ids.size();
    LONG row = nb * bw + (nb - 1) * gap;
    LONG inner = std::max({tw + beside, row, (LONG)200});
    LONG cx = inner + 2 * margin + 2 * border;
    LONG cy = 2 * border + title + margin + body + margin + bh + gap;

    HWND parent = hwndParent > HWND_OBJECT && WinIsWindow(hab, hwndParent) ? hwndParent : HWND_DESKTOP;
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    HWND frame = WinCreateStdWindow(parent, 0, &fcf, nullptr, caption.c_str(), 0, 0, idWindow, nullptr);
    if (!frame) return MBID_ERROR;
    WinSetOwner(frame, hwndOwner > HWND_OBJECT ? hwndOwner : 0);
    {
        std::lock_guard<std::mutex> lk(g_boxes_lock);
        g_boxes[frame] = &mb;
    }
    WinSubclassWindow(frame, msgbox_proc);
    LONG body_y = border + bh + gap + margin;
    if (sign) {
        HWND ic = WinCreateWindow(frame, WC_STATIC, "", WS_VISIBLE | SS_ICON, border + margin, body_y + body - icon, icon,
                                  icon, frame, HWND_TOP, 0xFFFE, nullptr, nullptr);
        WinSendMsg(ic, SM_SETHANDLE, MPFROMLONG(WinQuerySysPointer(HWND_DESKTOP, sign, FALSE)), 0);
    }
    // Beside an icon the text starts at its top, else it stands centred.
    WinCreateWindow(frame, WC_STATIC, text.c_str(),
                    WS_VISIBLE | SS_TEXT | DT_WORDBREAK | (sign ? DT_LEFT : DT_CENTER), border + margin + beside,
                    body_y + (body - th) / 2, inner - beside, th, frame, HWND_TOP, 0xFFFF, nullptr, nullptr);
    ULONG def = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
    if (def >= mb.ids.size()) def = 0;
    LONG x = border + margin + (inner - row) / 2;
    HWND focus = 0;
    for (size_t i = 0; i < mb.ids.size(); i++) {
        HWND b = WinCreateWindow(frame, WC_BUTTON, label(mb.ids[i]),
                                 WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == def ? BS_DEFAULT : 0), x, border + gap,
                                 bw, bh, frame, HWND_TOP, mb.ids[i], nullptr, nullptr);
        if (i == def) focus = b;
        x += bw + gap;
    }
    HWND owner_top = modal_disable_owner(hwndOwner);
    // Shown only once the owner is disabled, so that nobody sees the box while
    // the owner still takes input.
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(frame, HWND_TOP, (sw - cx) / 2, (sh - cy) / 2, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    HWND old_focus = WinQueryFocus(HWND_DESKTOP);
    WinSetFocus(HWND_DESKTOP, focus ? focus : frame);
    const bool unattended = pm_headless() && !automation::scripted_user();
    if (unattended) WinStartTimer(hab, frame, kUnattendedTimer, kUnattendedMs);

    bool quit = !modal_run(hab, mb.done);
    if (unattended) WinStopTimer(hab, frame, kUnattendedTimer);
    ULONG result = quit ? MBID_ERROR : mb.result;
    {
        std::lock_guard<std::mutex> lk(g_boxes_lock);
        g_boxes.erase(frame);
    }
    if (owner_top) WinEnableWindow(owner_top, TRUE);
    WinDestroyWindow(frame);
    if (old_focus && WinIsWindow(hab, old_focus)) WinSetFocus(HWND_DESKTOP, old_focus);
    // The outer loop must see the quit message too.
    if (quit) WinPostMsg(0, WM_QUIT, 0, 0);
    return result;
}
