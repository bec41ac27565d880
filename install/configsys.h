// The CONFIG.SYS update: a line table, the header's requests, the variable
// replacement shared with the desktop objects and the start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace install {

// The loaded file, one line per entry without its line end.
extern std::vector<std::string> configsys;
// Number of lines; -1 before the first load.
extern int configfilecount;
// Path of the loaded file, written into the log records; "" when loading failed.
extern std::string currentcf;

void configsys_update();
// 0 loaded, 1 not opened.
int readconfigfile(const char* path);
// Moves the old file to `backup` (when given), writes the table and empties
// it. The new text goes to a file beside `path` first and takes the old one's
// place only when it was written in full. 0 written, 1 not written (the old
// text is then still at `path`, or in `backup` when it could not be put back).
int writeconfigfile(const char* path, const char* backup);
void removeline(const char* text);
void updatesys(const char* name, const char* value);
void updateset(const char* name, const char* value, int flag);

// The five variables replaced in header texts.
std::string replaceem(const char* text);
// Every occurrence of `old` in `text` replaced by `with`, left to right;
// replaced text is not scanned again. replacestr (host interface) is the same
// as a malloc'd text.
std::string replace_all(std::string_view text, std::string_view old, std::string_view with);
// Cuts the line at its line end.
void stripcrlf(std::string& line);

// The three header requests, applied to the loaded table.
void apply_sysline(const char* text);
void apply_sets(const char* text);
void apply_sysvar(const char* text);

// Package number of a header field: its leading decimal digits, 0 without.
int package_number(const std::string& field);
// True when the entry's package is 1 to 19 and selected.
bool package_wanted(const std::string& field);

}  // namespace install
