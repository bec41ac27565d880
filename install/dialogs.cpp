// The installer's own windows.
#include "dialogs.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "dirchooser.h"
#include "gk.h"
#include "installrun.h"
#include "package.h"
#include "startup.h"
#include "support.h"

namespace install {

LONG dialogx = 0;
LONG dialogy = 0;
HPOINTER foldericon = 0;
HWND hwndHidden = 0;

HWND hwnddir = 0;
HWND hwndentry = 0;
HWND hwndcombo = 0;
// Indexed by the line number listboxselect receives; the entry is what browse_drive is given.
int drivelist[26] = {};

namespace {

// --- The overwrite question ---

template <int Answer>
int answer(HWND, void* data) {
    auto* dialog = static_cast<_gkdialog*>(data);
    // The handle is fetched before the dismissal, which lets confirm go on with the answer; dialog
    // is not used after that.
    HWND window = HWND(reinterpret_cast<uintptr_t>(dialog->data));
    gk_dialog_dismiss(dialog, reinterpret_cast<void*>(intptr_t(Answer)));
    gk_window_destroy(window);
    return 0;
}

// --- The package selection ---

struct package_window {
    _userentry entry;
    HWND list;
};
// The one package dialog that is open; its OK or Cancel handler closes it.
std::unique_ptr<package_window> open_package_window;

int select_every(HWND list, int state) {
    // The list starts with package 1, so it has one line fewer than the count: with a count of 5
    // the lines are 0 to 3.
    int lines = INSTALLER_PACKAGE_COUNT - 1;
    for (int j = 0; j < lines; ++j) gk_listbox_select(list, j, state);
    return 0;
}

// Ends the package dialog with `result` (0 for Ok, 1 for Cancel) and closes its window.
int close_package_dialog(_gkdialog* dialog, intptr_t result) {
    // Read first, because the reset at the end frees the package_window this handle comes from.
    // Callers must be done with that record before they get here.
    HWND window = static_cast<package_window*>(dialog->data)->entry.window;
    gk_dialog_dismiss(dialog, reinterpret_cast<void*>(result));
    gk_window_destroy(window);
    open_package_window.reset();
    return 0;
}

int package_ok(HWND, void* data) {
    auto* dialog = static_cast<_gkdialog*>(data);
    auto* pw = static_cast<package_window*>(dialog->data);
    std::vector<int> lines;
    // Starting from -1, each line found is passed back to get the next selected one, until -1
    // comes back. The selection has to be collected while the list still exists.
    for (int j = gk_listbox_selected_multi(pw->list, -1); j != -1; j = gk_listbox_selected_multi(pw->list, j))
        lines.push_back(j);
    select_packages(lines.data(), int(lines.size()));
    return close_package_dialog(dialog, 0);
}

// Leaves without calling select_packages, so choices made in the list are dropped.
int package_cancel(HWND, void* data) { return close_package_dialog(static_cast<_gkdialog*>(data), 1); }

int package_all(HWND, void* data) {
    return select_every(static_cast<package_window*>(static_cast<_gkdialog*>(data)->data)->list, 1);
}
int package_none(HWND, void* data) {
    return select_every(static_cast<package_window*>(static_cast<_gkdialog*>(data)->data)->list, 0);
}

void set_entry(const std::string& text) { gk_window_set_text(hwndentry, text.c_str()); }

}  // namespace

// Asks whether to overwrite and blocks until a button is pressed. When the header setting is "no",
// in any case, it answers CONFIRM_ALL without opening a window. A message longer than 1023
// characters is cut.
int confirm(const char* format, ...) {
    if (INSTALLER_CONFIRM_OVERWRITE && strcasecmp(INSTALLER_CONFIRM_OVERWRITE, "no") == 0) return CONFIRM_ALL;
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    _gkdialog* dialog = gk_dialog_new(nullptr);
    confirm_dialog(text, dialog);
    int result = int(reinterpret_cast<intptr_t>(gk_dialog_wait(dialog)));
    gk_window_raise(mainhwnd);
    return result;
}

void confirm_dialog(const char* text, _gkdialog* dialog) {
    HWND window = gk_window_new(HWND_DESKTOP, str(INSTALLER_TITLE),
                                GK_FCF_TITLEBAR | GK_FCF_DLGBORDER | GK_FCF_SHELLPOSITION);
    HWND vbox = gk_box_new(1, 10);
    gk_box_pack_start(window, vbox, 150, 70, 1, 1, 0);
    HWND question = gk_text_new(text, 0);
    gk_window_set_style(question, 0x4000, 0x4000);
    gk_box_pack_start(vbox, question, 130, 40, 1, 1, 2);
    HWND row = gk_box_new(0, 10);
    gk_box_pack_start(vbox, row, 0, 0, 1, 1, 0);
    HWND yes = gk_button_new("Yes", 1001);
    HWND no = gk_button_new("No", 1002);
    HWND all = gk_button_new("All", 1003);
    // Shares its id with No, but the handlers are connected by window handle, so the two still
    // give different answers.
    HWND cancel = gk_button_new("Cancel", 1002);
    for (HWND b : {yes, no, all, cancel}) gk_box_pack_start(row, b, 70, 30, 1, 1, 2);
    // Every answer handler takes the window to close from here, so it is set before the buttons
    // are connected.
    dialog->data = reinterpret_cast<void*>(uintptr_t(window));
    gk_signal_connect(yes, "clicked", reinterpret_cast<void*>(answer<CONFIRM_YES>), dialog);
    gk_signal_connect(all, "clicked", reinterpret_cast<void*>(answer<CONFIRM_ALL>), dialog);
    gk_signal_connect(no, "clicked", reinterpret_cast<void*>(answer<CONFIRM_NO>), dialog);
    gk_signal_connect(cancel, "clicked", reinterpret_cast<void*>(answer<CONFIRM_CANCEL>), dialog);
    gk_window_set_pos_size(window, dialogx, dialogy, 340, 150);
    gk_window_show(window);
}

// The window is built by package_dialog_create, run through hwndHidden. dialog must be filled in
// by the time gk_window_function returns, since the wait uses it straight away.
int package_dialog() {
    _gkdialog* dialog = nullptr;
    gk_window_function(hwndHidden, package_dialog_create, &dialog);
    return int(reinterpret_cast<intptr_t>(gk_dialog_wait(dialog)));
}

void package_dialog_create(void* where) {
    // Assigning here frees the record of an earlier package dialog, so a second one must not be
    // opened while the first is still on screen.
    open_package_window = std::make_unique<package_window>();
    package_window* pw = open_package_window.get();
    HWND window = gk_window_new(HWND_DESKTOP, "Package Selection",
                                GK_FCF_TITLEBAR | GK_FCF_SIZEBORDER | GK_FCF_SHELLPOSITION);
    HWND hbox = gk_box_new(0, 0);
    gk_box_pack_start(window, hbox, 0, 0, 1, 1, 0);
    HWND column = gk_box_new(1, 0);
    gk_box_pack_start(hbox, column, 100, 75, 0, 1, 4);
    HWND ok = gk_button_new("Ok", 1001);
    HWND cancel = gk_button_new("Cancel", 1002);
    HWND all = gk_button_new("Select All", 1003);
    HWND none = gk_button_new("Select None", 1003);
    for (HWND b : {ok, cancel, all, none}) gk_box_pack_start(column, b, 100, 30, 0, 0, 4);
    gk_box_pack_start(column, 0, 10, 10, 1, 1, 0);
    pw->list = gk_listbox_new(0, 1);
    gk_box_pack_start(hbox, pw->list, 10, 10, 1, 1, 4);
    pw->entry.window = window;
    _gkdialog* dialog = gk_dialog_new(pw);
    *static_cast<_gkdialog**>(where) = dialog;
    gk_signal_connect(ok, "clicked", reinterpret_cast<void*>(package_ok), dialog);
    gk_signal_connect(cancel, "clicked", reinterpret_cast<void*>(package_cancel), dialog);
    gk_signal_connect(all, "clicked", reinterpret_cast<void*>(package_all), dialog);
    gk_signal_connect(none, "clicked", reinterpret_cast<void*>(package_none), dialog);
    for (int k = 1; k < INSTALLER_PACKAGE_COUNT && k < max_packages; ++k)
        gk_listbox_append(pw->list, str(INSTALLER_PACKAGES[k]));
    // This call already shows the window, so the list is filled and the handlers are connected
    // before it.
    gk_window_set_usize(window, 450, 350);
    gk_window_show(window);
}

// Opens a viewer for the named text and returns without waiting for it to be closed. If grabimage
// finds no text, the window still opens, with an empty editor.
void readme(const char* name) {
    HWND window = gk_window_new(HWND_DESKTOP, name,
                                GK_FCF_TITLEBAR | GK_FCF_SYSMENU | GK_FCF_SIZEBORDER | GK_FCF_MINMAX |
                                    GK_FCF_DLGBORDER | GK_FCF_SHELLPOSITION | GK_FCF_TASKLIST);
    HWND vbox = gk_box_new(1, 5);
    gk_box_pack_start(window, vbox, 150, 70, 1, 1, 0);
    HWND editor = gk_mle_new(100);
    gk_mle_set_word_wrap(editor, 1);
    gk_box_pack_start(vbox, editor, 130, 350, 1, 1, 4);
    HWND row = gk_box_new(0, 0);
    gk_box_pack_start(vbox, row, 140, 210, 1, 0, 0);
    // This empty item and the one after the button share the spare width, which keeps Ok in the
    // middle.
    gk_box_pack_start(row, 0, 50, 30, 1, 0, 0);
    HWND ok = gk_button_new("Ok", 1001);
    gk_box_pack_start(row, ok, 50, 40, 0, 0, 2);
    gk_box_pack_start(row, 0, 50, 30, 1, 0, 0);
    // Zeroed memory leaves data and busy null, which generic_cancel accepts. The record belongs to
    // the Ok handler, which frees it.
    auto* entry = static_cast<_userentry*>(calloc(1, sizeof(_userentry)));
    entry->window = window;
    if (char* text = grabimage(name, nullptr, 0)) {
        gk_mle_import(editor, text, -1);
        free(text);
    }
    gk_signal_connect(ok, "clicked", reinterpret_cast<void*>(generic_cancel), entry);
    gk_window_set_usize(window, 600, 400);
    gk_mle_set(editor, 0);
    gk_window_show(window);
}

// Closes the window and releases what belongs to it. busy points to a flag owned elsewhere, so it
// is cleared but not freed; data must be null or come from malloc. The entry itself is freed last,
// so it cannot be used for a second call.
int generic_cancel(HWND, void* data) {
    auto* entry = static_cast<_userentry*>(data);
    if (!entry) return 0;
    gk_window_destroy(entry->window);
    if (entry->busy) *entry->busy = 0;
    free(entry->data);
    free(entry);
    return 0;
}

// Prepares the container before its first filling. populatedir later replaces just the rows, while
// the view and the connection to containerselect made here stay in place.
void setdir(HWND container) {
    if (!gk_filesystem_setup(container, nullptr, nullptr, 0)) gk_messagebox("Pelliwog", "Error Creating Container!");
    gk_container_set_view(container, 0x8028, 16, 16);
    gk_window_set_style(container, 1, 5);
    gk_signal_connect(container, "container-select", reinterpret_cast<void*>(containerselect), nullptr);
}

// Old rows go first, then the directory is read again; drawdir only walks DirRoot, so it has to
// come last.
void populatedir(HWND container) {
    gk_container_clear(container, 1);
    readdir_list();
    drawdir(container);
}

void drawdir(HWND container) {
    // The count and the loop below cover the same list, so z stays within the allocated rows. Rows
    // are filled completely before they are inserted in one batch.
    int count = countdir(DirRoot.get());
    void* rows = gk_container_alloc(container, count);
    int z = 0;
    for (const _directory* d = DirRoot.get(); d; d = d->next.get(), ++z) {
        gk_filesystem_set_file(container, rows, z, d->entry.c_str(), foldericon);
        gk_container_set_row_title(rows, z, d->entry.c_str());
    }
    gk_container_insert(container, rows, count);
    gk_container_optimize(container);
}

int containerselect(HWND, char* text, void*) {
    // When browse_row refuses the row, the list and the entry field stay as they are. Otherwise
    // both are refreshed from the new position, so the browsing step has to come first.
    if (!browse_row(text)) return 0;
    populatedir(hwnddir);
    set_entry(proposed_entry());
    return 0;
}

int listboxselect(HWND, int line, void*) {
    // Keeps the index within the 26 drives and also turns away -1, the value for no selection.
    if (line < 0 || line >= 26) return 0;
    browse_drive(drivelist[line]);
    populatedir(hwnddir);
    set_entry(proposed_entry());
    return 0;
}

}  // namespace install
