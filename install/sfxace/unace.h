// The archive driver: main and block headers, the data of the current block,
// volumes, and the extraction loop.
#pragma once

#include "archive_view.h"
#include "globals.h"

namespace sfxace {

// Buffers, CRC table, dictionary and interrupt handler for one package.
void init_unace();
// Clears every counter, flag, position and table of the extractor and the
// decoder (not sddall); buffers are forgotten, not released.
void resetglobals();
// Releases the buffers and the dictionary.
void done_unace();

int open_archive(int print_err);
int read_arc_head();
int read_header(int print_err);
int read_adds_blk(uint8_t* buffer, int len);
// f_err; also turns a pending interrupt into f_err 255 and its message.
int cancel();

int proc_next_vol();
int proc_vol();
void get_next_volname();

// Extracts the open archive (every entry, or those named getfilename ignoring
// case), below the current directory or, with get_image, into image_data.
// `test` has no effect.
void extract_files(int nopath, int test, const char* getfilename);
void extract_file();
// Waits until every file the loop has written is closed and dated; the loop
// hands that to a helper thread.
void settle_files();

// Whether a stored entry name may be extracted: not empty, not rooted, no
// drive, no ".." component.
bool safe_entry_name(const char* name);

}  // namespace sfxace
