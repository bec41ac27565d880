// Script and text files as OS/2 keeps them: lines end in CR LF.
#pragma once

#include <string>

namespace rexxtest {

inline std::string to_crlf(const std::string& text) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

}  // namespace rexxtest
