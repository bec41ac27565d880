// The header texts' comma lists: flat fields grouped into entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace install {

// Calls apply(fields) for each entry of `nfields` fields. The comma after an
// entry's last field applies it; at the end of the text the entry in progress
// is applied when it reached its last field, or in any case when `partial` is
// set (its missing fields are then empty).
template <class F>
void for_entries(std::string_view text, size_t nfields, bool partial, F apply) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c != ',') {
            fields.back().push_back(c);
        } else if (fields.size() == nfields) {
            apply(fields);
            fields.assign(1, std::string());
        } else {
            fields.emplace_back();
        }
    }
    if (fields.size() == nfields || partial) {
        fields.resize(nfields);
        apply(fields);
    }
}

}  // namespace install
