// The directory chooser's lists and paths.
#include "dirchooser.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "instlog.h"
#include "os2crt.h"
#include "startup.h"

namespace install {

// Turns the path in browsedir into a sorted list of its subdirectories and moves that path as the
// user chooses rows or drives. browse_row and browse_drive change only browsedir, so DirRoot still
// shows the previous directory until readdir_list runs again. proposed_entry builds its text from
// the same path, without touching the list.
std::unique_ptr<_directory> DirRoot;
int firsttime = 1;

namespace {

bool ends_in_separator(const char* s) {
    size_t n = strlen(s);
    return n > 0 && (s[n - 1] == '\\' || s[n - 1] == '/');
}

}  // namespace

void freedir(std::unique_ptr<_directory>& head) {
    // One node at a time: a long list must not unwind through the stack.
    while (head) head = std::move(head->next);
}

int countdir(const _directory* head) {
    int n = 0;
    for (; head; head = head->next.get()) ++n;
    return n;
}

void sortdir() {
    std::vector<std::string> names;
    for (_directory* d = DirRoot.get(); d; d = d->next.get()) names.push_back(std::move(d->entry));
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    // Only the strings were moved out, so the nodes and their links still stand and a second walk
    // gives each node one sorted name.
    _directory* d = DirRoot.get();
    for (std::string& name : names) {
        d->entry = std::move(name);
        d = d->next.get();
    }
}

void readdir_list() {
    std::unique_ptr<_directory> old = std::move(DirRoot);
    if (firsttime) {
        // The log lookup must come first because copyparent reads installdir2: with C:\Apps\Foo
        // there, browsing starts in C:\Apps. Without a parent to take, browsedir keeps its value.
        find_last_install();
        firsttime = 0;
        getsuffix(installdir2);
        copyparent(browsedir, installdir2);
    }
    freedir(old);
    // A bare "C:" would mean the current directory of that drive, not its root.
    if (strlen(browsedir) == 2 && browsedir[1] == ':') strcat(browsedir, "\\");

    crt::DIR* dir = crt::opendir(browsedir);
    if (!dir) return;
    // tail points at the empty link that ends the list, so the first node needs no special case.
    std::unique_ptr<_directory>* tail = &DirRoot;
    while (crt::dirent* e = crt::readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0) continue;
        std::string path = browsedir;
        if (!ends_in_separator(browsedir)) path += '\\';
        path += e->d_name;
        struct ::stat st;
        if (crt::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        *tail = std::make_unique<_directory>();
        (*tail)->entry = e->d_name;
        tail = &(*tail)->next;
    }
    crt::closedir(dir);
    sortdir();
}

void copyparent(char* dest, char* src) {
    size_t n = strlen(src);
    if (n == 0) return;
    if ((n > 3 || (src[1] != '\\' && src[1] != '/' && n > 1)) && (src[n - 1] == '\\' || src[n - 1] == '/'))
        src[--n] = '\0';
    const char* sep = nullptr;
    for (const char* p = src + n; p-- > src;)
        if (*p == '\\' || *p == '/') {
            sep = p;
            break;
        }
    if (!sep) return;
    size_t at = size_t(sep - src);
    // A root keeps its separator: "\Apps" has at = 0 and gives "\", "C:\Apps" has at = 2 and gives
    // "C:\", while "C:\Apps\Foo" has at = 7 and gives "C:\Apps".
    size_t keep = at == 0 ? 1 : (at == 2 && src[1] == ':') ? 3 : at;
    memmove(dest, src, keep);
    dest[keep] = '\0';
}

void dirappend(char* text) {
    size_t n = strlen(text);
    if (n == 0 || text[n - 1] != '\\') strcat(text, "\\");
    strcat(text, instsuffix.c_str());
}

bool browse_row(const char* text) {
    if (!text) return false;
    if (strcmp(text, "..") == 0) {
        char* cut = strrchr(browsedir, '\\');
        if (cut && cut != browsedir) *cut = '\0';
        // Going up from "C:\Apps" cuts at the only backslash and leaves "C:", which this turns
        // back into "C:\".
        if (strlen(browsedir) == 2 && browsedir[1] == ':') strcat(browsedir, "\\");
        return true;
    }
    std::string next = browsedir;
    if (next.empty() || next.back() != '\\') next += '\\';
    next += text;
    // A deeper path than the chooser can hold is not entered.
    return setpath(browsedir, next.c_str());
}

void browse_drive(int drive) {
    browsedir[0] = char('A' + drive - 1);
    browsedir[1] = ':';
    browsedir[2] = '\\';
    browsedir[3] = '\0';
}

std::string proposed_entry() {
    std::string text = browsedir;
    if (text.empty() || text.back() != '\\') text += '\\';
    text += instsuffix;
    if (text.size() > 399) text.resize(399);
    return text;
}

}  // namespace install
