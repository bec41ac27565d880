// The profile store's contents and its text form. A profile file is plain
// text so that a person can read and mend it:
//
//   [Application]
//   Key=text value
//   *Key=raw bytes
//
// A "Key=" line holds a text value (kept with its terminating NUL, as the
// profile calls report sizes); a "*Key=" line holds bytes that are not one
// plain text. Bytes below 0x20, 0x7F and a "\" before "x" are written as
// \xHH (only \xHH is an escape; another "\" stands for itself); names also
// escape "=", "[", "]", and a leading "*" or ";". Lines starting with ";"
// are comments. Reading never fails: lines it cannot use are skipped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prf {

struct App {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // in the order written
};

struct Store {
    std::vector<App> apps;

    const App* find_app(std::string_view name) const;
    const std::string* find(std::string_view app, std::string_view key) const;
    // Adds or replaces; keeps the position of an existing key.
    void set(std::string_view app, std::string_view key, std::string value);
    // True when something was removed; an application left empty goes too.
    bool remove(std::string_view app, std::string_view key);
    bool remove_app(std::string_view app);
};

Store parse(std::string_view text);
std::string serialize(const Store& store);

}  // namespace prf
