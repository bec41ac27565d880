// The scripted user's lines.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "automation.h"

namespace automation {

namespace {

// Ties a command's spelling to its Cmd and to the kind of argument parse_line reads after it; the
// spelling is matched exactly, so "Click" is unknown.
struct Word {
    const char* name;
    Cmd cmd;
    enum Arg { Text, Keyname, Number, File, Nothing } arg;
};

const Word kWords[] = {
    {"wait", Cmd::Wait, Word::Text},         {"click", Cmd::Click, Word::Text},
    {"dblclick", Cmd::DblClick, Word::Text}, {"select", Cmd::Select, Word::Text},
    {"type", Cmd::Type, Word::Text},         {"key", Cmd::Key, Word::Keyname},
    {"check", Cmd::Check, Word::Text},       {"close", Cmd::Close, Word::Text},
    {"expect", Cmd::Expect, Word::Text},     {"screenshot", Cmd::Screenshot, Word::File},
    {"sleep", Cmd::Sleep, Word::Number},     {"timeout", Cmd::Timeout, Word::Number},
    {"dump", Cmd::Dump, Word::Nothing},
};

// Read both ways: parse_line looks up a key by its exact name, key_name a name by its key.
const struct {
    const char* name;
    Key key;
} kKeys[] = {
    {"Tab", Key::Tab},     {"Enter", Key::Enter},   {"Escape", Key::Escape}, {"Space", Key::Space},
    {"Up", Key::Up},       {"Down", Key::Down},     {"Left", Key::Left},     {"Right", Key::Right},
    {"Shift+Tab", Key::ShiftTab},
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is false in every case, so a caller can report and leave in one statement; `error`
// may be null.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// A double-quoted text starting at s[i]; i ends after the closing quote.
bool quoted(const std::string& s, size_t& i, std::string& out, std::string* error) {
    if (i >= s.size() || s[i] != '"') return fail(error, "expected a text in double quotes");
    out.clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) c = s[++i];
        out += c;
    }
    return fail(error, "the text has no closing double quote");
}

}  // namespace

const char* key_name(Key k) {
    for (auto& e : kKeys)
        if (e.key == k) return e.name;
    return "?";
}

bool parse_line(const std::string& text, Line& out, std::string* error) {
    out = Line{};
    out.source = text;
    while (!out.source.empty() && is_blank(out.source.back())) out.source.pop_back();
    // An alias into `out`: out.source must stay unchanged from here on, since i indexes it.
    const std::string& s = out.source;
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    if (i == s.size() || s[i] == '#') return true;
    size_t w = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    std::string word = s.substr(w, i - w);
    const Word* found = nullptr;
    for (auto& k : kWords)
        if (word == k.name) found = &k;
    if (!found) return fail(error, "unknown command \"" + word + "\"");
    while (i < s.size() && is_blank(s[i])) ++i;
    out.cmd = found->cmd;
    switch (found->arg) {
    case Word::Text:
        if (!quoted(s, i, out.text, error)) return false;
        // An empty text is found in every string, so the command would act on whichever window or
        // item comes first. For `type` it merely sends no keys.
        if (out.text.empty() && out.cmd != Cmd::Type) return fail(error, word + " needs a text that is not empty");
        break;
    case Word::Keyname: {
        size_t k = i;
        while (i < s.size() && !is_blank(s[i])) ++i;
        std::string name = s.substr(k, i - k);
        bool ok = false;
        for (auto& e : kKeys)
            if (name == e.name) out.key = e.key, ok = true;
        if (!ok)
            return fail(error, "unknown key \"" + name +
                                   "\" (keys: Tab Enter Escape Space Up Down Left Right Shift+Tab)");
        break;
    }
    case Word::Number: {
        size_t k = i;
        while (i < s.size() && std::isdigit((unsigned char)s[i])) ++i;
        // Only digits are taken, so "-5" stops here, while "5s" gives 5 and is refused at the end
        // for the leftover "s".
        if (k == i) return fail(error, word + " needs a number");
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise refuse a good number.
        errno = 0;
        long v = std::strtol(s.c_str() + k, nullptr, 10);
        // Over a day is a typing error, not a wait anyone wants.
        long limit = out.cmd == Cmd::Sleep ? 86400000L : 86400L;
        // Both limits are one day, in milliseconds for `sleep` and in seconds for `timeout`. The
        // runner multiplies the latter by 1000, and 86400000 still fits a 32-bit long.
        if (errno == ERANGE || v > limit) return fail(error, word + ": the number is too large");
        out.number = v;
        break;
    }
    case Word::File: {
        // The name may be missing: the text then stays empty, which the runner takes as a request
        // for the next numbered screenshot. A bare name ends at the first blank, so one with
        // blanks needs quotes.
        if (i < s.size() && s[i] == '"') {
            if (!quoted(s, i, out.text, error)) return false;
        } else {
            size_t k = i;
            while (i < s.size() && !is_blank(s[i])) ++i;
            out.text = s.substr(k, i - k);
        }
        break;
    }
    case Word::Nothing: break;
    }
    while (i < s.size() && is_blank(s[i])) ++i;
    // Each case above leaves i just past its argument, so anything left is an error, even a
    // trailing # comment.
    if (i != s.size()) return fail(error, "unexpected \"" + s.substr(i) + "\" after " + word);
    return true;
}

bool parse_script(const std::string& text, std::vector<Line>& out, std::string* error) {
    out.clear();
    size_t start = 0;
    int lineno = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++lineno;
        Line line;
        std::string why;
        if (!parse_line(text.substr(start, end - start), line, &why))
            return fail(error, "line " + std::to_string(lineno) + ": " + why);
        line.lineno = lineno;
        // Blank and comment lines are dropped but still counted, so lineno matches the script
        // file.
        if (line.cmd != Cmd::None) out.push_back(std::move(line));
        if (end == text.size()) break;
        start = end + 1;
    }
    return true;
}

}  // namespace automation
