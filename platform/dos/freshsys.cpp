// The files of a freshly installed Warp 4 system on the boot drive.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "emu_internal.h"

namespace os2emu::detail {
namespace {

// A stock CONFIG.SYS of a Warp 4 installation; '@' stands for the boot drive.
const char* const kConfigSys[] = {
    "IFS=@:\\OS2\\HPFS.IFS /CACHE:2048 /CRECL:4 /AUTOCHECK:@",
    "PROTSHELL=@:\\OS2\\PMSHELL.EXE",
    "SET USER_INI=@:\\OS2\\OS2.INI",
    "SET SYSTEM_INI=@:\\OS2\\OS2SYS.INI",
    "SET OS2_SHELL=@:\\OS2\\CMD.EXE",
    "SET AUTOSTART=PROGRAMS,TASKLIST,FOLDERS,LAUNCHPAD,WARPCENTER",
    "SET RUNWORKPLACE=@:\\OS2\\PMSHELL.EXE",
    "SET COMSPEC=@:\\OS2\\CMD.EXE",
    "LIBPATH=.;@:\\OS2\\DLL;@:\\OS2\\MDOS;@:\\;@:\\OS2\\APPS\\DLL;@:\\MMOS2\\DLL;",
    "SET PATH=@:\\OS2;@:\\OS2\\SYSTEM;@:\\OS2\\MDOS\\WINOS2;@:\\OS2\\INSTALL;@:\\;@:\\OS2\\MDOS;@:\\OS2\\APPS;@:\\MMOS2;",
    "SET DPATH=@:\\OS2;@:\\OS2\\SYSTEM;@:\\OS2\\MDOS\\WINOS2;@:\\OS2\\INSTALL;@:\\;@:\\OS2\\BITMAP;@:\\OS2\\MDOS;@:\\OS2\\APPS;@:\\MMOS2;@:\\MMOS2\\INSTALL;",
    "SET PROMPT=$i[$p]",
    "SET HELP=@:\\OS2\\HELP;@:\\OS2\\HELP\\TUTORIAL;@:\\MMOS2\\HELP;",
    "SET GLOSSARY=@:\\OS2\\HELP\\GLOSS;",
    "SET IPF_KEYS=SBCS",
    "PRIORITY_DISK_IO=YES",
    "FILES=20",
    "DEVICE=@:\\OS2\\BOOT\\TESTCFG.SYS",
    "DEVICE=@:\\OS2\\BOOT\\DOS.SYS",
    "DEVICE=@:\\OS2\\BOOT\\PMDD.SYS",
    "BUFFERS=90",
    "IOPL=YES",
    "DISKCACHE=D,LW",
    "MAXWAIT=3",
    "MEMMAN=SWAP,PROTECT",
    "SWAPPATH=@:\\OS2\\SYSTEM 2048 4096",
    "BREAK=OFF",
    "THREADS=256",
    "PRINTMONBUFSIZE=134,134,134",
    "COUNTRY=001,@:\\OS2\\SYSTEM\\COUNTRY.SYS",
    "SET KEYS=ON",
    "REM SET DELDIR=@:\\DELETE,512;",
    "BASEDEV=PRINT01.SYS",
    "BASEDEV=IBM1FLPY.ADD",
    "BASEDEV=IBM1S506.ADD",
    "BASEDEV=OS2DASD.DMD",
    "SET BOOKSHELF=@:\\OS2\\BOOK;@:\\MMOS2;",
    "SET EPMPATH=@:\\OS2\\APPS;",
    "SET SOMIR=@:\\OS2\\ETC\\SOM.IR;@:\\OS2\\ETC\\WPSH.IR;@:\\OS2\\ETC\\WPDSERV.IR;",
    "SET SOMDDIR=@:\\OS2\\ETC\\DSOM",
    "SET LANG=en_US",
    "SET NLSPATH=@:\\OS2\\SYSTEM\\%N;",
    "SET ULSPATH=@:\\LANGUAGE;",
    "DEVICE=@:\\OS2\\BOOT\\APM.SYS",
    "DEVINFO=KBD,US,@:\\OS2\\KEYBOARD.DCP",
    "CODEPAGE=437,850",
    "DEVINFO=SCR,VGA,@:\\OS2\\BOOT\\VIOTBL.DCP",
    "SET VIDEO_DEVICES=VIO_SVGA",
    "SET VIO_SVGA=DEVICE(BVHVGA,BVHSVGA)",
    "REM DEVICE=@:\\OS2\\MDOS\\VCDROM.SYS",
    "DEVICE=@:\\OS2\\MDOS\\VEMM.SYS",
    "DOS=LOW,NOUMB",
    "DEVICE=@:\\OS2\\MDOS\\VDPMI.SYS",
    "DEVICE=@:\\OS2\\MDOS\\VXMS.SYS /UMB",
    "DEVICE=@:\\OS2\\BOOT\\POINTDD.SYS",
    "DEVICE=@:\\OS2\\BOOT\\MOUSE.SYS",
    "DEVICE=@:\\OS2\\BOOT\\COM.SYS",
    "RUN=@:\\OS2\\SYSTEM\\LOGDAEM.EXE",
    "REM IFS=@:\\OS2\\BOOT\\CDFS.IFS /Q",
    "BASEDEV=OS2CDROM.DMD /Q",
    "BASEDEV=CHKDSK.SYS",
};

// The kernel file carries its build level in the tail, where the toolkit's
// environment query looks for it.
const char kKernel[] =
    "MZ\x90\x00\x03\x00\x00\x00 OS/2 kernel stand-in\r\n"
    "@#IBM:14.100#@_ IBM OS/2 Kernel, Warp 4 (SMP off)\r\n";

// An entry that is already there counts as success, whatever its type. If it is a plain file, the
// next mkdir below it fails instead.
bool ensure_dir(const std::string& p) { return ::mkdir(p.c_str(), 0777) == 0 || errno == EEXIST; }

// Creates every leading part of the path in turn: "/a/b" gives mkdir of "/a" at i = 2 and of
// "/a/b" at i = 4. Starting at 1 keeps the leading slash from being taken for the end of an empty
// name.
bool ensure_dirs(const std::string& p) {
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            if (!ensure_dir(p.substr(0, i))) return false;
        }
    }
    return true;
}

// The data goes to a side file that is then renamed over the target, so a reader of `path` sees
// either the old contents or the whole new ones.
bool write_file(const std::string& path, const std::string& data) {
    std::string tmp = path + ".new";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands on the left so that it runs even after a short write. It also flushes the
    // buffer, so a full disk may show only here.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    // A failed write leaves no ".new" file behind, and an existing target keeps its contents.
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

// Empties a folder of the system; subfolders go too.
void empty_dir(const std::string& dir) {
    ::DIR* d = ::opendir(dir.c_str());
    // A folder that cannot be opened is left as it is, and the caller is not told.
    if (!d) return;
    while (struct ::dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // Following "." would recurse without end, and ".." would climb out of the folder and
        // empty its parent.
        if (n == "." || n == "..") continue;
        std::string p = dir + "/" + n;
        struct ::stat st;
        // lstat, not stat: a symbolic link to a directory must be unlinked itself, not followed
        // and its target emptied.
        if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            empty_dir(p);
            ::rmdir(p.c_str());
        } else {
            ::unlink(p.c_str());
        }
    }
    ::closedir(d);
}

// Writes the system into `folder`, creating the folder if needed. With `force` the two system
// folders are emptied first, while other files on the drive stay. It returns true only if every
// directory and both files were made.
bool populate(const std::string& folder, char boot, bool force) {
    std::string config;
    for (const char* line : kConfigSys) {
        // With boot drive C, "SET COMSPEC=@:\OS2\CMD.EXE" becomes "SET COMSPEC=C:\OS2\CMD.EXE".
        for (const char* p = line; *p; ++p) config += *p == '@' ? boot : *p;
        config += "\r\n";
    }
    // The first call creates OS2 on its way to INSTALL, so a single mkdir is enough for WPS.
    bool ok = ensure_dirs(folder + "/OS2/INSTALL") && ensure_dir(folder + "/OS2/WPS");
    if (force) {
        empty_dir(folder + "/OS2/INSTALL");
        empty_dir(folder + "/OS2/WPS");
    }
    // The write stands before `&& ok` so that it is attempted even when an earlier step failed.
    // The other order would skip it.
    ok = write_file(folder + "/CONFIG.SYS", config) && ok;
    // The length is given explicitly because the header holds NUL bytes that would end a C string
    // early. The -1 leaves out the literal's own terminator.
    ok = write_file(folder + "/OS2KRNL", std::string(kKernel, sizeof kKernel - 1)) && ok;
    return ok;
}

}  // namespace

// Only `force` on an existing path works in place. Every other call builds a complete copy beside
// the target and renames it.
bool make_fresh_system(const std::string& boot_folder, char boot, bool force) {
    struct ::stat st;
    if (force && ::stat(boot_folder.c_str(), &st) == 0) return populate(boot_folder, boot, true);
    // Built aside and moved into place, so that a process that finds the
    // drive finds the whole system on it.
    size_t slash = boot_folder.rfind('/');
    // The parent must exist before a sibling can be made in it. For "/C" the slash is at 0, and
    // the parent is then "/" rather than an empty string.
    if (slash == std::string::npos || !ensure_dirs(boot_folder.substr(0, slash ? slash : 1))) return false;
    std::string tmpl = boot_folder + ".fresh.XXXXXX";
    // mkdtemp writes the chosen name into `tmpl` itself. It creates the folder for its owner only,
    // hence the chmod that follows.
    if (!::mkdtemp(tmpl.data())) return false;
    ::chmod(tmpl.c_str(), 0755);
    bool ok = populate(tmpl, boot, false);
    // The rename replaces a missing or an empty target. It fails on a folder with entries, so an
    // existing drive is not overwritten.
    if (ok && ::rename(tmpl.c_str(), boot_folder.c_str()) == 0) return true;
    empty_dir(tmpl);
    ::rmdir(tmpl.c_str());
    // Another process may have put its own system in place meanwhile. This copy is then thrown
    // away, and the folder found there counts as success.
    return ::stat(boot_folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace os2emu::detail
