/*
 * Cuts a file or a text in memory into lines that keep their LF, so the pieces joined together
 * give the input back; a last line without LF still counts.
 */
#include "textlines.h"

namespace install {

bool read_line(FILE* f, std::string& line) {
    line.clear();
    // One lock covers the whole line, as getc_unlocked takes none itself.
    flockfile(f);
    int c;
    while ((c = getc_unlocked(f)) != EOF) {
        line.push_back(char(c));
        if (c == '\n') break;
    }
    funlockfile(f);
    return !line.empty();
}

std::vector<std::string> read_lines(FILE* f) {
    std::vector<std::string> lines;
    std::string line;
    while (read_line(f, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t lf = text.find('\n');
        size_t n = lf == text.npos ? text.size() : lf + 1;
        lines.emplace_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return lines;
}

std::string_view chomp2(std::string_view line) {
    // Stops after two: "a\n\r\n" becomes "a\n".
    for (int i = 0; i < 2 && !line.empty() && (line.back() == '\r' || line.back() == '\n'); ++i)
        line.remove_suffix(1);
    return line;
}

}  // namespace install
