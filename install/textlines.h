// Whole-line reading for the install log and CONFIG.SYS: a line is everything
// up to and including its LF, however long, NUL bytes included.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// Reads the next line with its line end; false at the end of the file.
bool read_line(FILE* f, std::string& line);
std::vector<std::string> read_lines(FILE* f);
// Splits a text held in memory the same way.
std::vector<std::string> split_lines(std::string_view text);

// The line without up to two trailing CR or LF characters.
std::string_view chomp2(std::string_view line);

inline bool contains(std::string_view s, std::string_view what) { return s.find(what) != s.npos; }
inline bool starts_with(std::string_view s, char c) { return !s.empty() && s.front() == c; }

}  // namespace install
