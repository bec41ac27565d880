/*
 * Holds profile values in memory as applications with ordered key and value pairs, and turns them
 * to and from the text form. parse feeds each usable line through Store::set, so a key that
 * appears twice keeps its first position and takes its last value. serialize walks the same
 * vectors in reverse of that: the NUL that parse puts on a text value comes off again, and
 * put_escaped writes what unescape reads back. Names are compared byte for byte, so case matters.
 */
#include "prf_store.h"

#include <algorithm>

namespace prf {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Control bytes become escapes, so a line feed inside a name or value cannot break the
// one-line-per-key layout. A backslash is tested with the byte after it: the literal text a\x41 is
// written a\x5Cx41 and reads back unchanged.
void put_escaped(std::string& out, std::string_view bytes, bool is_name) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = (unsigned char)bytes[i];
        // A backslash is only escaped where it would start an escape, so
        // that paths stay readable.
        bool esc = c < 0x20 || c == 0x7F || (c == '\\' && i + 1 < bytes.size() && (bytes[i + 1] == 'x' || bytes[i + 1] == 'X'));
        if (is_name) esc = esc || c == '=' || c == '[' || c == ']' || (i == 0 && (c == '*' || c == ';'));
        // A value's trailing blank would be invisible to a person mending the file.
        if (!is_name && i + 1 == bytes.size() && c == ' ') esc = true;
        if (esc) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A malformed escape stays as written.
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Four characters are needed, so \x4 at the end of the text falls through and is copied as
        // written. With \x41, hi is 4 and lo is 1, giving byte 0x41.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            int hi = hexval(s[i + 2]), lo = hexval(s[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The first "=" that is not part of an escape ends the name; names escape
// their own "=", so any "=" is the separator.
size_t separator(std::string_view line) { return line.find('='); }

}  // namespace

const App* Store::find_app(std::string_view name) const {
    for (const App& a : apps)
        if (a.name == name) return &a;
    return nullptr;
}

// The pointer looks into the store's own vectors, so a later set or remove can leave it dangling.
const std::string* Store::find(std::string_view app, std::string_view key) const {
    const App* a = find_app(app);
    if (!a) return nullptr;
    for (const auto& kv : a->keys)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

void Store::set(std::string_view app, std::string_view key, std::string value) {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const App& a) { return a.name == app; });
    if (it == apps.end()) {
        apps.push_back(App{std::string(app), {}});
        // Taken afresh because push_back may have moved the vector's elements.
        it = apps.end() - 1;
    }
    for (auto& kv : it->keys)
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    it->keys.emplace_back(std::string(key), std::move(value));
}

bool Store::remove(std::string_view app, std::string_view key) {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const App& a) { return a.name == app; });
    if (it == apps.end()) return false;
    auto k = std::find_if(it->keys.begin(), it->keys.end(), [&](const auto& kv) { return kv.first == key; });
    if (k == it->keys.end()) return false;
    it->keys.erase(k);
    if (it->keys.empty()) apps.erase(it);
    return true;
}

bool Store::remove_app(std::string_view app) {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const App& a) { return a.name == app; });
    if (it == apps.end()) return false;
    apps.erase(it);
    return true;
}

Store parse(std::string_view text) {
    Store store;
    std::string app;
    bool in_app = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // A header with no "]" or with an empty name turns in_app off, so the keys under it
            // are dropped rather than added to the previous application.
            in_app = close != std::string_view::npos && close > 1;
            if (in_app) app = unescape(line.substr(1, close - 1));
            continue;
        }
        if (!in_app) continue;
        bool raw = line[0] == '*';
        if (raw) line.remove_prefix(1);
        size_t eq = separator(line);
        if (eq == std::string_view::npos || eq == 0) continue;
        std::string value = unescape(line.substr(eq + 1));
        // "Key=" becomes a single NUL, while "*Key=" becomes a value of no bytes.
        if (!raw) value += '\0';
        store.set(app, unescape(line.substr(0, eq)), std::move(value));
    }
    return store;
}

std::string serialize(const Store& store) {
    std::string out = "; Presentation Manager profile\n";
    for (const App& a : store.apps) {
        // An empty name would be written as "[]", which parse does not accept, and an application
        // without keys would leave no trace after reading.
        if (a.name.empty() || a.keys.empty()) continue;
        out += '[';
        put_escaped(out, a.name, true);
        out += "]\n";
        for (const auto& [key, value] : a.keys) {
            if (key.empty()) continue;
            // Text: one NUL, at the end.
            bool text = !value.empty() && value.back() == '\0' && value.find('\0') == value.size() - 1;
            // The bytes a, NUL, b, NUL hold two NULs and go out raw as *Key=a\x00b\x00; without
            // the star, parse would add a third.
            if (!text) out += '*';
            put_escaped(out, key, true);
            out += '=';
            put_escaped(out, text ? std::string_view(value).substr(0, value.size() - 1) : std::string_view(value), false);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace prf
