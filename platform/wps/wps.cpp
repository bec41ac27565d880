// The desktop object store. Every call loads the store, changes it and writes
// it back whole (to a new file renamed into place) under a lock that holds
// across threads and processes, so concurrent installers never lose objects.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os2emu.h"
#include "wpstore.h"

extern char** environ;

namespace os2emu::wps {

namespace {

struct system_folder {
    const char* id;
    const char* title;
    const char* location;
};
// Row order matters for a new store: fresh_store numbers the rows from first_handle, so the
// desktop gets 0x20001 and the Programs folder 0x20005.
const system_folder system_folders[] = {
    {"<WP_DESKTOP>", "Desktop", ""},
    {"<WP_OS2SYS>", "OS/2 System", "<WP_DESKTOP>"},
    {"<WP_CONFIG>", "System Setup", "<WP_OS2SYS>"},
    {"<WP_START>", "Startup", "<WP_OS2SYS>"},
    {"<WP_PROGRAMSFOLDER>", "Programs", "<WP_DESKTOP>"},
};
const char* const known_classes[] = {"WPFolder", "WPProgram", "WPShadow", "WPDataFile", "WPUrl"};
constexpr HOBJECT first_handle = 0x20001;

bool same_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i])) return false;
    return true;
}

// Keeps each field on one line of the store file. The percent sign is escaped too, so 50% is
// written 50%25 and a literal %0A in a title does not come back as a line feed.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '%' || c == '\r' || c == '\n' || c == '\0') {
            char buf[4];
            snprintf(buf, sizeof buf, "%%%02X", (unsigned char)c);
            out += buf;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(toupper((unsigned char)c));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        int hi, lo;
        // The length test comes first so that both digits exist before they are read. A percent
        // sign without two hex digits after it is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size() && (hi = hexval(s[i + 1])) >= 0 && (lo = hexval(s[i + 2])) >= 0) {
            out.push_back(char(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Setup strings as ordered KEY=value items.
using items = std::vector<std::pair<std::string, std::string>>;

// A=1;;B=x=y;C gives A with 1, B with x=y and C with an empty value: empty items are dropped and
// only the first equals sign splits. Nothing quotes a semicolon, so a value cannot contain one.
items split_setup(std::string_view setup) {
    items out;
    while (!setup.empty()) {
        size_t semi = setup.find(';');
        std::string_view item = setup.substr(0, semi);
        setup.remove_prefix(semi == setup.npos ? setup.size() : semi + 1);
        if (item.empty()) continue;
        size_t eq = item.find('=');
        if (eq == item.npos)
            out.emplace_back(std::string(item), "");
        else
            out.emplace_back(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
    }
    return out;
}

std::string join_setup(const items& it) {
    std::string s;
    for (const auto& [k, v] : it) {
        if (!s.empty()) s += ';';
        s += k + "=" + v;
    }
    return s;
}

// Takes OBJECTID out of the items; returns its value.
std::string take_id(items& it) {
    // With several OBJECTID items, all are removed and the last one's value is returned. i stays
    // put after an erase because the next item has moved into its place.
    std::string id;
    for (size_t i = 0; i < it.size();) {
        if (same_nocase(it[i].first, "OBJECTID")) {
            id = it[i].second;
            it.erase(it.begin() + long(i));
        } else {
            ++i;
        }
    }
    return id;
}

// Keys match in any case. A match keeps its place and spelling in base and takes the new value; a
// new key goes to the end. A key repeated in over ends with its last value.
void merge(items& base, const items& over) {
    for (const auto& [k, v] : over) {
        bool found = false;
        for (auto& b : base)
            if (same_nocase(b.first, k)) {
                b.second = v;
                found = true;
            }
        if (!found) base.emplace_back(k, v);
    }
}

std::vector<object> fresh_store() {
    std::vector<object> objs;
    HOBJECT h = first_handle;
    for (const system_folder& f : system_folders) {
        object o;
        o.handle = h++;
        o.cls = "WPFolder";
        o.title = f.title;
        o.location = f.location;
        o.id = f.id;
        o.system = true;
        objs.push_back(o);
    }
    return objs;
}

object* find_id(std::vector<object>& objs, std::string_view id) {
    // Objects without an id all store an empty string, so an empty search must not match the first
    // of them.
    if (id.empty()) return nullptr;
    for (object& o : objs)
        if (same_nocase(o.id, id)) return &o;
    return nullptr;
}

// Held for the whole life of a transaction, and not recursive: a thread that has one open must not
// call objects() or another function here that opens its own.
std::mutex store_mutex;

// The store loaded under the lock; save() writes it back.
class transaction {
public:
    transaction() : guard_(store_mutex) {
        os2emu::ensure_system();
        path_ = store_path();
        if (path_.empty()) {
            objs = fresh_store();
            return;
        }
        std::string dir = path_.substr(0, path_.rfind('/'));
        // A boot drive made by hand may lack the folder.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // The lock is taken on the folder, not on the store file, because save() replaces the file
        // by rename and a lock on the old file would not hold off a process that opens the new
        // one.
        lock_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_fd_ >= 0) flock(lock_fd_, LOCK_EX);
        std::string text;
        if (read_file(path_, text))
            objs = parse_store(text);
        else
            objs = fresh_store();
        // A store that lost its system folders gets them back.
        for (const object& f : fresh_store())
            if (!find_id(objs, f.id)) {
                object o = f;
                // The folder's default handle may belong to another object by now, so it takes one
                // above the highest in use. In an empty store that is first_handle.
                o.handle = next_handle();
                objs.insert(objs.begin(), o);
            }
    }
    ~transaction() {
        // Closing the descriptor drops the folder lock; the mutex goes afterwards, when the
        // members are destroyed. Changes not passed to save() are lost.
        if (lock_fd_ >= 0) close(lock_fd_);
    }
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;

    // Starting one below first_handle makes an empty list yield first_handle itself. The number
    // depends only on the objects present, so destroying the one with the highest handle makes
    // that number available again.
    HOBJECT next_handle() const {
        HOBJECT h = first_handle - 1;
        for (const object& o : objs) h = o.handle > h ? o.handle : h;
        return h + 1;
    }

    // The full text goes to a temporary name in the same folder and is synced before the rename,
    // so a crash leaves either the previous store or the new one, not a half-written file. The
    // fixed temporary name relies on the caller holding the locks.
    bool save() {
        if (path_.empty()) return false;  // no boot drive to keep the store on
        std::string temp = path_ + ".new";
        std::string text = format_store(objs);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        bool ok = write_all(fd, text) && fsync(fd) == 0;
        // close is the left operand so that it runs even after a failed write.
        ok = close(fd) == 0 && ok;
        if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
        return true;
    }

    std::vector<object> objs;

private:
    static bool read_file(const std::string& path, std::string& text) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        char buf[8192];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
        close(fd);
        return n == 0;
    }
    static bool write_all(int fd, const std::string& text) {
        const char* p = text.data();
        size_t left = text.size();
        while (left) {
            ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            left -= size_t(w);
        }
        return true;
    }

    std::lock_guard<std::mutex> guard_;
    std::string path_;
    int lock_fd_ = -1;
};

}  // namespace

std::string store_path() {
    std::string os2 = std::string(1, os2emu::boot_drive()) + ":\\OS2\\WPS\\OBJECTS.TXT";
    std::string host;
    if (os2emu::host_path(os2.c_str(), host) != 0) host.clear();
    return host;
}

bool setup_value(std::string_view setup, std::string_view key, std::string& value) {
    for (const auto& [k, v] : split_setup(setup))
        if (same_nocase(k, key)) {
            value = v;
            return true;
        }
    return false;
}

// A HANDLE line closes the previous block and opens the next, so it must come first in each block;
// fields before the first HANDLE are ignored. Lines without an equals sign are passed over, which
// covers the heading comment.
std::vector<object> parse_store(std::string_view text) {
    std::vector<object> objs;
    object cur;
    bool open = false;
    auto finish = [&] {
        // strtoul gives 0 for text that is not a number, so a block with a bad handle is dropped
        // here. Resetting cur keeps its fields from leaking into the next block.
        if (open && cur.handle != 0) objs.push_back(cur);
        cur = object();
        open = false;
    };
    while (!text.empty()) {
        size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == text.npos ? text.size() : lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t eq = line.find('=');
        if (eq == line.npos) continue;
        std::string_view key = line.substr(0, eq);
        std::string value = unescape(line.substr(eq + 1));
        if (key == "HANDLE") {
            finish();
            open = true;
            cur.handle = HOBJECT(strtoul(value.c_str(), nullptr, 16));
        } else if (!open) {
            continue;
        } else if (key == "CLASS") {
            cur.cls = value;
        } else if (key == "TITLE") {
            cur.title = value;
        } else if (key == "LOCATION") {
            cur.location = value;
        } else if (key == "OBJECTID") {
            cur.id = value;
        } else if (key == "SETUP") {
            cur.setup = value;
        } else if (key == "SYSTEM") {
            cur.system = value == "1";
        }
    }
    finish();
    return objs;
}

std::string format_store(const std::vector<object>& objs) {
    std::string s = "# Desktop objects. One block per object; %XX escapes a byte.\n";
    for (const object& o : objs) {
        char h[16];
        snprintf(h, sizeof h, "%08X", unsigned(o.handle));
        s += std::string("\nHANDLE=") + h + "\n";
        s += "CLASS=" + escape(o.cls) + "\n";
        s += "TITLE=" + escape(o.title) + "\n";
        s += "LOCATION=" + escape(o.location) + "\n";
        s += "OBJECTID=" + escape(o.id) + "\n";
        s += "SETUP=" + escape(o.setup) + "\n";
        if (o.system) s += "SYSTEM=1\n";
    }
    return s;
}

// Quotes only toggle quoted, so they can start in the middle of an argument, and a pair with
// nothing inside still produces an empty argument because in_arg is set. A quote left open runs to
// the end of the text.
std::vector<std::string> split_parameters(std::string_view p) {
    std::vector<std::string> args;
    std::string cur;
    bool in_arg = false, quoted = false;
    for (size_t i = 0; i < p.size();) {
        char c = p[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (in_arg) args.push_back(cur);
            cur.clear();
            in_arg = false;
            ++i;
            continue;
        }
        in_arg = true;
        if (c == '\\') {
            size_t n = 0;
            while (i < p.size() && p[i] == '\\') ++n, ++i;
            // Three backslashes and a quote give one backslash and a literal quote. Two give one
            // backslash and leave the quote unread, so the next round of the loop treats it as a
            // grouping quote.
            if (i < p.size() && p[i] == '"') {
                cur.append(n / 2, '\\');
                if (n % 2) {
                    cur.push_back('"');
                    ++i;
                }
            } else {
                cur.append(n, '\\');
            }
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else
            cur.push_back(c);
        ++i;
    }
    if (in_arg) args.push_back(cur);
    return args;
}

int start_program(const std::string& exename, const std::vector<std::string>& args, const std::string& startupdir,
                  std::string& error) {
    std::string exe, dir;
    if (exename.empty() || os2emu::host_path(exename.c_str(), exe) != 0 || ::access(exe.c_str(), X_OK) != 0) {
        error = "cannot run " + exename;
        return -1;
    }
    if (!startupdir.empty()) {
        struct stat st;
        if (os2emu::host_path(startupdir.c_str(), dir) != 0 || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = "no such directory " + startupdir;
            return -1;
        }
    }
    // The program gets its OS/2 name as argv[0], like every program started
    // through the runtime; the rest as split.
    std::vector<std::string> argv_text{exename};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    // TMP, TEMP and HOME go back to host paths, as for every program the
    // runtime starts, so the child's own start-up sees them as the host set them.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string kv = *e;
        for (const char* name : {"TMP=", "TEMP=", "HOME="}) {
            size_t n = strlen(name);
            std::string host;
            // For TMP=C:\T n is 4, so kv[4] is the drive letter and kv[5] the colon; the size test
            // keeps both reads inside the string. A value without a drive, or one host_path
            // refuses, is passed on as it is.
            if (kv.compare(0, n, name) == 0 && kv.size() > n + 1 && isalpha((unsigned char)kv[n]) && kv[n + 1] == ':' &&
                os2emu::host_path(kv.c_str() + n, host) == 0)
                kv = name + host;
        }
        env.push_back(std::move(kv));
    }
    std::vector<char*> envp;
    // Taken only after env is complete, since a growing vector moves its strings and could leave
    // earlier pointers stale.
    for (std::string& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The directory change happens in the child, so the calling process and its other threads keep
    // theirs.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so strerror gets err and not errno.
    int err = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        error = "cannot run " + exename + ": " + strerror(err);
        return -1;
    }
    return int(pid);
}

int wait_program(int pid) {
    int status = 0;
    // A signal that interrupts the wait restarts it. A child ended by a signal has no exit status
    // and gives -1.
    while (waitpid(pid_t(pid), &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<object> objects() {
    transaction t;
    return t.objs;
}

}  // namespace os2emu::wps

using namespace os2emu::wps;

// A new or changed object is reported only once it has been written: both paths end in save(), and
// a failed save gives NULLHANDLE. The class must match known_classes in exact case, while the
// location may be in any case but must name a WPFolder object.
extern "C" HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                                   ULONG ulFlags) {
    if (!pszClassName || !pszLocation) return NULLHANDLE;
    bool known = false;
    for (const char* c : known_classes) known = known || strcmp(c, pszClassName) == 0;
    if (!known) return NULLHANDLE;
    transaction t;
    object* folder = find_id(t.objs, pszLocation);
    if (!folder || folder->cls != "WPFolder") return NULLHANDLE;
    std::string location = folder->id;
    items setup = split_setup(pszSetupString ? pszSetupString : "");
    std::string id = take_id(setup);
    // An empty id finds nothing, so an object without OBJECTID is added each time. A match keeps
    // its handle. Replacing swaps class, location and setup; otherwise setup is merged and class
    // and location stay: A=1;B=2 with B=3;C=4 becomes A=1;B=3;C=4. System folders are refused
    // whatever the flag.
    if (object* old = find_id(t.objs, id)) {
        if (ulFlags == CO_FAILIFEXISTS || old->system) return NULLHANDLE;
        if (ulFlags == CO_REPLACEIFEXISTS) {
            old->cls = pszClassName;
            old->location = location;
            old->setup = join_setup(setup);
        } else {
            items base = split_setup(old->setup);
            merge(base, setup);
            old->setup = join_setup(base);
        }
        old->title = pszTitle ? pszTitle : "";
        HOBJECT h = old->handle;
        return t.save() ? h : NULLHANDLE;
    }
    object o;
    o.handle = t.next_handle();
    o.cls = pszClassName;
    o.title = pszTitle ? pszTitle : "";
    o.location = location;
    o.id = id;
    o.setup = join_setup(setup);
    t.objs.push_back(o);
    return t.save() ? o.handle : NULLHANDLE;
}

extern "C" BOOL WinDestroyObject(HOBJECT hObject) {
    transaction t;
    auto it = t.objs.begin();
    while (it != t.objs.end() && it->handle != hObject) ++it;
    if (it == t.objs.end() || it->system || hObject == NULLHANDLE) return FALSE;
    // A folder goes with everything in it.
    std::vector<std::string> folders;
    std::vector<HOBJECT> doomed{it->handle};
    if (!it->id.empty() && it->cls == "WPFolder") folders.push_back(it->id);
    // folders grows while it is walked, so nested folders are reached level by level; an index is
    // used because push_back may move the elements. The check against doomed ends the walk even if
    // two folders name each other as location.
    for (size_t i = 0; i < folders.size(); ++i)
        for (const object& o : t.objs)
            if (!o.location.empty() && same_nocase(o.location, folders[i]) &&
                std::find(doomed.begin(), doomed.end(), o.handle) == doomed.end()) {
                doomed.push_back(o.handle);
                if (!o.id.empty() && o.cls == "WPFolder") folders.push_back(o.id);
            }
    std::erase_if(t.objs, [&](const object& o) {
        for (HOBJECT h : doomed)
            if (o.handle == h) return true;
        return false;
    });
    return t.save() ? TRUE : FALSE;
}

extern "C" HOBJECT WinQueryObject(PCSZ pszObjectID) {
    if (!pszObjectID || !pszObjectID[0]) return NULLHANDLE;
    transaction t;
    object* o = find_id(t.objs, pszObjectID);
    return o ? o->handle : NULLHANDLE;
}
