// The directory chooser's lists and paths: what it browses, what it lists
// and what it proposes. The windows that show them are the dialogs' part.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace install {

// One subdirectory name of the browsed directory.
struct _directory {
    std::string entry;
    std::unique_ptr<_directory> next;
};

// The current list of subdirectories of browsedir.
extern std::unique_ptr<_directory> DirRoot;
// 1 until the first fill; the log is looked up once per process.
extern int firsttime;

// Releases a list.
void freedir(std::unique_ptr<_directory>& head);
// Sorts DirRoot by name without regard to case; equal names keep their order.
void sortdir();
// Reads the subdirectories of browsedir (".." included) into DirRoot,
// sorted; an unreadable directory gives an empty list. On the first call the
// chooser moves next to the previous install of the application.
void readdir_list();
// Number of nodes of a list.
int countdir(const _directory* head);

// The parent directory of `src` into `dest` (261 bytes); a trailing
// separator is first removed from `src` itself. Leaves `dest` unchanged when
// `src` has no parent.
void copyparent(char* dest, char* src);
// Appends a backslash unless `text` ends in one, then instsuffix.
void dirappend(char* text);

// Moves browsedir to the row the user chose: ".." goes up, any other name
// goes down. False when nothing changed (no text, or a path that would not
// fit).
bool browse_row(const char* text);
// Moves browsedir to the root of drive `drive` (1 = A:).
void browse_drive(int drive);
// The proposed install directory for browsedir: browsedir, a backslash and
// instsuffix, at most 399 characters.
std::string proposed_entry();

}  // namespace install
