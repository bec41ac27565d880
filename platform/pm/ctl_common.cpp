// Shared pieces of the control classes: the class table entries, owner
// notifications, key decoding, the clipboard and the editable text.
#include <algorithm>
#include <cstring>

#include "ctlint.h"

namespace pm {

MRESULT entry_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT mle_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT listbox_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT combo_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT slider_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT container_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT menu_ctl_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT spin_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT scrollbar_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT notebook_proc(HWND, ULONG, MPARAM, MPARAM);

void register_control_classes(State& s) {
    struct Entry {
        const char* name;
        PFNWP proc;
        ULONG style;
    };
    static const Entry table[] = {
        {"#2", combo_proc, CS_PARENTCLIP},     {"#4", menu_ctl_proc, CS_SAVEBITS}, {"#6", entry_proc, CS_PARENTCLIP},
        {"#7", listbox_proc, CS_PARENTCLIP},   {"#8", scrollbar_proc, CS_PARENTCLIP}, {"#10", mle_proc, CS_PARENTCLIP},
        {"#32", spin_proc, CS_PARENTCLIP},     {"#37", container_proc, CS_PARENTCLIP},
        {"#38", slider_proc, CS_PARENTCLIP},   {"#40", notebook_proc, CS_PARENTCLIP},
    };
    for (const Entry& e : table) s.classes[e.name] = Class{e.name, e.proc, e.style, sizeof(void*), false};
}

MRESULT ctl_notify(HWND hwnd, USHORT code, MPARAM mp2) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (owner <= HWND_OBJECT) return 0;
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), mp2);
}

LONG ctl_cx(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    return w ? w->cx : 0;
}

LONG ctl_cy(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    Window* w = find(hwnd);
    return w ? w->cy : 0;
}

ULONG ctl_style(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

void ctl_invalidate(HWND hwnd) {
    auto& s = state();
    Lock lk(s.m);
    if (Window* w = find_live(hwnd); w && visible_on_screen(w)) invalidate_all(w, false);
}

void ctl_set_text_silently(HWND hwnd, const std::string& text) {
    auto& s = state();
    Lock lk(s.m);
    if (Window* w = find_live(hwnd)) {
        w->text = text;
        if (visible_on_screen(w)) invalidate_all(w, false);
    }
}

Key key_of(MPARAM mp1, MPARAM mp2) {
    Key k;
    k.fs = SHORT1FROMMP(mp1);
    k.ch = SHORT1FROMMP(mp2);
    k.vk = SHORT2FROMMP(mp2);
    return k;
}

// ---- Clipboard --------------------------------------------------------------

namespace {
struct Clipboard {
    std::mutex m;
    std::string text;
    bool has = false;
    std::string handed;  // what WinQueryClipbrdData last handed out
};
Clipboard& clip() {
    static Clipboard* c = new Clipboard;  // threads may outlive static destruction
    return *c;
}
}  // namespace

std::string clipboard_text() {
    std::lock_guard<std::mutex> lk(clip().m);
    return clip().has ? clip().text : std::string();
}

void clipboard_set(const std::string& text) {
    std::lock_guard<std::mutex> lk(clip().m);
    clip().text = text;
    clip().has = true;
}

// ---- Editable text ------------------------------------------------------------

void EditText::clamp() {
    LONG n = (LONG)text.size();
    anchor = std::clamp<LONG>(anchor, 0, n);
    cursor = std::clamp<LONG>(cursor, 0, n);
}

void EditText::select(LONG a, LONG c) {
    anchor = a;
    cursor = c;
    clamp();
}

bool EditText::replace(const std::string& s) {
    std::string ins = s;
    LONG keep = (LONG)text.size() - (selmax() - selmin());
    if (limit >= 0 && keep + (LONG)ins.size() > limit) ins.resize(std::max<LONG>(limit - keep, 0));
    if (ins.empty() && selmin() == selmax()) return false;
    LONG at = selmin();
    text.replace(at, selmax() - at, ins);
    anchor = cursor = at + (LONG)ins.size();
    changed = true;
    return true;
}

bool EditText::erase_back() {
    if (selmin() == selmax()) {
        if (cursor == 0) return false;
        anchor = cursor - 1;
    }
    return replace("");
}

bool EditText::erase_forward() {
    if (selmin() == selmax()) {
        if (cursor >= (LONG)text.size()) return false;
        anchor = cursor + 1;
    }
    return replace("");
}

void EditText::move(LONG to, bool extend) {
    cursor = std::clamp<LONG>(to, 0, (LONG)text.size());
    if (!extend) anchor = cursor;
}

}  // namespace pm

using namespace pm;

BOOL WinOpenClipbrd(HAB) { return TRUE; }
BOOL WinCloseClipbrd(HAB) { return TRUE; }

BOOL WinEmptyClipbrd(HAB) {
    std::lock_guard<std::mutex> lk(clip().m);
    clip().text.clear();
    clip().has = false;
    return TRUE;
}

BOOL WinSetClipbrdData(HAB, uintptr_t ulData, ULONG fmt, ULONG) {
    if (fmt != CF_TEXT || !ulData) return FALSE;
    clipboard_set((const char*)ulData);
    return TRUE;
}

uintptr_t WinQueryClipbrdData(HAB, ULONG fmt) {
    std::lock_guard<std::mutex> lk(clip().m);
    if (fmt != CF_TEXT || !clip().has) return 0;
    clip().handed = clip().text;
    return (uintptr_t)clip().handed.c_str();
}
