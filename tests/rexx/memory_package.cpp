// The support package held in memory (rexxtest::package), in place of the
// package reader, for the tests that do not build a real package.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "host.h"
#include "support.h"

namespace install {

char* grabimage(const char* name, char* buffer, int32_t length) {
    for (const auto& [file, text] : rexxtest::package) {
        if (strcasecmp(file.c_str(), name) != 0) continue;
        auto* grown = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(length) + text.size() + 1));
        std::memcpy(grown + length, text.data(), text.size());
        grown[static_cast<size_t>(length) + text.size()] = '\0';
        return grown;
    }
    return buffer;
}
void grabfile(const char*) {}

}  // namespace install
