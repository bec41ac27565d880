// The scripted user's lines: any bytes parse or are refused with a reason,
// and what parses keeps its line numbers in order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<automation::Line> lines;
    std::string error;
    if (!automation::parse_script(text, lines, &error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    int last = 0;
    for (const auto& l : lines) {
        if (l.cmd == automation::Cmd::None || l.lineno <= last) std::abort();
        last = l.lineno;
        // A parsed line parses again the same from its own text.
        automation::Line again;
        if (!automation::parse_line(l.source, again, nullptr) || again.cmd != l.cmd || again.text != l.text ||
            again.number != l.number)
            std::abort();
    }
    return 0;
}
