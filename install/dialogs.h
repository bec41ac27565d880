// The installer's own windows: the overwrite question, the package
// selection, the text viewer and the directory chooser's handlers.
#pragma once

#include "os2def.h"
#include "pmdef.h"

struct _gkdialog;

namespace install {

// Set at start-up: a third of the screen, where the question opens; the
// chooser's folder icon; the hidden window of the GUI thread.
extern LONG dialogx;
extern LONG dialogy;
extern HPOINTER foldericon;
extern HWND hwndHidden;

// The chooser's windows and the drive of each drive list line (1 = A:).
extern HWND hwnddir;
extern HWND hwndentry;
extern HWND hwndcombo;
extern int drivelist[26];

// What a dialog or viewer keeps about itself.
struct _userentry {
    HWND window;
    HWND entryfield;
    int page;
    char* filename;
    void* data;
    unsigned int* busy;
};

int confirm(const char* format, ...) __attribute__((format(printf, 1, 2)));
void confirm_dialog(const char* text, _gkdialog* dialog);
int package_dialog();
void package_dialog_create(void* where);
void readme(const char* name);
int generic_cancel(HWND window, void* entry);

void setdir(HWND container);
void populatedir(HWND container);
void drawdir(HWND container);
int containerselect(HWND container, char* text, void* data);
int listboxselect(HWND list, int line, void* data);

}  // namespace install
