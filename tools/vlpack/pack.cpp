/*
 * Turns an INI style description into one installer image: the stub, the package header, a marker
 * and archive per package, and last the pictures. parse_description loads the text and
 * parse_description_text fills a Description; build relies on the order and field rules checked
 * there. These three return an empty string on success and a message otherwise, and their output
 * argument may then be partly filled. The installer finds its parts by searching for marker text,
 * so build refuses a stub that holds such text and finally searches the complete image with
 * find_text.
 */
#include "pack.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "acepack.h"
#include "acepack_files.h"
#include "display.h"
#include "gpi_resfile.h"
#include "os2crt.h"

namespace vlpack {

// The position is part of the file format: the parser stores a value at its key's index, build
// writes the fields in that order, and list_installer prints them by the same index. Reordering or
// inserting a key means changing all of these together.
const char* const field_keys[header_fields] = {
    "application", "version", "title", "path",    "folder",      "program",           "shadow",
    "object",      "sets",    "sysvar", "sysline", "confirm_wps", "confirm_configsys", "confirm_overwrite"};

namespace {

// Also removes the CR that a CR LF file leaves at the end of each line. The cast matters because
// isspace is undefined for negative char values.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A path with a drive but no leading separator, such as "C:data", counts as absolute too, so the
// description's folder is not put before it.
bool is_absolute(const std::string& p) {
    return (!p.empty() && (p[0] == '\\' || p[0] == '/')) || (p.size() >= 2 && p[1] == ':');
}

// Keeps the separator when the parent is a root, since "C:" and "C:\" name different folders:
// "C:\a" gives "C:\", "C:a" gives "C:", "\a" gives "\" and "pkg\a" gives "pkg". A bare name gives
// an empty string, which callers take as no prefix.
std::string parent_of(const std::string& path) {
    size_t i = path.find_last_of("\\/");
    if (i == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : "";
    if (i == 0) return path.substr(0, 1);
    if (i == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, i);
}

// At most three digits get through, so stoi can neither throw nor overflow; signs and blanks are
// refused. An out-of-range number is still stored before false is returned: "25" with the range 10
// to 20 leaves 25 in out, so the caller must stop on false.
bool parse_int(const std::string& v, int lo, int hi, int& out) {
    if (v.empty() || v.size() > 3) return false;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(v);
    return out >= lo && out <= hi;
}

// An empty value counts as no, so "solid =" is accepted and turns the option off. Unknown words
// leave out untouched.
bool parse_bool(const std::string& v, bool& out) {
    std::string l = lower(v);
    if (l == "yes" || l == "1" || l == "true") return out = true, true;
    if (l == "no" || l == "0" || l == "false" || l.empty()) return out = false, true;
    return false;
}

std::string marker_of(int k) { return std::string(archive_marker) + std::to_string(k); }

}  // namespace

// The start is clamped to the data size so that no iterator beyond the end is formed; a from past
// the end just finds nothing. The result counts from the start of data, not from from.
long long find_text(const std::vector<uint8_t>& data, const std::string& text, size_t from) {
    if (text.empty() || data.size() < text.size()) return -1;
    auto it = std::search(data.begin() + long(std::min(from, data.size())), data.end(), text.begin(), text.end());
    return it == data.end() ? -1 : it - data.begin();
}

// Reads line by line and stops at the first error. Section headers switch the state that decides
// how the following keys are read, and rules that need the whole text, such as a missing files
// key, are checked after the loop.
std::string parse_description_text(const std::string& text, const std::string& file, const std::string& dir,
                                   Description& out) {
    out = Description{};
    out.file = file;
    enum { none, header, package, resources } section = none;
    bool seen_header = false;
    // Runs parallel to out.packages, with one flag pushed per package, so index k means the same
    // package in both.
    std::vector<bool> has_files;
    size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // A last line without a newline still counts; pos then becomes size + 1 and ends the loop.
        if (eol == std::string::npos) eol = text.size();
        std::string raw = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++line;
        std::string l = trim(raw);
        auto fail = [&](const std::string& what) { return file + ":" + std::to_string(line) + ": " + what; };
        if (l.empty() || l[0] == '#' || l[0] == ';') continue;
        if (l[0] == '[') {
            if (l.back() != ']') return fail("section header without ']'");
            std::string name = lower(trim(l.substr(1, l.size() - 2)));
            if (name == "header") {
                if (seen_header) return fail("second [header] section");
                seen_header = true;
                section = header;
                continue;
            }
            if (name == "resources") {
                // Unlike [header], this section may appear again, and its entries add to the
                // earlier ones.
                section = resources;
                continue;
            }
            if (name.rfind("package", 0) == 0) {
                std::string num = trim(name.substr(7));
                int n;
                if (!parse_int(num, 0, 999, n)) return fail("section [" + name + "] needs a package number");
                // The number must equal the count so far, which makes it the vector index. After
                // packages 0 and 1 only [package 2] passes, so gaps, repeats and going back to an
                // earlier package all fail here.
                if (n != int(out.packages.size()))
                    return fail("[package " + num + "] out of order: expected [package " +
                                std::to_string(out.packages.size()) + "] (packages are numbered 0, 1, 2, ... without gaps)");
                // Reached only by a number in sequence: with 20 packages stored, [package 20]
                // passes the test above and is stopped here.
                if (n >= max_packages)
                    return fail("more than " + std::to_string(max_packages) + " packages (the installer holds 20)");
                out.packages.emplace_back();
                out.packages.back().line = line;
                has_files.push_back(false);
                section = package;
                continue;
            }
            return fail("unknown section [" + name + "]");
        }
        // Only the first '=' splits the line, so "sysline = SET A=B" keeps "SET A=B" as its value.
        size_t eq = l.find('=');
        if (eq == std::string::npos) return fail("expected 'key = value'");
        std::string key = lower(trim(l.substr(0, eq)));
        std::string value = trim(l.substr(eq + 1));
        if (section == none) return fail("'" + key + "' outside a section");
        if (section == header) {
            const char* const* k = std::find_if(field_keys, field_keys + header_fields,
                                                [&](const char* f) { return key == f; });
            if (k == field_keys + header_fields) return fail("unknown header key '" + key + "'");
            if (value.find_first_of("-~") != std::string::npos)
                return fail("header field '" + key + "' holds '-' or '~', which end a field for the installer");
            // The pointer difference is the field index. A key given twice keeps its last value.
            out.fields[k - field_keys] = value;
            continue;
        }
        if (section == resources) {
            // "bitmap 100 = picture.png" or "icon 5 = sign.png".
            size_t sp = key.find_first_of(" \t");
            std::string kind = key.substr(0, sp), num = sp == std::string::npos ? "" : trim(key.substr(sp));
            if (kind != "bitmap" && kind != "icon")
                return fail("unknown resource key '" + key + "' (bitmap N or icon N)");
            int id = 0;
            // The order of the tests protects stoi: it sees one to five digits only, at most
            // 99999, which fits an int. "70000" therefore converts and then fails the range test.
            if (num.empty() || num.size() > 5 || !std::all_of(num.begin(), num.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) ||
                (id = std::stoi(num)) < 1 || id > 65535)
                return fail(kind + " needs a number from 1 to 65535");
            if (value.empty()) return fail(kind + " " + num + " needs a picture file");
            // Bitmaps and icons are numbered separately, so "bitmap 5" and "icon 5" can stand
            // together. Numbers are compared, not their spelling: "bitmap 07" repeats "bitmap 7".
            for (const Resource& r : out.resources)
                if (r.icon == (kind == "icon") && r.id == (unsigned long)id)
                    return fail(kind + " " + num + " given twice (first on line " + std::to_string(r.line) + ")");
            std::replace(value.begin(), value.end(), '/', '\\');
            Resource r;
            r.icon = kind == "icon";
            r.id = (unsigned long)id;
            r.file = is_absolute(value) ? acepack::os2_arg(value) : (dir.empty() ? value : dir + "\\" + value);
            r.line = line;
            out.resources.push_back(r);
            continue;
        }
        // The list cannot be empty here, because the section becomes package only after an entry
        // has been added. Keys belong to the newest package.
        Package& p = out.packages.back();
        const std::string where = "[package " + std::to_string(out.packages.size() - 1) + "] ";
        if (key == "name") {
            if (value.find_first_of("-~") != std::string::npos)
                return fail(where + "name holds '-' or '~', which end a field for the installer");
            p.name = value;
        } else if (key == "files") {
            if (value.empty()) return fail(where + "files needs a path");
            std::replace(value.begin(), value.end(), '/', '\\');
            p.files = is_absolute(value) ? acepack::os2_arg(value) : (dir.empty() ? value : dir + "\\" + value);
            has_files.back() = true;
        } else if (key == "method") {
            if (!parse_int(value, 0, 5, p.method)) return fail(where + "method must be 0 to 5");
        } else if (key == "solid") {
            if (!parse_bool(value, p.solid)) return fail(where + "solid must be yes or no");
        } else if (key == "dictionary") {
            if (!parse_int(value, 10, 20, p.dict_bits)) return fail(where + "dictionary must be 10 to 20");
        } else {
            return fail(where + "unknown key '" + key + "'");
        }
    }
    auto fail_at = [&](int ln, const std::string& what) { return file + ":" + std::to_string(ln) + ": " + what; };
    if (!seen_header) return file + ": no [header] section";
    if (out.packages.empty()) return file + ": no [package 0] section (the support package)";
    for (size_t k = 0; k < out.packages.size(); ++k)
        if (!has_files[k]) return fail_at(out.packages[k].line, "[package " + std::to_string(k) + "] has no files key");
    // Tested at the end, so the last solid key of package 0 decides.
    if (out.packages[0].solid)
        return fail_at(out.packages[0].line,
                       "[package 0] must not be solid: the installer takes single files out of it");
    return {};
}

std::string parse_description(const std::string& path, Description& out) {
    // Binary mode leaves line ends as stored; the trimming of each line deals with the CR.
    FILE* f = crt::fopen(path.c_str(), "rb");
    if (!f) return path + ": cannot be opened: " + std::strerror(errno);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // The error flag has to be read before fclose, after which the stream may not be used.
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) return path + ": read error";
    return parse_description_text(text, path, parent_of(path), out);
}

// Assembles the whole image in memory and writes no file. Package contents are read and compressed
// here, so a missing folder or picture shows up at this stage and not while parsing. The bytes in
// out are complete only when the returned string is empty.
std::string build(const Description& d, const std::vector<uint8_t>& stub, Built& out,
                  const std::function<void(const std::string&)>& note) {
    out = Built{};
    if (d.packages.size() > size_t(max_packages)) return "more than 20 packages";
    // Searching for the archive marker without a number covers every package at once. Doing it
    // first avoids compressing packages for a stub that cannot be used.
    for (const char* m : {header_marker, archive_marker}) {
        long long at = find_text(stub, m);
        if (at >= 0)
            return "the stub holds the text \"" + std::string(m) + "\" at offset " + std::to_string(at) +
                   "; the installer would take it for its package";
    }
    std::vector<uint8_t>& b = out.bytes;
    b = stub;
    const size_t header_at = b.size();
    // The fields follow the marker directly, each closed by '-', then come the count and the
    // names. Two packages named Base and Docs end the header with "2-Base-Docs~".
    std::string h = header_marker;
    for (int i = 0; i < header_fields; ++i) h += d.fields[i] + "-";
    h += std::to_string(d.packages.size());
    for (const Package& p : d.packages) h += "-" + p.name;
    h += "~";
    // The limit applies to what follows the marker. The marker has 13 characters, so h itself may
    // reach 32384 + 13 = 32397 bytes.
    if (h.size() - std::strlen(header_marker) > max_header)
        return "the header is " + std::to_string(h.size()) + " bytes; the installer reads at most " +
               std::to_string(max_header);
    b.insert(b.end(), h.begin(), h.end());
    const size_t header_end = b.size();

    // Offsets into the image, with data and end each one past the part before. They stay valid
    // while the vector grows, which pointers or iterators would not.
    struct Span {
        size_t marker, data, end;
    };
    std::vector<Span> spans;
    for (size_t k = 0; k < d.packages.size(); ++k) {
        const Package& p = d.packages[k];
        std::vector<acepack::TreeItem> items;
        std::string err = acepack::list_tree(".", p.files, items);
        if (!err.empty()) return "package " + std::to_string(k) + ": " + err;
        acepack::ArchiveWriter w;
        acepack::ArchiveOptions opt;
        opt.level = p.method;
        opt.solid = p.solid;
        opt.dict_bits = p.dict_bits;
        opt.time_cr = acepack::now_packed();
        err = w.begin(opt);
        if (err.empty()) err = acepack::add_items(w, items);
        if (!err.empty()) return "package " + std::to_string(k) + ": " + err;
        const std::vector<uint8_t>& arc = w.bytes();
        // The entry count follows the package number without a separator: package 0 with 12
        // entries and 4096 bytes gets "VELTRA-ACE012-4096~". The search for ambiguous markers at
        // the end of build exists partly because of this.
        std::string m = marker_of(int(k)) + std::to_string(w.entries()) + "-" + std::to_string(arc.size()) + "~";
        Span s;
        s.marker = b.size();
        b.insert(b.end(), m.begin(), m.end());
        s.data = b.size();
        b.insert(b.end(), arc.begin(), arc.end());
        s.end = b.size();
        spans.push_back(s);
        out.packages.push_back({w.entries(), arc.size()});
        if (note)
            note("package " + std::to_string(k) + " \"" + p.name + "\": " + std::to_string(w.entries()) +
                 " entries, " + std::to_string(arc.size()) + " bytes");
    }
    // The pictures go last, found from the file's end; the package reader
    // searches from the start and meets its markers before them.
    if (!d.resources.empty()) {
        std::vector<resfile::Entry> entries;
        for (const Resource& r : d.resources) {
            std::string name = (r.icon ? "icon " : "bitmap ") + std::to_string(r.id);
            std::vector<uint8_t> bytes;
            FILE* f = crt::fopen(r.file.c_str(), "rb");
            if (!f) return d.file + ":" + std::to_string(r.line) + ": " + name + ": " + r.file + ": cannot be opened: " + std::strerror(errno);
            uint8_t buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
            bool bad = std::ferror(f);
            std::fclose(f);
            if (bad) return name + ": " + r.file + ": read error";
            // Decoding serves only to reject unreadable pictures now and to report their size; the
            // file's original bytes are what gets stored.
            display::Image img;
            std::string why;
            if (!display::decode_picture(bytes.data(), bytes.size(), img, &why))
                return d.file + ":" + std::to_string(r.line) + ": " + name + ": " + r.file + ": " + why;
            if (note) note(name + ": " + r.file + ", " + std::to_string(img.width) + " x " + std::to_string(img.height));
            entries.push_back({r.icon ? resfile::Icon : resfile::Bitmap, uint32_t(r.id), std::move(bytes)});
        }
        std::vector<uint8_t> section = resfile::build(entries);
        if (section.size() > resfile::kMaxSection + resfile::kTrailer)
            return "the pictures take " + std::to_string(section.size()) + " bytes; the installer reads at most " +
                   std::to_string(resfile::kMaxSection);
        b.insert(b.end(), section.begin(), section.end());
    }
    // The installer takes the first occurrence of each marker in the file.
    for (size_t k = 0; k < spans.size(); ++k) {
        std::string m = marker_of(int(k));
        long long at = find_text(b, m);
        // The marker is certainly in the image, so the search finds something at or before its
        // offset. Any other offset is an earlier hit that the installer would take instead.
        if (at == (long long)spans[k].marker) continue;
        size_t a = size_t(at);
        std::string where;
        if (a < header_at) {
            where = "in the stub at offset " + std::to_string(a);
        } else if (a < header_end) {
            where = "in the package header";
        } else {
            // An earlier hit past the header must lie in a package before k. If package 1 has 2
            // entries, its marker starts "VELTRA-ACE12-", which also matches the marker of package
            // 12.
            for (size_t j = 0; j < k; ++j) {
                if (a >= spans[j].marker && a < spans[j].data) {
                    where = "in the marker of package " + std::to_string(j) + ", whose file count " +
                            std::to_string(out.packages[j].entries) + " continues it";
                    break;
                }
                if (a >= spans[j].data && a < spans[j].end) {
                    where = "in the archive of package " + std::to_string(j) + " at offset " +
                            std::to_string(a - spans[j].data);
                    break;
                }
            }
        }
        return "package " + std::to_string(k) + " (\"" + d.packages[k].name +
               "\") cannot be found by the installer: its marker \"" + m + "\" occurs first " + where;
    }
    return {};
}

}  // namespace vlpack
