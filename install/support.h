// Single files of the support package (package 0): scripts, texts, images.
#pragma once

#include <cstdint>

namespace install {

// Defined by start-up: finds the temporary directory and makes it the
// current drive and directory.
void settempdir();

// Writes the entry `name` (as stored, compared ignoring case) into the
// temporary directory, replacing a file of that name. A name the package does
// not hold leaves no file of that name behind.
void grabfile(const char* name);
// Extracts the entry `name` into memory, appended to `buffer` (length bytes;
// malloc'd, handed over) and followed by a zero byte. Returns the grown
// buffer, which the caller releases with free(); nullptr (or the unchanged
// buffer) when the package holds no such file.
char* grabimage(const char* name, char* buffer, int32_t length);

}  // namespace install
