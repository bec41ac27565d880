// The archive the extractor reads: one open archive at a time, behind these
// calls. The installer presents one package of its own executable; vlace
// presents a host file (and the files of further volumes).
#pragma once

#include <cstdint>

namespace sfxace {

struct archive_view {
    // Opens the archive `name` (the installer's view ignores it); returns the
    // handle, 0, or -1 when it cannot be opened.
    int (*open)(const char* name);
    // Reads at most `count` bytes; returns the bytes read, -1 on a read error.
    long (*read)(void* buffer, long count);
    // whence 0: from the archive's start, 1: from the current position.
    int (*lseek)(int64_t offset, int whence);
    long (*tell)();
    int (*close)();
    long (*size)();
    // Whether a file `name` exists, for further volumes; nullptr when the view
    // holds one archive only (the installer's packages are single volumes).
    bool (*exists)(const char* name);
};

// The view in use; set before init_unace/open_archive.
extern const archive_view* view;

}  // namespace sfxace
