// vluninst: removes an installed application by the install log.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bsedos.h"
#include "os2crt.h"
#include "pmwp.h"
#include "textlines.h"
#include "uninstall.h"
#include "wpstore.h"

using namespace vluninst;

namespace {

const char usage[] =
    "usage: vluninst \"App Name\" version [--yes]\n"
    "Undoes what the install log records for that application and version since\n"
    "it was last removed: installed files, new directories (when empty), CONFIG.SYS\n"
    "changes and desktop objects, newest first; then marks the removal in the log.\n"
    "  --yes    do not ask before removing\n"
    "Exit status: 0 all undone, 1 something could not be undone (listed),\n"
    "2 no such installation, 3 not confirmed, 64 bad arguments.\n";

std::string boot_path(const char* rest) {
    // Drive numbers count from 1 for A, so '@' + 3 is 'C'. The 3 set here stands as the default if
    // the query does not fill it in.
    ULONG drive = 3;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive);
    return std::string(1, char('@' + drive)) + rest;
}

bool exists(const std::string& path) {
    struct stat st;
    return crt::stat(path.c_str(), &st) == 0;
}

// CONFIG.SYS files touched by the steps, loaded once and written at the end.
struct config_file {
    std::vector<std::string> lines;
    bool loaded = false, dirty = false;
};

bool load_config(const std::string& path, config_file& f) {
    // Later steps on the same file must see the edits of earlier ones, so a loaded file is not
    // read again. After a failed open, loaded stays false and the next step tries anew.
    if (f.loaded) return true;
    FILE* in = crt::fopen(path.c_str(), "rb");
    if (!in) return false;
    // Line ends are stripped so that find_line can compare bare text; write_config puts CR LF
    // after every line.
    for (std::string line : install::read_lines(in)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        f.lines.push_back(line);
    }
    fclose(in);
    f.loaded = true;
    return true;
}

std::string beside(const std::string& path, const char* ext) {
    // A dot counts as the start of an extension only after the last separator: C:\CONFIG.SYS with
    // ".NST" gives C:\CONFIG.NST, while C:\A.B\FILE gives C:\A.B\FILE.NST.
    size_t sep = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    return (dot != std::string::npos && (sep == std::string::npos || dot > sep) ? path.substr(0, dot) : path) + ext;
}

// New text beside the file first, then the old one becomes the backup and the
// new one takes its place: a failed write leaves the file as it was.
bool write_config(const std::string& path, const config_file& f) {
    std::string temp = beside(path, ".$$$");
    FILE* out = crt::fopen(temp.c_str(), "wb");
    if (!out) return false;
    bool ok = true;
    for (const std::string& l : f.lines) ok = ok && fwrite(l.data(), 1, l.size(), out) == l.size() && fwrite("\r\n", 1, 2, out) == 2;
    // The call stands left of && so that it runs even after a failed write; the same order below
    // makes sure the file is closed. Errors held back by buffering show up here.
    ok = fflush(out) == 0 && ok;
    ok = fclose(out) == 0 && ok;
    if (!ok) {
        crt::remove(temp.c_str());
        return false;
    }
    std::string backup = beside(path, ".NST");
    // Clears the backup name for the rename below, so one earlier generation is kept at most.
    crt::remove(backup.c_str());
    crt::rename(path.c_str(), backup.c_str());
    if (crt::rename(temp.c_str(), path.c_str()) != 0) {
        crt::remove(temp.c_str());
        // If the old file has already moved to the backup name, move it back so that the path does
        // not stay empty.
        if (!exists(path)) crt::rename(backup.c_str(), path.c_str());
        return false;
    }
    return true;
}

// The line at its last place in the file, or -1.
long find_line(const config_file& f, const std::string& text) {
    // The test uses i before lowering it, so the body runs from size - 1 down to 0 without the
    // unsigned index wrapping, and an empty file gives -1.
    for (size_t i = f.lines.size(); i-- > 0;)
        if (f.lines[i] == text) return long(i);
    return -1;
}

// An object that no longer exists counts as success, with a note; false is kept for one that is
// there but cannot be destroyed.
bool destroy(const step& s, std::string& note) {
    // The search by class, title and location below has no break, so the last match in the store's
    // order wins. It skips system objects and objects that have an id, since a record without an
    // id must not take those.
    HOBJECT h = NULLHANDLE;
    if (!s.id.empty()) {
        h = WinQueryObject(s.id.c_str());
    } else {
        // Each record made one object; identical ones from several installs
        // go one per record, newest first.
        for (const auto& o : os2emu::wps::objects())
            if (!o.system && o.id.empty() && o.cls == s.cls && o.title == s.title && o.location == s.location)
                h = o.handle;
    }
    if (h == NULLHANDLE) {
        note = "already gone";
        return true;
    }
    if (!WinDestroyObject(h)) {
        note = "could not be destroyed";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    bool yes = false;
    for (int i = 1; i < argc; ++i) {
        // Help ends the run at once, before the argument count is checked or anything is touched.
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            fputs(usage, stdout);
            return 0;
        }
        if (!strcmp(argv[i], "--yes"))
            yes = true;
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2) {
        fputs(usage, stderr);
        return 64;
    }
    const std::string& app = args[0];
    const std::string& version = args[1];
    const std::string log = boot_path(":\\OS2\\INSTALL\\VLINST.LOG");

    FILE* in = crt::fopen(log.c_str(), "rb");
    std::vector<std::string> lines;
    // A log that cannot be opened leaves lines empty, which ends below as "not installed" with
    // status 2.
    if (in) {
        lines = install::read_lines(in);
        fclose(in);
    }
    std::vector<step> steps = plan(sections_to_undo(lines, app, version));
    // No steps alone does not mean no installation: a section may hold no record that plan turns
    // into a step. Such a section still goes on, so that its removal gets marked.
    if (steps.empty() && sections_to_undo(lines, app, version).empty()) {
        fprintf(stderr, "vluninst: %s %s is not installed (nothing in %s)\n", app.c_str(), version.c_str(), log.c_str());
        return 2;
    }
    std::string id = app;
    for (char& c : id)
        if (c == ' ') c = '_';
    // Besides what the log records, the object named after the application goes too: "My App"
    // gives <VLUNINST_My_App>. It comes last, after the logged steps.
    step own{step::destroy_object, {}, {}, {}, "<VLUNINST_" + id + ">", {}, {}, {}};
    steps.push_back(own);

    printf("Removing %s %s undoes:\n", app.c_str(), version.c_str());
    for (const step& s : steps) printf("  %s\n", describe(s).c_str());
    if (!yes) {
        printf("Remove %s %s? [y/N] ", app.c_str(), version.c_str());
        fflush(stdout);
        char answer[16] = "";
        // End of input counts as no, as does a bare Enter. Up to this point nothing has been
        // changed.
        if (!fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
            printf("\nNothing was removed.\n");
            return 3;
        }
    }

    // A failed step does not stop the run; the failures are gathered here for the closing list and
    // the exit status.
    std::vector<std::string> failed;
    std::map<std::string, config_file> configs;
    for (const step& s : steps) {
        std::string note;
        bool ok = true;
        switch (s.kind) {
        case step::delete_file:
            if (crt::remove(s.path.c_str()) != 0) {
                // A failed delete is an error only if the file is still there; one that was
                // deleted earlier counts as undone.
                ok = !exists(s.path);
                note = ok ? "already gone" : std::string("could not be deleted: ") + strerror(errno);
            }
            break;
        case step::remove_dir:
            // ok stays true here, so a directory that remains is reported with a note and does not
            // change the exit status. Plan's reverse order has by now removed the logged files
            // that were put into it.
            if (crt::rmdir(s.path.c_str()) != 0) note = exists(s.path) ? "kept: not empty" : "already gone";
            break;
        case step::take_out_line:
        case step::put_back_line:
        case step::restore_line: {
            // The reference leads to the one entry for this path, so several steps edit the same
            // lines in memory and nothing reaches the disk until the loop is over.
            config_file& f = configs[s.path];
            if (!load_config(s.path, f)) {
                ok = false;
                note = "file could not be read";
                break;
            }
            if (s.kind == step::restore_line) {
                // The step carries no position for a line removed outright, so it goes to the end
                // of the file.
                f.lines.push_back(s.old);
                f.dirty = true;
                break;
            }
            long at = find_line(f, s.text);
            // A line edited since the installation no longer matches exactly. It is left as it is
            // and reported, so that a user's change is not lost.
            if (at < 0) {
                ok = false;
                note = "the line is no longer there as written; left alone";
            } else if (s.kind == step::take_out_line) {
                f.lines.erase(f.lines.begin() + at);
                f.dirty = true;
            } else {
                // Overwriting keeps the line's place, which matters where the order of lines in
                // the file does.
                f.lines[size_t(at)] = s.old;
                f.dirty = true;
            }
            break;
        }
        case step::destroy_object: ok = destroy(s, note); break;
        // A refused record counts as a failure, so its reason appears in the closing list and the
        // exit status is 1.
        case step::refuse: ok = false; break;
        }
        printf("%s %s%s%s\n", ok ? "done:  " : "FAILED:", describe(s).c_str(), note.empty() ? "" : " -- ",
               note.c_str());
        if (!ok) failed.push_back(describe(s) + (note.empty() ? "" : " -- " + note));
    }
    // Each changed file is written once, after all its edits; files that were read but not changed
    // are left untouched.
    for (auto& [path, f] : configs)
        if (f.dirty && !write_config(path, f)) {
            printf("FAILED: write %s -- it was left as it was\n", path.c_str());
            failed.push_back("write " + path);
        }
    // The shared folder goes once it holds nothing else.
    bool folder_used = false;
    // This must run after the steps, which may have destroyed the last object in the folder. One
    // object of another application located there is enough to keep it.
    for (const auto& o : os2emu::wps::objects()) folder_used = folder_used || o.location == "<VELTRA_UNINSTALL>";
    HOBJECT folder = WinQueryObject("<VELTRA_UNINSTALL>");
    if (folder != NULLHANDLE && !folder_used && WinDestroyObject(folder)) printf("done:   destroy desktop object <VELTRA_UNINSTALL>\n");

    // Append mode keeps the earlier records. The marker is written even when steps failed, so a
    // later run for this application and version no longer sees the sections handled here.
    FILE* out = crt::fopen(log.c_str(), "ab");
    std::string marker = removal_section(app, version);
    // The flush brings a delayed write error to light while it can still be added to the failures.
    if (!out || fwrite(marker.data(), 1, marker.size(), out) != marker.size() || fflush(out) != 0) {
        failed.push_back("mark the removal in " + log);
    }
    if (out) fclose(out);

    if (failed.empty()) {
        printf("%s %s was removed.\n", app.c_str(), version.c_str());
        return 0;
    }
    printf("%s %s was removed, except:\n", app.c_str(), version.c_str());
    for (const std::string& f : failed) printf("  %s\n", f.c_str());
    return 1;
}
