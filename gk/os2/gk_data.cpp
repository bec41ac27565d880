// Named data attached to any window.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "gk_internal.h"

// Keeps a linked list of name and pointer pairs on a window's record, guarded by one process-wide
// recursive lock that the event code also takes for the signal list. Setting walks the list to
// replace, append or remove an entry, and reading walks it the same way, ignoring the case of
// names. The stored pointers are neither copied nor freed here.
std::recursive_mutex& gk_lists_lock() {
    static std::recursive_mutex m;
    return m;
}

void gk_window_set_data(HWND window, const char* dataname, void* data) {
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    auto* blah = (_window_data*)gk_record(window);
    if (!blah) {
        if (!dataname) return;
        blah = (_window_data*)std::calloc(1, sizeof(_window_data));
        if (!blah || !WinSetWindowPtr(window, QWP_USER, blah)) {
            std::free(blah);
            return;
        }
    }
    // A null pointer means removal, so storing zero leaves no entry and reading it back still
    // yields null.
    if (data) {
        if (!dataname) return;
        _user_data** tail = &blah->root;
        for (_user_data* n = blah->root; n; n = n->next) {
            if (strcasecmp(n->varname, dataname) == 0) {
                n->data = data;
                return;
            }
            tail = &n->next;
        }
        auto* node = (_user_data*)std::calloc(1, sizeof(_user_data));
        if (!node) return;
        node->varname = strdup(dataname);
        if (!node->varname) {
            std::free(node);
            return;
        }
        node->data = data;
        *tail = node;
        return;
    }
    for (_user_data** pp = &blah->root; *pp;) {
        _user_data* n = *pp;
        // A null name matches every entry, so one call empties the list; a given name stops at its
        // first match.
        if (!dataname || strcasecmp(n->varname, dataname) == 0) {
            *pp = n->next;
            std::free(n->varname);
            std::free(n);
            if (dataname) return;
        } else {
            pp = &n->next;
        }
    }
}

void* gk_window_get_data(HWND window, const char* dataname) {
    if (!dataname) return nullptr;
    std::lock_guard<std::recursive_mutex> lk(gk_lists_lock());
    auto* blah = (_window_data*)gk_record(window);
    if (!blah) return nullptr;
    for (_user_data* n = blah->root; n; n = n->next)
        if (strcasecmp(n->varname, dataname) == 0) return n->data;
    return nullptr;
}
