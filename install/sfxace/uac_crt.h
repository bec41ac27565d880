// Destination files of the extraction loop.
#pragma once

#include "globals.h"

namespace sfxace {

// Creates the file (or directory) of an entry; returns the open descriptor, or
// a negative value when nothing is to be written.
int create_dest_file(const char* file, int a);
// Creates the missing directories of the directory part of f.
void check_ext_dir(const char* f);
// 0 when the old file or directory n is gone, 1 when it could not be removed.
int ovr_delete(const char* n);
// The entry's stored name, terminated, in s (dest_path_size bytes); with
// nopath only its last component. false when the name does not fit (s then
// holds as much of it as fits).
bool ace_fname(char* s, const tacefhead* head, int nopath);

}  // namespace sfxace
