// The CONFIG.SYS update.
#include "configsys.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "engine_deps.h"
#include "entries.h"
#include "instlog.h"
#include "instsup.h"
#include "os2crt.h"
#include "startup.h"
#include "textlines.h"

namespace install {

std::vector<std::string> configsys;
int configfilecount = -1;
std::string currentcf;

namespace {

char upper(char c) { return char(toupper((unsigned char)c)); }

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string to_upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = upper(c);
    return u;
}

// Collects the first `count` characters of `s` from `from` on, leaving out
// blanks; `next` is where the text after them starts. False when the line
// runs out first.
bool collect_key(std::string_view s, size_t from, size_t count, std::string& out, size_t& next) {
    out.clear();
    // From "P ATH=C:\" with from 0 and count 5 this collects "PATH=" and leaves next at 6, on the
    // "C". Tabs are not skipped, so they count as key characters.
    size_t i = from;
    for (; i < s.size() && out.size() < count; ++i)
        if (s[i] != ' ') out.push_back(s[i]);
    next = i;
    return out.size() == count;
}

void sync_count() { configfilecount = int(configsys.size()); }

void add_line(std::string line) {
    log_record("<CFAddLine>,%s,%s\r\n", currentcf.c_str(), line.c_str());
    configsys.push_back(std::move(line));
    sync_count();
}

// A change is logged as a removal followed by an addition. The old text must be logged before the
// assignment overwrites it; i has to be a valid index.
void replace_line(size_t i, std::string line) {
    log_record("<CFRemLine>,%s,%s\r\n", currentcf.c_str(), configsys[i].c_str());
    configsys[i] = std::move(line);
    log_record("<CFAddLine>,%s,%s\r\n", currentcf.c_str(), configsys[i].c_str());
}

// Names a file in the same directory, so the later rename stays on one volume. "C:\CONFIG.SYS"
// gives "C:\CONFIG.$$$"; in "C:\a.b\config" the dot belongs to the directory, so the ending is
// appended instead.
std::string temp_beside(const std::string& path) {
    size_t sep = path.find_last_of("\\/:");
    size_t dot = path.rfind('.');
    if (dot != path.npos && (sep == path.npos || dot > sep)) return path.substr(0, dot) + ".$$$";
    return path + ".$$$";
}

bool write_lines(FILE* f) {
    for (const std::string& line : configsys) {
        if (fwrite(line.data(), 1, line.size(), f) != line.size()) return false;
        if (fwrite("\r\n", 1, 2, f) != 2) return false;
    }
    if (fflush(f) != 0) return false;
    // EINVAL means the file does not support syncing, which is not a write error.
    return fsync(fileno(f)) == 0 || errno == EINVAL;
}

}  // namespace

int package_number(const std::string& field) {
    int n = 0;
    for (char c : field) {
        if (c < '0' || c > '9') break;
        // Once n is above 100000 further digits are ignored, so a long number cannot overflow:
        // "1234567" stops at 123456, still far outside the valid packages.
        n = n > 100000 ? n : n * 10 + (c - '0');
    }
    return n;
}

bool package_wanted(const std::string& field) {
    int n = package_number(field);
    return n >= 1 && n <= 19 && packagesselected[n] != 0;
}

void stripcrlf(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

std::string replace_all(std::string_view t, std::string_view o, std::string_view w) {
    // An empty o would match at every position without moving i, and the loop would never end.
    if (o.empty() || t.empty()) return std::string(t);
    std::string out;
    out.reserve(t.size());
    size_t i = 0;
    while (i < t.size()) {
        if (t.compare(i, o.size(), o) == 0) {
            out.append(w);
            i += o.size();
        } else {
            out.push_back(t[i++]);
        }
    }
    return out;
}

char* replacestr(const char* text, const char* find, const char* with) {
    std::string s = replace_all(text ? text : "", find ? find : "", with ? with : "");
    char* out = static_cast<char*>(malloc(s.size() + 1));
    if (out) memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// The passes run one after another over the whole text, so a variable name inside an inserted path
// is itself replaced if its pass comes later.
std::string replaceem(const char* text) {
    std::string s = replace_all(text ? text : "", "%INSTALLPATH%", installdir);
    s = replace_all(s, "%BOOTDRIVE%", bootdrive);
    s = replace_all(s, "%ANYSTRING%", "");
    s = replace_all(s, "%USERPATH%", installdir2);
    s = replace_all(s, "%VERSION%", "");
    return s;
}

// The table is emptied before the file is opened, so a failed load leaves no lines of an earlier
// file behind. Binary mode keeps the carriage returns, which stripcrlf then cuts.
int readconfigfile(const char* path) {
    configsys.clear();
    configfilecount = 0;
    FILE* f = crt::fopen(path, "rb");
    if (!f) {
        currentcf.clear();
        return 1;
    }
    currentcf = path;
    std::string line;
    while (read_line(f, line)) {
        stripcrlf(line);
        configsys.push_back(line);
    }
    fclose(f);
    sync_count();
    return 0;
}

int writeconfigfile(const char* path, const char* backup) {
    // The new text is complete on disk before the old file is touched, so a
    // failed write leaves CONFIG.SYS and its backup as they were.
    std::string temp = temp_beside(path);
    FILE* f = crt::fopen(temp.c_str(), "wb");
    bool written = f && write_lines(f);
    if (f && fclose(f) != 0) written = false;
    // The table is emptied whether or not the write succeeded; a caller that wants to go on
    // editing has to load the file again.
    configsys.clear();
    sync_count();
    if (!written) {
        if (f) crt::remove(temp.c_str());
        return 1;
    }
    if (backup) {
        crt::remove(backup);
        crt::rename(path, backup);
    }
    if (crt::rename(temp.c_str(), path) != 0) {
        // A file system that will not rename over an existing file.
        if (!backup && crt::remove(path) == 0 && crt::rename(temp.c_str(), path) == 0) return 0;
        crt::remove(temp.c_str());
        // The old file is put back only when nothing is left at path, that is, when it had already
        // been moved to the backup name.
        if (backup && crt::access(path, 0) != 0) crt::rename(backup, path);
        return 1;
    }
    return 0;
}

void removeline(const char* text) {
    std::string_view t = text ? text : "";
    for (size_t i = 0; i < configsys.size();) {
        if (equal_nocase(configsys[i], t)) {
            log_record("<CFRemLine>,%s,%s\r\n", currentcf.c_str(), configsys[i].c_str());
            // i stays where it is, because the next line has moved into this position and must be
            // compared too.
            configsys.erase(configsys.begin() + long(i));
        } else {
            ++i;
        }
    }
    sync_count();
}

// Extends the first line that begins with the name and "=", blanks and case aside.
// LIBPATH=C:\OS2\DLL with the value C:\APP becomes LIBPATH=C:\OS2\DLL;C:\APP; with the missing
// separator supplied. A value already found after the "=" changes nothing, and without a matching
// line a new one is added.
void updatesys(const char* name, const char* value) {
    std::string v = replaceem(value);
    std::string key = std::string(name) + "=";
    std::string got;
    for (size_t i = 0; i < configsys.size(); ++i) {
        const std::string& line = configsys[i];
        size_t next;
        if (line.size() < key.size() || !collect_key(line, 0, key.size(), got, next) || !equal_nocase(got, key))
            continue;
        if (contains(to_upper(std::string_view(line).substr(next)), to_upper(v))) return;
        std::string changed = line;
        if (changed.empty() || changed.back() != ';') changed += ';';
        changed += v;
        changed += ';';
        replace_line(i, std::move(changed));
        return;
    }
    add_line(key + v + ";");
}

// Looks for the first line that sets the name, blanks and case aside. With flag 1 that line is
// rewritten, so "set path = C:\OS2" becomes "SET PATH=" and the new value; with another flag it
// stays as it is. The flag plays no part when no line matches: the setting is then added.
void updateset(const char* name, const char* value, int flag) {
    std::string v = replaceem(value);
    std::string key = std::string(name) + "=";
    std::string got;
    for (size_t i = 0; i < configsys.size(); ++i) {
        const std::string& line = configsys[i];
        if (line.size() < key.size()) continue;
        size_t set = to_upper(line).find("SET ");
        size_t next;
        if (set == std::string::npos || !collect_key(line, set + 4, key.size(), got, next) || !equal_nocase(got, key))
            continue;
        if (flag == 1) replace_line(i, "SET " + std::string(name) + "=" + v);
        return;
    }
    add_line("SET " + std::string(name) + "=" + v);
}

void apply_sysline(const char* text) {
    std::string_view t = text ? text : "";
    size_t first = t.find(',');
    // Without a line there is nothing to add; an empty line would remove
    // every blank line of the file.
    if (first == t.npos) return;
    std::string package(t.substr(0, first));
    size_t second = t.find(',', first + 1);
    // Text after a second comma is ignored: "2,DEVICE=X.SYS,more" gives package "2" and the line
    // "DEVICE=X.SYS".
    std::string line(t.substr(first + 1, second == t.npos ? t.npos : second - first - 1));
    if (line.empty() || !package_wanted(package)) return;
    std::string replaced = replaceem(line.c_str());
    // Removing comes after the variables are replaced, so it compares the text as it would stand
    // in the file; repeated runs leave a single copy, at the end.
    removeline(replaced.c_str());
    add_line(replaced);
}

void apply_sets(const char* text) {
    for_entries(text ? text : "", 4, false, [](const std::vector<std::string>& f) {
        if (!package_wanted(f[0])) return;
        // "1" gives 1, which lets updateset overwrite. An empty field gives -48, so an existing
        // setting is kept.
        int flag = f[3].empty() ? -'0' : f[3][0] - '0';
        updateset(f[1].c_str(), f[2].c_str(), flag);
    });
}

void apply_sysvar(const char* text) {
    for_entries(text ? text : "", 3, false, [](const std::vector<std::string>& f) {
        if (package_wanted(f[0])) updatesys(f[1].c_str(), f[2].c_str());
    });
}

// The requests work on the loaded table in turn, each seeing the changes of those before it, and
// the file is written once at the end. A file that cannot be opened ends the update without a
// message; a failed write is reported.
void configsys_update() {
    if (readconfigfile(csfile) != 0) return;
    if (str(INSTALLER_SYSLINE)[0]) apply_sysline(INSTALLER_SYSLINE);
    if (str(INSTALLER_SETS)[0]) apply_sets(INSTALLER_SETS);
    if (str(INSTALLER_SYSVAR)[0]) apply_sysvar(INSTALLER_SYSVAR);
    if (writeconfigfile(csfile, bufile) != 0) mesg("Could not write %s! It was left unchanged.", csfile);
}

}  // namespace install
