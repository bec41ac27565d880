// The scripted user's actions: each line waits for its window and then acts
// through the system queue, as the mouse and keyboard would.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "automation.h"
#include "display.h"
#include "pminput.h"
#include "pmscreen.h"

namespace automation {

namespace {

using Clock = std::chrono::steady_clock;

std::string class_of(HWND h) {
    char buf[64] = {};
    WinQueryClassName(h, sizeof buf, buf);
    return buf;
}

// What the window shows: an unreadable entry field's text never reaches the
// dump or the logs of an unattended run.
std::string text_of(HWND h) {
    LONG n = WinQueryWindowTextLength(h);
    std::string t(size_t(n) + 1, '\0');
    t.resize(size_t(WinQueryWindowText(h, n + 1, t.data())));
    if ((WinQueryWindowULong(h, QWL_STYLE) & ES_UNREADABLE) && class_of(h) == "#6") t.assign(t.size(), '*');
    return t;
}

std::vector<HWND> children_of(HWND parent) {
    std::vector<HWND> out;
    HENUM e = WinBeginEnumWindows(parent);
    while (HWND h = WinGetNextWindow(e)) out.push_back(h);
    WinEndEnumWindows(e);
    return out;
}

// Top-level windows, the active one first, then the others front to back.
std::vector<HWND> toplevels() {
    std::vector<HWND> all = children_of(HWND_DESKTOP), out;
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (active && std::find(all.begin(), all.end(), active) != all.end()) out.push_back(active);
    for (HWND h : all)
        if (h != active) out.push_back(h);
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

bool shown(HWND h) { return WinIsWindowVisible(h); }

void collect(HWND h, std::vector<HWND>& out) {
    if (!shown(h)) return;
    out.push_back(h);
    for (HWND c : children_of(h)) collect(c, out);
}

void dump_into(HWND h, int depth, std::string& out) {
    SWP swp{};
    WinQueryWindowPos(h, &swp);
    char head[160];
    std::snprintf(head, sizeof head, "%*s0x%08lx %s %u %ld %ld %ld %ld %s %s \"", depth * 2, "", (unsigned long)h,
                  class_of(h).c_str(), (unsigned)WinQueryWindowUShort(h, QWS_ID), (long)swp.x, (long)swp.y,
                  (long)swp.cx, (long)swp.cy, shown(h) ? "visible" : "hidden",
                  WinIsWindowEnabled(h) ? "enabled" : "disabled");
    out += head;
    for (char c : text_of(h)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    out += "\"\n";
    for (HWND c : children_of(h)) dump_into(c, depth + 1, out);
}

}  // namespace

std::string visible_text(HWND hwnd) {
    std::string t = text_of(hwnd), out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '~') {
            // "~~" shows one tilde.
            if (i + 1 < t.size() && t[i + 1] == '~') out += t[++i];
            continue;
        }
        out += t[i];
    }
    return out;
}

std::string dump_tree() {
    std::string out;
    for (HWND h : children_of(HWND_DESKTOP)) dump_into(h, 0, out);
    return out;
}

HWND find_window(const std::string& text, bool toplevel) {
    std::vector<HWND> order;
    for (HWND top : toplevels()) {
        if (!shown(top)) continue;
        if (toplevel) {
            order.push_back(top);
            if (HWND t = WinWindowFromID(top, FID_TITLEBAR)) order.push_back(t);
        } else {
            collect(top, order);
        }
    }
    auto top_of = [&](HWND h) { return toplevel && WinQueryWindow(h, QW_PARENT) != HWND_DESKTOP ? WinQueryWindow(h, QW_PARENT) : h; };
    for (HWND h : order)
        if (visible_text(h) == text) return top_of(h);
    std::string want = lower(text);
    for (HWND h : order)
        if (lower(visible_text(h)).find(want) != std::string::npos) return top_of(h);
    return 0;
}

namespace {

struct Runner {
    Options opts;
    long timeout_ms;
    std::string waited;  // what the current line waits for, for the failure message

    // Polls `ready` until it holds or the line's time runs out.
    template <class F>
    bool wait_until(F ready) {
        auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (ready()) return true;
            if (Clock::now() >= end || stopping()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Lets what the last action set off run its course (bounded: a program
    // that keeps itself busy still gets the next line).
    void settle(long limit_ms = 2000) {
        auto end = Clock::now() + std::chrono::milliseconds(std::min<long>(timeout_ms, limit_ms));
        int quiet = 0;
        while (Clock::now() < end && quiet < 3) {
            quiet = pm_screen_settled() ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Where a window is on the screen (its lower-left corner and size), and
    // whether its top-level window is the active one.
    struct Place {
        HWND hwnd = 0;
        LONG x = 0, y = 0, cx = 0, cy = 0;
        bool active = false;
        bool operator==(const Place&) const = default;
    };
    static Place place_of(HWND h) {
        Place p;
        SWP swp{};
        if (!h || !WinQueryWindowPos(h, &swp)) return p;
        p.hwnd = h;
        HWND top = h;
        for (HWND up = h; up && up != HWND_DESKTOP; up = WinQueryWindow(up, QW_PARENT)) top = up;
        p.active = WinQueryActiveWindow(HWND_DESKTOP) == top;
        POINTL at{0, 0};
        WinMapWindowPoints(h, HWND_DESKTOP, &at, 1);
        p.x = at.x;
        p.y = at.y;
        p.cx = swp.cx;
        p.cy = swp.cy;
        return p;
    }

    // Waits until `find` gives a window that is shown (and enabled when asked)
    // and has kept its place for a while. A page is often visible before it
    // is in place (sizing a window shows it, the script then moves it, the
    // layout then places its controls): a click aimed at where a control was
    // lands on whatever is there once it is read. Showing a page activates it
    // as its last step, so a control of an inactive window waits longer: its
    // script may be slow to move it where it belongs.
    template <class F>
    HWND wait_still(F find, bool need_enabled) {
        constexpr auto kStill = std::chrono::milliseconds(100), kStillInactive = std::chrono::milliseconds(1500);
        Place last;
        Clock::time_point since{};
        HWND ready = 0;
        wait_until([&] {
            HWND h = find();
            Place now = h && WinIsWindowVisible(h) && (!need_enabled || WinIsWindowEnabled(h)) ? place_of(h) : Place{};
            if (!now.hwnd) {
                last = now;
                return false;
            }
            if (!(now == last)) {
                last = now;
                since = Clock::now();
                return false;
            }
            if (Clock::now() - since < (now.active ? kStill : kStillInactive)) return false;
            ready = h;
            return true;
        });
        if (!ready && last.hwnd) waited += " to stay in place";
        return ready;
    }

    HWND wait_control(const std::string& text, bool need_enabled) {
        waited = std::string(need_enabled ? "an enabled window" : "a window") + " showing \"" + text + "\"";
        return wait_still([&] { return find_window(text, false); }, need_enabled);
    }

    static POINTL centre(HWND h) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        POINTL p{swp.cx / 2, swp.cy / 2};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return p;
    }

    void click_at(POINTL p, bool twice) {
        sync_screenshots(timeout_ms);
        pm_input_mouse(p.x, p.y, WM_MOUSEMOVE);
        pm_input_mouse(p.x, p.y, WM_BUTTON1DOWN);
        pm_input_mouse(p.x, p.y, WM_BUTTON1UP);
        // The system queue makes the second press a double click.
        if (twice) {
            pm_input_mouse(p.x, p.y, WM_BUTTON1DOWN);
            pm_input_mouse(p.x, p.y, WM_BUTTON1UP);
        }
        settle();
    }

    void press(const PmKey& k) {
        sync_screenshots(timeout_ms);
        pm_input_char(k.fs, k.ch, k.vk, k.scan);
        pm_input_char((USHORT)(k.fs | KC_KEYUP | KC_PREVDOWN), k.ch, k.vk, k.scan);
    }

    bool type_text(const std::string& text) {
        // Script files are UTF-8; the program reads code page 850.
        for (size_t i = 0; i < text.size();) {
            unsigned char c = (unsigned char)text[i];
            uint32_t cp = c;
            int len = 1;
            if (c >= 0xF0) cp = c & 0x07, len = 4;
            else if (c >= 0xE0) cp = c & 0x0F, len = 3;
            else if (c >= 0xC0) cp = c & 0x1F, len = 2;
            for (int k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | ((unsigned char)text[i + k] & 0x3F);
            i += len;
            uint8_t ch = cp < 0x80 ? (uint8_t)cp : display::unicode_to_cp850(cp);
            if (!ch) {
                waited = "a character of code page 850 (U+" + std::to_string(cp) + " has none)";
                return false;
            }
            PmKey k{KC_CHAR, ch, 0, 0};
            if (ch == ' ') k = pm_virtual_key(VK_SPACE, false);
            press(k);
        }
        settle();
        return true;
    }

    bool do_screenshot(const std::string& file) {
        // A picture shows the screen once it is done changing, after the
        // watcher's own shots, so that the numbers follow what happened.
        settle(timeout_ms);
        sync_screenshots(timeout_ms);
        std::string err, path;
        if (file.empty()) {
            if (opts.screenshot_dir.empty()) {
                waited = "a folder for numbered screenshots (OS2EMU_SCREENSHOTS is not set)";
                return false;
            }
            path = save_numbered_screenshot(opts.screenshot_dir, &err);
            if (path.empty()) return waited = "the screenshot to be saved: " + err, false;
            return true;
        }
        path = file;
        if (path[0] != '/' && !opts.screenshot_dir.empty()) path = opts.screenshot_dir + "/" + path;
        if (!display::save_screenshot(path, &err)) return waited = "the screenshot to be saved: " + err, false;
        return true;
    }

    bool select_item(const std::string& text);
    void click_list_item(HWND box, LONG index);
    bool select_record(HWND cnr, PRECORDCORE rec);
    bool check_box(const std::string& text);
    bool close_window(const std::string& text);

    bool run(const Line& l) {
        waited.clear();
        switch (l.cmd) {
        case Cmd::None: return true;
        case Cmd::Wait: {
            waited = "a window titled \"" + l.text + "\"";
            return wait_until([&] { return find_window(l.text, true) != 0; });
        }
        case Cmd::Expect: {
            waited = "a window showing \"" + l.text + "\"";
            return wait_until([&] { return find_window(l.text, false) != 0; });
        }
        case Cmd::Click:
        case Cmd::DblClick: {
            HWND h = wait_control(l.text, true);
            if (!h) return false;
            click_at(centre(h), l.cmd == Cmd::DblClick);
            return true;
        }
        case Cmd::Type:
            waited = "a window with the keyboard focus";
            if (!wait_until([] { return WinQueryFocus(HWND_DESKTOP) != 0; })) return false;
            return type_text(l.text);
        case Cmd::Key: {
            waited = "a window with the keyboard focus";
            if (!wait_until([] { return WinQueryFocus(HWND_DESKTOP) != 0 || WinQueryActiveWindow(HWND_DESKTOP) != 0; }))
                return false;
            static const USHORT vks[] = {VK_TAB,  VK_NEWLINE, VK_ESC,   VK_SPACE,  VK_UP,
                                         VK_DOWN, VK_LEFT,    VK_RIGHT, VK_BACKTAB};
            press(pm_virtual_key(vks[(int)l.key], l.key == Key::ShiftTab));
            settle();
            return true;
        }
        case Cmd::Select: return select_item(l.text);
        case Cmd::Check: return check_box(l.text);
        case Cmd::Close: return close_window(l.text);
        case Cmd::Screenshot: return do_screenshot(l.text);
        case Cmd::Sleep: std::this_thread::sleep_for(std::chrono::milliseconds(l.number)); return true;
        case Cmd::Timeout: timeout_ms = l.number * 1000; return true;
        case Cmd::Dump: {
            settle(timeout_ms);
            std::string d = dump_tree();
            std::fwrite(d.data(), 1, d.size(), opts.out);
            std::fflush(opts.out);
            return true;
        }
        }
        return false;
    }
};

// What `select` can choose: an item of a list box or of a combo box's list,
// or a container record (its title, or in the detail view any text column).
struct Choice {
    HWND window = 0;
    LONG index = -1;             // list item
    PRECORDCORE record = nullptr;
};

std::string list_item(HWND list, LONG i) {
    char buf[512] = {};
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
    return buf;
}

// Every record of a container, parents before their children.
void records_of(HWND cnr, PRECORDCORE parent, std::vector<PRECORDCORE>& out) {
    auto* r = (PRECORDCORE)PVOIDFROMMR(
        parent ? WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(parent), MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER))
               : WinSendMsg(cnr, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
    for (int guard = 0; r && guard < 100000; ++guard) {
        out.push_back(r);
        records_of(cnr, r, out);
        r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)));
    }
}

std::vector<std::string> record_texts(HWND cnr, PRECORDCORE r) {
    std::vector<std::string> t;
    for (PSZ p : {r->pszIcon, r->pszText, r->pszName})
        if (p) t.push_back(p);
    CNRINFO ci{};
    WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMSHORT(sizeof ci));
    if ((ci.flWindowAttr & CV_DETAIL) && !(ci.flWindowAttr & CV_TREE))
        for (auto* f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST))); f;
             f = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYDETAILFIELDINFO, MPFROMP(f), MPFROMSHORT(CMA_NEXT)))) {
            if (!(f->flData & CFA_STRING)) continue;
            const char* s = nullptr;
            std::memcpy(&s, (const char*)r + f->offStruct, sizeof s);
            if (s) t.push_back(s);
        }
    return t;
}

int depth_of(HWND cnr, PRECORDCORE r) {
    int d = 0;
    while ((r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_PARENT, CMA_ITEMORDER)))))
        ++d;
    return d;
}

bool Runner::select_item(const std::string& text) {
    Choice c;
    waited = "a list item \"" + text + "\"";
    auto find_item = [&] {
        std::vector<HWND> all;
        for (HWND top : toplevels()) collect(top, all);
        std::string want = lower(text);
        auto hit = [&](int pass, const std::string& s) { return pass == 0 ? s == text : lower(s).find(want) != std::string::npos; };
        for (int pass = 0; pass < 2; ++pass)
            for (HWND h : all) {
                if (!WinIsWindowEnabled(h)) continue;
                std::string cls = class_of(h);
                if (cls == "#7" || cls == "#2") {
                    // A combo box's list counts while hidden: clicking opens it.
                    if (cls == "#7" && class_of(WinQueryWindow(h, QW_PARENT)) == "#2") continue;
                    LONG n = LONGFROMMR(WinSendMsg(h, LM_QUERYITEMCOUNT, 0, 0));
                    for (LONG i = 0; i < n; ++i)
                        if (hit(pass, list_item(h, i))) return c = Choice{h, i, nullptr}, true;
                } else if (cls == "#37") {
                    std::vector<PRECORDCORE> recs;
                    records_of(h, nullptr, recs);
                    for (PRECORDCORE r : recs)
                        for (const std::string& s : record_texts(h, r))
                            if (hit(pass, s)) return c = Choice{h, -1, r}, true;
                }
            }
        return false;
    };
    if (!wait_still([&] { return find_item() ? c.window : HWND(0); }, true)) return false;
    if (c.record) return select_record(c.window, c.record);
    HWND list = c.window;
    if (class_of(c.window) == "#2") {
        list = WinWindowFromID(c.window, CBID_LIST);
        if (!LONGFROMMR(WinSendMsg(c.window, CBM_ISLISTSHOWING, 0, 0))) {
            // The drop-down button lies right of the entry field.
            SWP combo{}, entry{};
            WinQueryWindowPos(c.window, &combo);
            WinQueryWindowPos(WinWindowFromID(c.window, CBID_EDIT), &entry);
            POINTL b{(entry.cx + combo.cx) / 2, entry.y + entry.cy / 2};
            WinMapWindowPoints(c.window, HWND_DESKTOP, &b, 1);
            click_at(b, false);
            waited = "the list of the combo box holding \"" + text + "\" to drop down";
            if (!wait_until([&] { return WinIsWindowVisible(list) != FALSE; })) return false;
        }
    }
    click_list_item(list, c.index);
    return true;
}

// A list box item: clicked in its row, after the box has been scrolled to
// it when it is out of sight. Rows are the list box's standard 16 pels.
void Runner::click_list_item(HWND box, LONG index) {
    constexpr LONG kItemHeight = 16;
    SWP swp{};
    WinQueryWindowPos(box, &swp);
    LONG rows = std::max<LONG>(swp.cy / kItemHeight, 1);
    LONG top = (SHORT)SHORT1FROMMR(WinSendMsg(box, LM_QUERYTOPINDEX, 0, 0));
    if (top < 0 || index < top || index >= top + rows) {
        WinSendMsg(box, LM_SETTOPINDEX, MPFROMLONG(index), 0);
        settle();
        top = index;
    }
    POINTL p{swp.cx / 2, swp.cy - 1 - (index - top) * kItemHeight - kItemHeight / 2};
    WinMapWindowPoints(box, HWND_DESKTOP, &p, 1);
    click_at(p, false);
}

// A container record: its collapsed parents are opened with their expand
// markers first, the container is scrolled to it when out of sight, and
// then its row is clicked (on the icon and title in a tree).
bool Runner::select_record(HWND cnr, PRECORDCORE rec) {
    CNRINFO ci{};
    WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&ci), MPFROMSHORT(sizeof ci));
    const bool tree = ci.flWindowAttr & CV_TREE;
    const LONG indent = ci.cxTreeIndent > 0 ? ci.cxTreeIndent : 16;
    auto row_point = [&](PRECORDCORE r, LONG x, POINTL& out) {
        QUERYRECORDRECT q{sizeof q, r, FALSE, CMA_TEXT};
        RECTL rr{}, vp{};
        if (!LONGFROMMR(WinSendMsg(cnr, CM_QUERYRECORDRECT, MPFROMP(&rr), MPFROMP(&q)))) return false;
        WinSendMsg(cnr, CM_QUERYVIEWPORTRECT, MPFROMP(&vp), MPFROM2SHORT(CMA_WORKSPACE, FALSE));
        LONG mid = (rr.yTop + rr.yBottom) / 2;
        // Out of sight: scrolled by what the scroll bar would move.
        if (mid < vp.yBottom || mid >= vp.yTop) {
            LONG delta = mid < vp.yBottom ? vp.yBottom - rr.yBottom : rr.yTop - vp.yTop;
            WinSendMsg(cnr, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(delta));
            settle();
            WinSendMsg(cnr, CM_QUERYVIEWPORTRECT, MPFROMP(&vp), MPFROM2SHORT(CMA_WORKSPACE, FALSE));
        }
        out = POINTL{x, mid - vp.yBottom};
        WinMapWindowPoints(cnr, HWND_DESKTOP, &out, 1);
        return true;
    };
    // Parents from the top down.
    std::vector<PRECORDCORE> chain;
    for (PRECORDCORE p = rec; (p = (PRECORDCORE)PVOIDFROMMR(
                                   WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(p), MPFROM2SHORT(CMA_PARENT, CMA_ITEMORDER))));)
        chain.insert(chain.begin(), p);
    for (size_t d = 0; d < chain.size(); ++d) {
        if (chain[d]->flRecordAttr & CRA_EXPANDED) continue;
        POINTL m;
        waited = "the parent \"" + std::string(chain[d]->pszIcon ? chain[d]->pszIcon : "") + "\" to be shown";
        if (!row_point(chain[d], LONG(d) * indent + indent / 2 + 2, m)) return false;
        click_at(m, false);
    }
    SWP swp{};
    WinQueryWindowPos(cnr, &swp);
    LONG x = tree ? std::min<LONG>((depth_of(cnr, rec) + 1) * indent + 10, swp.cx - 2) : swp.cx / 2;
    POINTL p;
    waited = "the record \"" + std::string(rec->pszIcon ? rec->pszIcon : "") + "\" to be shown";
    if (!row_point(rec, x, p)) return false;
    click_at(p, false);
    return true;
}

// Buttons answer BM_QUERYCHECK; a check box counts as checked at 1.
bool Runner::check_box(const std::string& text) {
    HWND h = wait_control(text, true);
    if (!h) return false;
    // A three-state box may need two clicks; a box that does not change is
    // not a check box the user can tick.
    for (int i = 0; i < 3; ++i) {
        if (SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, 0, 0)) == 1) return true;
        click_at(centre(h), false);
    }
    waited = "\"" + text + "\" to become checked";
    return SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, 0, 0)) == 1;
}

// The close control is the right-most button of the frame's min/max control.
bool Runner::close_window(const std::string& text) {
    HWND frame = 0;
    waited = "a window titled \"" + text + "\"";
    if (!(frame = wait_still([&] { return find_window(text, true); }, false))) return false;
    POINTL p;
    if (pm_close_button_point(frame, &p)) {
        click_at(p, false);
        return true;
    }
    // A frame without a close button still closes the way its system menu
    // and Alt+F4 would close it.
    sync_screenshots(timeout_ms);
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    settle();
    return true;
}

}  // namespace

bool run_script(const std::vector<Line>& lines, Options opts, std::string* failure) {
    Runner r{opts, opts.timeout_ms, {}};
    for (const Line& l : lines) {
        if (!r.run(l)) {
            if (failure)
                *failure = "line " + std::to_string(l.lineno) + ": " + l.source + "\nwaited for " + r.waited +
                           " (" + std::to_string(r.timeout_ms / 1000) + " s)\n";
            return false;
        }
    }
    return true;
}

}  // namespace automation
