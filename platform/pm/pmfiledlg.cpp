// WinFileDlg: the standard file dialog, made of the standard controls (a
// file name field, the drives, the directories and the files of the current
// directory under a filter) with its own modal loop on the calling thread.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>

#include "bsedos.h"
#include "os2emu.h"
#include "pmint.h"

using namespace pm;

namespace {

// One instance lives on the stack of WinFileDlg for the length of the modal loop. The window
// procedure reaches it through g_dialogs, so a pointer taken from the map holds good until
// WinFileDlg erases the entry. `fd` is the caller's own structure, and results are written
// straight into it.
struct FileDlg {
    PFILEDLG fd = nullptr;
    // Starts with a drive letter and a colon and has no trailing backslash except at a root.
    // show_dir relies on both: it compares the first character with the drive list and takes a
    // length of 3 to mean a root.
    std::string dir;     // full path, "C:\" or "C:\APPS"
    std::string filter;  // "*", "*.TXT"
    HWND entry = 0, drives = 0, dirs = 0, files = 0, where = 0;
    bool filling = false;  // lists being refilled: their notifications are ours
    // Set by finish and watched by modal_run, which is how a handler ends the loop.
    bool done = false;
};

// Guards the map alone. The FileDlg objects it points to are used without it.
std::mutex g_dialogs_lock;
std::map<HWND, FileDlg*> g_dialogs;

// Null for a frame that is not registered, which includes the dialog's own frame once WinFileDlg
// has erased it and is destroying the window.
FileDlg* dialog_of(HWND hwnd) {
    std::lock_guard<std::mutex> lk(g_dialogs_lock);
    auto it = g_dialogs.find(hwnd);
    return it == g_dialogs.end() ? nullptr : it->second;
}

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for a negative value, and a char above 127 can be
    // negative.
    for (char& c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}

// The file system's wildcards, without regard to case; "*.*" takes names
// without an extension too.
bool matches(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    std::string p = upper(pattern), n = upper(name);
    // `star` is the latest '*' in the pattern and `mark` the place in the name where its run
    // currently ends. On a mismatch the star swallows one character more and matching resumes
    // after it. "*.TXT" on "A.B.TXT" first tries the dot at index 1, fails on 'B', moves `mark` on
    // to 3 and matches from there. Earlier stars need no memory, since the latest one can absorb
    // whatever they could.
    size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi, ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Pattern left over after the trailing stars means that the name was too short: "A?" does not
    // take "A".
    return pi == p.size();
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A path that cannot be queried counts as no directory, so callers need no separate test for
// existence.
bool is_dir(const std::string& path) {
    FILESTATUS3 fs{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR && (fs.attrFile & FILE_DIRECTORY);
}

// The names in an OS/2 directory, as the host keeps them.
std::vector<std::string> names_in(const std::string& dir) {
    // A directory that cannot be mapped or opened gives an empty list, the same as one with
    // nothing in it. "." and ".." are left out because show_dir adds its own "..".
    std::vector<std::string> out;
    std::string host;
    if (os2emu::host_path(dir.c_str(), host) != NO_ERROR) return out;
    if (::DIR* h = ::opendir(host.c_str())) {
        while (::dirent* e = ::readdir(h))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) out.push_back(e->d_name);
        ::closedir(h);
    }
    return out;
}

// A root already ends in a backslash: "C:\" and "APPS" give "C:\APPS", and "C:\APPS" and "*.TXT"
// give "C:\APPS\*.TXT".
std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// Takes an upper-case letter, since 'C' - 'A' + 1 gives drive number 3. The system returns the
// path without drive or leading backslash, hence the prefix. If the query fails, the root of the
// drive is the answer.
std::string current_dir_of(char drive) {
    std::vector<char> buf(CCHMAXPATH, 0);
    ULONG len = (ULONG)buf.size();
    std::string d = std::string(1, drive) + ":\\";
    if (DosQueryCurrentDir(ULONG(drive - 'A' + 1), (PBYTE)buf.data(), &len) == NO_ERROR) d += buf.data();
    return d;
}

// A path as typed, made absolute against the dialog's directory: "..",
// "SUB\FILE", "\ROOT\FILE", "D:FILE", "D:\DIR".
std::string resolve(const std::string& dir, std::string typed) {
    std::replace(typed.begin(), typed.end(), '/', '\\');
    std::string base = dir;
    // A drive without a backslash starts from that drive's current directory, not from the
    // dialog's. With a backslash after the colon the base shrinks to "D:", so that nothing of the
    // current directory is kept.
    if (typed.size() >= 2 && typed[1] == ':') {
        char drive = (char)std::toupper((unsigned char)typed[0]);
        base = current_dir_of(drive);
        typed = typed.substr(2);
        if (!typed.empty() && typed[0] == '\\') base = std::string(1, drive) + ":";
    } else if (!typed.empty() && typed[0] == '\\') {
        base = dir.substr(0, 2);
    }
    // Base and typed text are joined and taken apart at the backslashes, which also drops doubled
    // ones. With "C:\APPS\BIN" and "..\DOC\A.TXT" the parts grow to APPS, BIN, lose BIN at the
    // "..", and end as APPS, DOC, A.TXT, giving "C:\APPS\DOC\A.TXT".
    std::vector<std::string> parts;
    size_t root = base.size() >= 2 && base[1] == ':' ? 2 : 0;
    std::string rest = base.substr(root) + "\\" + typed;
    // The bound includes rest.size() so that the last part, which has no backslash after it, goes
    // through the same path; `at` then becomes size + 1 and the loop ends.
    for (size_t at = 0; at <= rest.size();) {
        size_t bs = rest.find('\\', at);
        if (bs == std::string::npos) bs = rest.size();
        std::string part = rest.substr(at, bs - at);
        at = bs + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped, so the result cannot climb above the drive.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out = base.substr(0, root) + "\\";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    return out;
}

std::string text_of(HWND h) {
    LONG n = WinQueryWindowTextLength(h);
    // The extra byte is room for the terminator that the query writes; the resize then cuts the
    // string to the count really copied.
    std::string t(size_t(n) + 1, '\0');
    t.resize(size_t(WinQueryWindowText(h, n + 1, t.data())));
    return t;
}

std::string item_text(HWND list, LONG i) {
    // Zeroed first, so a query that writes nothing yields an empty string.
    char buf[CCHMAXPATH] = {};
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
    return buf;
}

bool by_name(const std::string& a, const std::string& b) { return upper(a) < upper(b); }

// Shows `dir`: its subdirectories (with ".." below a root) and the files
// that pass the filter; the drive list follows.
void show_dir(FileDlg* d, const std::string& dir) {
    // Stored before the lists are filled, because later typed names and list choices are resolved
    // against it.
    d->dir = dir;
    std::vector<std::string> subdirs, names;
    for (const std::string& n : names_in(dir)) (is_dir(join(dir, n)) ? subdirs : names).push_back(n);
    std::sort(subdirs.begin(), subdirs.end(), by_name);
    std::sort(names.begin(), names.end(), by_name);
    // "C:\" is 3 characters long, so anything longer has a parent. The entry goes in after the
    // sort to stay on top.
    if (dir.size() > 3) subdirs.insert(subdirs.begin(), "..");
    // Selecting the drive below can send a notification like the user's own choice; WM_CONTROL
    // drops it while this is set, which keeps show_dir from being entered again halfway.
    d->filling = true;
    WinSendMsg(d->dirs, LM_DELETEALL, 0, 0);
    for (const std::string& s : subdirs) WinSendMsg(d->dirs, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(s.c_str()));
    // The filter is applied to files alone, so a directory can be entered whatever the filter is.
    WinSendMsg(d->files, LM_DELETEALL, 0, 0);
    for (const std::string& s : names)
        if (matches(d->filter, s)) WinSendMsg(d->files, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(s.c_str()));
    LONG n = LONGFROMMR(WinSendMsg(d->drives, LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < n; ++i)
        if (item_text(d->drives, i)[0] == dir[0]) WinSendMsg(d->drives, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
    d->filling = false;
    WinSetWindowText(d->where, join(dir, d->filter).c_str());
}

// Records the answer and leaves the window standing. WinFileDlg takes it down after the modal loop
// has ended.
void finish(FileDlg* d, LONG result) {
    d->fd->lReturn = result;
    d->done = true;
}

// OK: a filter becomes the filter, a directory is entered, anything else is
// the file chosen.
void accept(HWND hwnd, FileDlg* d) {
    std::string typed = text_of(d->entry);
    if (typed.empty()) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    std::string full = resolve(d->dir, typed);
    size_t bs = full.find_last_of('\\');
    // The root keeps its backslash: "C:\*.TXT" splits into "C:\" and "*.TXT", while
    // "C:\APPS\*.TXT", with its last backslash at index 7, gives "C:\APPS".
    std::string name = full.substr(bs + 1), parent = bs <= 2 ? full.substr(0, 3) : full.substr(0, bs);
    // Tested before the directory case, so a new filter may come with a path and both take effect
    // together.
    if (has_wildcard(name)) {
        if (is_dir(parent)) {
            d->filter = name;
            show_dir(d, parent);
            WinSetWindowText(d->entry, name.c_str());
        } else {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
        }
        return;
    }
    if (is_dir(full)) {
        show_dir(d, full);
        // The field goes back to the filter, so the next OK lists the directory again instead of
        // resolving the old name against the new one.
        WinSetWindowText(d->entry, d->filter.c_str());
        return;
    }
    // Equal length is already too long, since the terminator needs a place as well. The dialog
    // stays open and the text can be changed.
    if (full.size() >= sizeof d->fd->szFullFile) {
        WinMessageBox(HWND_DESKTOP, hwnd, "The file name is too long.", d->fd->pszTitle, 0, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::memcpy(d->fd->szFullFile, full.c_str(), full.size() + 1);
    d->fd->lSRC = FDS_SUCCESSFUL;
    finish(d, DID_OK);
}

// Where the dialog starts: the directory and name of szFullFile (relative
// to the current directory, or of pszIDrive), a name with wildcards being
// the filter.
void start_from(FileDlg* d) {
    std::string given = d->fd->szFullFile;
    given.resize(strnlen(d->fd->szFullFile, sizeof d->fd->szFullFile));
    // 3 is drive C, the value kept if the query fails; numbers outside 1 to 26 fall back to C as
    // well.
    ULONG disk = 3, map = 0;
    DosQueryCurrentDisk(&disk, &map);
    char drive = disk >= 1 && disk <= 26 ? char('A' + disk - 1) : 'C';
    if (d->fd->pszIDrive && std::isalpha((unsigned char)d->fd->pszIDrive[0]))
        drive = (char)std::toupper((unsigned char)d->fd->pszIDrive[0]);
    std::string base = current_dir_of(drive);
    if (!is_dir(base)) base = std::string(1, drive) + ":\\";
    // With no name given, "*" is appended so that the split below finds a filter. A given "*.TXT"
    // with the current directory "C:\APPS" becomes "C:\APPS\*.TXT": the directory is listed under
    // "*.TXT", which the field shows too.
    std::string full = given.empty() ? join(base, "*") : resolve(base, given);
    size_t bs = full.find_last_of('\\');
    std::string name = full.substr(bs + 1), parent = bs <= 2 ? full.substr(0, 3) : full.substr(0, bs);
    // A path that is itself a directory is opened rather than offered as a name in its parent.
    if (is_dir(full)) parent = full, name.clear();
    // If the parent does not exist the dialog opens in the base directory, but the name stays in
    // the field.
    if (!is_dir(parent)) parent = base;
    d->filter = has_wildcard(name) ? name : "*";
    show_dir(d, parent);
    WinSetWindowText(d->entry, name.empty() ? d->filter.c_str() : name.c_str());
    // The end lies beyond any text the field can hold, so all of it is selected and the first key
    // typed replaces it.
    WinSendMsg(d->entry, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), 0);
}

// A caller's procedure sees the messages first and passes what it does not handle to
// WinDefFileDlgProc, where the dialog's behaviour lives.
MRESULT dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FileDlg* d = dialog_of(hwnd);
    if (d && d->fd->pfnDlgProc) return d->fd->pfnDlgProc(hwnd, msg, mp1, mp2);
    return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FileDlg* d = dialog_of(hwnd);
    if (d) {
        switch (msg) {
        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_OK) accept(hwnd, d);
            else if (SHORT1FROMMP(mp1) == DID_CANCEL) finish(d, DID_CANCEL);
            return 0;
        case WM_CLOSE: finish(d, DID_CANCEL); return 0;
        case WM_CONTROL: {
            USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
            if (d->filling) return 0;
            if (id == DID_FILES_LB && (code == LN_SELECT || code == LN_ENTER)) {
                // The cast to SHORT turns the 16-bit "no selection" answer into -1, which the
                // tests for i >= 0 rely on.
                LONG i = (SHORT)SHORT1FROMMR(WinSendMsg(d->files, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
                // The field must be set before accept, because accept reads the choice from there
                // and not from the list.
                if (i >= 0) WinSetWindowText(d->entry, item_text(d->files, i).c_str());
                if (code == LN_ENTER && i >= 0) accept(hwnd, d);
            } else if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
                LONG i = (SHORT)SHORT1FROMMR(WinSendMsg(d->dirs, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
                // ".." needs no case of its own: resolve turns it and "C:\APPS" into "C:\".
                if (i >= 0) show_dir(d, resolve(d->dir, item_text(d->dirs, i)));
            } else if (id == DID_DRIVE_CB && code == CBN_LBSELECT) {
                LONG i = (SHORT)SHORT1FROMMR(WinSendMsg(d->drives, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
                std::string t = i >= 0 ? item_text(d->drives, i) : "";
                // Choosing the drive already shown keeps the directory instead of jumping to the
                // drive's current one.
                if (!t.empty() && t[0] != d->dir[0]) {
                    std::string to = current_dir_of(t[0]);
                    show_dir(d, is_dir(to) ? to : t.substr(0, 2) + "\\");
                }
            }
            return 0;
        }
        case WM_CHAR: {
            USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
            // Key releases are left out here and below, or one stroke would act twice.
            if ((fs & KC_VIRTUALKEY) && vk == VK_ESC && !(fs & KC_KEYUP)) {
                finish(d, DID_CANCEL);
                return MRFROMLONG(TRUE);
            }
            // Enter that the field or a button leaves to the dialog is OK.
            if ((fs & KC_VIRTUALKEY) && (vk == VK_ENTER || vk == VK_NEWLINE) && !(fs & KC_KEYUP)) {
                accept(hwnd, d);
                return MRFROMLONG(TRUE);
            }
            break;
        }
        default: break;
        }
    }
    return frame_proc(hwnd, msg, mp1, mp2);
}

HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
    if (!pfild) return 0;
    pfild->lReturn = 0;
    if (pfild->fl & (FDS_MODELESS | FDS_MULTIPLESEL | FDS_CUSTOM)) {
        // Only the plain modal dialog with one file is built.
        pfild->lSRC = FDS_ERR_INVALID_PATHFILE;
        return 0;
    }
    HAB hab;
    {
        // The lock covers the look at the queue and is gone before windows are created. The modal
        // loop needs a queue on the calling thread, so without one the call ends here.
        auto& s = state();
        Lock lk(s.m);
        if (!my_queue()) {
            pfild->lSRC = FDS_ERR_DEALLOCATE_MEMORY;
            return 0;
        }
        hab = my_queue()->hab;
    }
    const bool save = pfild->fl & FDS_SAVEAS_DIALOG;
    const char* title = pfild->pszTitle ? pfild->pszTitle : save ? "Save As" : "Open";
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME), t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    // Inside the borders and the title bar there are 440 by 378 units, the area in which the
    // controls below are laid out.
    const LONG cx = 440 + 2 * b, cy = 378 + 2 * b + t;
    HWND parent = hwndParent > HWND_OBJECT && WinIsWindow(hab, hwndParent) ? hwndParent : HWND_DESKTOP;
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    // Created without the visible style, so the controls are made and filled unseen;
    // WinSetWindowPos shows the finished dialog.
    HWND frame = WinCreateStdWindow(parent, 0, &fcf, nullptr, title, 0, 0, DID_FILE_DIALOG, nullptr);
    if (!frame) {
        pfild->lSRC = FDS_ERR_NO_MEMORY;
        return 0;
    }
    WinSetOwner(frame, hwndOwner > HWND_OBJECT ? hwndOwner : 0);
    FileDlg dlg;
    dlg.fd = pfild;
    {
        // Registered before subclassing, so that the new procedure finds its dialog from the first
        // message on.
        std::lock_guard<std::mutex> lk(g_dialogs_lock);
        g_dialogs[frame] = &dlg;
    }
    WinSetWindowPtr(frame, QWP_USER, pfild);
    WinSubclassWindow(frame, dialog_proc);
    // Coordinates start at the lower left corner, so y = 356 is the top row and y = 10 the
    // buttons. The frame is both parent and owner of the controls, which brings their
    // notifications to dialog_proc.
    auto add = [&](PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG w, LONG h, USHORT id) {
        return WinCreateWindow(frame, cls, text, style | WS_VISIBLE, b + x, b + y, w, h, frame, HWND_TOP, id, nullptr,
                               nullptr);
    };
    add(WC_STATIC, save ? "Save as filename:" : "Open filename:", SS_TEXT | DT_LEFT | DT_VCENTER, 10, 356, 420, 18,
        DID_FILENAME_TXT);
    dlg.entry = add(WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 10, 334, 420, 22, DID_FILENAME_ED);
    WinSendMsg(dlg.entry, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1), 0);
    dlg.where = add(WC_STATIC, "", SS_TEXT | DT_LEFT | DT_VCENTER, 10, 312, 420, 18, 0xFFFF);
    add(WC_STATIC, "Drive:", SS_TEXT | DT_LEFT | DT_VCENTER, 10, 290, 200, 18, DID_DRIVE_TXT);
    // The drive list drops down into the room below its field.
    dlg.drives = add(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 216, 200, 74, DID_DRIVE_CB);
    add(WC_STATIC, "Directory:", SS_TEXT | DT_LEFT | DT_VCENTER, 10, 196, 200, 18, DID_DIRECTORY_TXT);
    dlg.dirs = add(WC_LISTBOX, "", WS_TABSTOP, 10, 46, 200, 150, DID_DIRECTORY_LB);
    add(WC_STATIC, "File:", SS_TEXT | DT_LEFT | DT_VCENTER, 230, 290, 200, 18, DID_FILES_TXT);
    dlg.files = add(WC_LISTBOX, "", WS_TABSTOP, 230, 46, 200, 244, DID_FILES_LB);
    add(WC_BUTTON, pfild->pszOKButton && *pfild->pszOKButton ? pfild->pszOKButton : "OK",
        BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 10, 10, 80, 26, DID_OK);
    add(WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 100, 10, 80, 26, DID_CANCEL);
    ULONG disk = 0, map = 0;
    DosQueryCurrentDisk(&disk, &map);
    // Bit 0 of the map is drive A: a map of 0x0C has bits 2 and 3 set and lists C: and D:.
    for (int i = 0; i < 26; ++i)
        if (map & (1u << i)) {
            char name[3] = {char('A' + i), ':', 0};
            WinSendMsg(dlg.drives, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name));
        }
    // Has to follow the controls and the drive items, since show_dir writes to the lists and looks
    // for the drive to select.
    start_from(&dlg);

    HWND owner_top = modal_disable_owner(hwndOwner);
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG x = (pfild->fl & FDS_CENTER) ? (sw - cx) / 2 : pfild->x, y = (pfild->fl & FDS_CENTER) ? (sh - cy) / 2 : pfild->y;
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    HWND old_focus = WinQueryFocus(HWND_DESKTOP);
    WinSetFocus(HWND_DESKTOP, dlg.entry);

    // modal_run returns false when the loop ended on a quit message instead of `done`. That counts
    // as Cancel, and the quit is posted again further down so that the caller's own loop receives
    // it too.
    bool quit = !modal_run(hab, dlg.done);
    {
        // Erased before the window is destroyed: messages sent during destruction then go to
        // frame_proc, and neither `dlg` nor the caller's procedure is touched.
        std::lock_guard<std::mutex> lk(g_dialogs_lock);
        g_dialogs.erase(frame);
    }
    if (quit) pfild->lReturn = DID_CANCEL;
    // The owner is enabled while the dialog still exists, so it can take over when the frame goes.
    if (owner_top) WinEnableWindow(owner_top, TRUE);
    WinDestroyWindow(frame);
    if (old_focus && WinIsWindow(hab, old_focus)) WinSetFocus(HWND_DESKTOP, old_focus);
    if (quit) WinPostMsg(0, WM_QUIT, 0, 0);
    // The dialog is gone once it returns; the handle only says it ran.
    return frame;
}
