/*
 * Parses arbitrary bytes into a store, serializes and reparses it, then aborts if the second text
 * or a value differs.
 */
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "prf_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prf::Store first = prf::parse(std::string_view((const char*)data, size));
    std::string text = prf::serialize(first);
    prf::Store second = prf::parse(text);
    // Writing must keep every application and key with its exact bytes.
    if (prf::serialize(second) != text) std::abort();
    for (const auto& app : first.apps)
        for (const auto& [key, value] : app.keys) {
            // Lookup is by name, so a key repeated in first with different values aborts too.
            const std::string* back = second.find(app.name, key);
            if (!back || *back != value) std::abort();
        }
    return 0;
}
