// The installer's script functions: files from the support package, the
// directory chooser, package selection, the install run, saved variables,
// messages and a few system actions.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bsedos.h"
#include "gk.h"
#include "os2crt.h"
#include "rexx.h"
#include "rexx_args.h"
#include "rexx_functions.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

namespace install {

// One saved window rectangle, from inst_save_pos to inst_restore_pos.
LONG savedx = 0, savedy = 0;
// One set for the whole process: a second save overwrites the first, whichever window it came
// from.
ULONG savedwidth = 0, savedheight = 0;

namespace {

// The longest text an editor is given from a disk file.
constexpr size_t mlelog_limit = 32383;

#define REXX_ARGS const char*, rxulong argc, PRXSTRING argv, const char*, PRXSTRING retstr
#define ARG(i) rexx_arg(argc, argv, (i))

rxulong inst_grabfile(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    grabfile(ARG(0));
    rexx_result_empty(retstr);
    return 0;
}

// Runs on the GUI thread. The cast restores the const that inst_viewfile had to remove to pass the
// name as plain data; the name is only borrowed for the length of that synchronous call.
void readme_on_gui(void* filename) { readme(static_cast<const char*>(filename)); }

rxulong inst_viewfile(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    gk_window_function(hwndHidden, readme_on_gui, const_cast<char*>(ARG(0)));
    rexx_result_empty(retstr);
    return 0;
}

void show_in_editor(HWND editor, const char* text) {
    gk_mle_import(editor, text, -1);
    gk_mle_set(editor, 0);
}

rxulong inst_mleview(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    HWND editor = rexx_handle(ARG(1));
    // The null prologue and zero length ask for the file's text alone, whereas run() passes a
    // script prologue to be put in front. The returned text is owned here and released with free;
    // if there is none, the editor keeps its contents.
    if (char* text = grabimage(ARG(0), nullptr, 0)) {
        show_in_editor(editor, text);
        std::free(text);
    }
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_mlelog(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    HWND editor = rexx_handle(ARG(1));
    // Set before the file is opened, so that the early return for a file that cannot be opened
    // also leaves a valid empty result.
    rexx_result_empty(retstr);
    FILE* f = crt::fopen(ARG(0), "rb");
    if (f == nullptr) return 0;
    std::string text(mlelog_limit, '\0');
    // Reads at most mlelog_limit bytes, so a longer file shows only its beginning. The resize cuts
    // the buffer to the bytes really read, dropping the zero padding.
    size_t n = std::fread(text.data(), 1, mlelog_limit, f);
    std::fclose(f);
    text.resize(n);
    show_in_editor(editor, text.c_str());
    return 0;
}

rxulong inst_setdircontainer(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    // The handles are stored in globals before the directory calls, and they stay there after this
    // function returns, for code such as the selection handler connected at the end.
    hwnddir = rexx_handle(ARG(0));
    hwndentry = rexx_handle(ARG(1));
    hwndcombo = rexx_handle(ARG(2));
    setdir(hwnddir);
    populatedir(hwnddir);

    int lines = 0;
    // Drive numbers count from A as 1, so the loop covers C (3) to Z (26) and leaves out the two
    // diskette letters.
    for (int drive = 3; drive <= 26; ++drive) {
        long double megabytes = drivefree(drive) / 1048576.0L;
        // Drives with less than one megabyte free are left out: 524288 bytes give 0.5 and are
        // skipped, while 1572864 give 1.5 and are listed as 1. Written as a negation, the test
        // would also skip a value that is not a number.
        if (!(megabytes >= 1.0L)) continue;
        // Maps the list row to its drive number. Because drives are skipped, row and drive do not
        // run in step: if only C and E qualify, row 1 holds 5. The append below must happen once
        // for each entry.
        drivelist[lines++] = drive;
        char line[64];
        std::snprintf(line, sizeof line, "Drive %c: %lu megabytes free.", 'A' + drive - 1,
                      static_cast<unsigned long>(megabytes));
        gk_listbox_append(hwndcombo, line);
    }
    int selected = 0;
    if (browsedir[0] && browsedir[1] == ':') {
        // Turns the letter into a drive number as used in drivelist, so "d:" and "D:" both give 4.
        // If that drive is not listed, row 0 stays selected.
        int drive = std::toupper(static_cast<unsigned char>(browsedir[0])) - 'A' + 1;
        for (int i = 0; i < lines; ++i)
            if (drivelist[i] == drive) {
                selected = i;
                break;
            }
    }
    gk_listbox_select(hwndcombo, selected, 1);

    // The proposal is composed in a path-sized buffer; a browsed directory
    // too long to take the suffix is proposed as it is.
    char entry[261];
    std::snprintf(entry, sizeof entry, "%s", browsedir);
    // The 1 is for a separator, and the strict comparison leaves room for the terminating zero:
    // 250 characters with a suffix of 9 make 260 and fit, a suffix of 10 makes 261 and is not
    // appended.
    if (std::strlen(entry) + 1 + instsuffix.size() < sizeof entry) dirappend(entry);
    gk_window_set_text(hwndentry, entry);

    // Connected last, so the selection made above while filling the list does not reach
    // listboxselect and the proposed entry is not disturbed.
    gk_signal_connect(hwndcombo, "item-select", reinterpret_cast<void*>(listboxselect), nullptr);
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_setwindow(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // From here on run() passes this handle, as decimal text, to each script it executes, and the
    // script name "exit" destroys this window.
    mainhwnd = rexx_handle(ARG(0));
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_setbutton(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    HWND button = rexx_handle(ARG(0));
    if (button != 0) {
        // Lives as long as the process: every click starts the script anew.
        if (const char* script = rexx_keep(ARG(1)))
            gk_signal_connect(button, "clicked", reinterpret_cast<void*>(run_button), const_cast<char*>(script));
    }
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_setslider(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    hwndper = rexx_handle(ARG(0));
    hwndstatus = rexx_handle(ARG(1));
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_start(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    const char* script = ARG(0);
    // The finishing script's name must fit its 100-byte home.
    if (std::strlen(script) >= sizeof finishedscript) return rexx_badcall;
    // Copied before the thread starts, since the argument is not passed to it and install_thread
    // receives a null pointer. A name of 99 characters still fits with its terminator.
    std::strcpy(finishedscript, script);
    gk_thread_new(install_thread, nullptr, 65536);
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_packages(REXX_ARGS) {
    (void)argc;
    (void)argv;
    // With so few packages there is nothing to choose: entry 1 is marked and the script hears "1"
    // without a dialog.
    if (INSTALLER_PACKAGE_COUNT <= 2) {
        packagesselected[1] = 1;
        rexx_result(retstr, "1");
        return 0;
    }
    package_dialog();
    if (packagechosen) {
        rexx_result(retstr, "1");
    } else {
        mesg("No packages selected for installation!");
        rexx_result(retstr, "0");
    }
    return 0;
}

// installdir holds 259 characters; a longer path is refused with a message
// instead of being cut into a different directory.
bool path_fits(const char* path) {
    // Both callers use strcpy afterwards, so this test has to come first. The strict comparison
    // keeps a byte for the terminator, and the message shows only the first 60 characters.
    if (std::strlen(path) < sizeof installdir) return true;
    mesg("The directory name is too long (at most %zu characters):\n%.*s...", sizeof installdir - 1, 60, path);
    return false;
}

rxulong inst_updateentry(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    const char* path = ARG(0);
    // A refused path leaves both directories and the suffix as they were; the script still gets an
    // empty result, so it cannot tell from that.
    if (path_fits(path)) {
        std::strcpy(installdir2, path);
        std::strcpy(installdir, path);
        getsuffix(path);
    }
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_savevar(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    // Without memory the value is not kept; the script goes on.
    new_rexxvar(ARG(0), &argv[1]);
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_removevar(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    remove_rexxvar(ARG(0));
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_findvar(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // Built from pointer and length, so the value needs no terminator and may contain zero bytes.
    // An unknown name gives the same empty result as a stored empty value.
    if (_rexx_var* v = find_rexxvar(ARG(0)))
        rexx_result(retstr, std::string_view(v->rxstring.strptr, v->rxstring.strlength));
    else
        rexx_result_empty(retstr);
    return 0;
}

rxulong inst_mesg(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // The text goes in as an argument, not as the format, so percent signs in a script's message
    // are shown as they are.
    mesg("%s", ARG(0));
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_querycheck(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    rexx_result(retstr, gk_checkbox_query(rexx_handle(ARG(0))) ? "1" : "0");
    return 0;
}

rxulong inst_setdir(REXX_ARGS) {
    if (argc != 1) return rexx_badcall;
    const char* path = ARG(0);
    // Changes only installdir2 and the suffix; unlike inst_updateentry it leaves installdir alone.
    if (path_fits(path)) {
        std::strcpy(installdir2, path);
        getsuffix(path);
    }
    rexx_result_none(retstr);
    return 0;
}

rxulong inst_querytext(REXX_ARGS) {
    if (argc != 1) return rexx_badcall;
    char* text = gk_window_get_text(rexx_handle(ARG(0)));
    rexx_result(retstr, text ? text : "");
    // The toolkit allocated this text, so it goes back through gk_free, and only after the result
    // has been set from it.
    if (text) gk_free(text);
    return 0;
}

rxulong inst_bitor(REXX_ARGS) {
    ULONG value = 0;
    // Combines any number of flags: 1, 4 and 4 give 5. No arguments give 0.
    for (rxulong i = 0; i < argc; ++i) value |= rexx_handle(ARG(i));
    rexx_result_ulong(retstr, value);
    return 0;
}

rxulong inst_reboot(REXX_ARGS) {
    (void)argc;
    (void)argv;
    reboot();
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_exit(REXX_ARGS) {
    (void)argc;
    (void)argv;
    (void)retstr;
    // The exit does not return to run(), so the deregistration there would not be reached; it is
    // done here instead.
    rexx_deinit();
    rexx_exit(0);
}

rxulong inst_save_pos(REXX_ARGS) {
    if (argc != 1) return rexx_badcall;
    gk_window_get_pos_size(rexx_handle(ARG(0)), &savedx, &savedy, &savedwidth, &savedheight);
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_restore_pos(REXX_ARGS) {
    if (argc != 1) return rexx_badcall;
    // Expects an earlier inst_save_pos; the rectangle may be applied to a different window than
    // the one it was taken from.
    gk_window_set_pos_size(rexx_handle(ARG(0)), savedx, savedy, savedwidth, savedheight);
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_chdir(REXX_ARGS) {
    if (argc != 1) return rexx_badcall;
    const char* path = ARG(0);
    // On OS/2, setting the current directory does not switch the default drive, so a leading drive
    // letter is handled first: "d:" selects drive 4.
    if (path[0] && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        DosSetDefaultDisk(static_cast<ULONG>(std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1));
    DosSetCurrentDir(path);
    rexx_result_empty(retstr);
    return 0;
}

rxulong inst_script(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // The new script runs on its own thread and waits in line until the current one has finished,
    // by which time the argument is gone; hence the kept copy of the name. If no copy can be made,
    // nothing is started.
    if (const char* script = rexx_keep(ARG(0))) rexx_start(script);
    rexx_result_empty(retstr);
    return 0;
}

#undef ARG
#undef REXX_ARGS

}  // namespace

// These rows follow the toolkit's in the combined numbering, so row 0 here has index 41 in
// rexx_function_table.
const rexx_entry rexx_inst_functions[] = {
    {"inst_grabfile", inst_grabfile},
    {"inst_viewfile", inst_viewfile},
    {"inst_mleview", inst_mleview},
    {"inst_mlelog", inst_mlelog},
    {"inst_setdircontainer", inst_setdircontainer},
    {"inst_setwindow", inst_setwindow},
    {"inst_setbutton", inst_setbutton},
    {"inst_setslider", inst_setslider},
    {"inst_start", inst_start},
    {"inst_packages", inst_packages},
    {"inst_updateentry", inst_updateentry},
    {"inst_savevar", inst_savevar},
    {"inst_removevar", inst_removevar},
    {"inst_findvar", inst_findvar},
    {"inst_mesg", inst_mesg},
    {"inst_querycheck", inst_querycheck},
    {"inst_setdir", inst_setdir},
    {"inst_querytext", inst_querytext},
    {"inst_bitor", inst_bitor},
    {"inst_reboot", inst_reboot},
    {"inst_exit", inst_exit},
    {"inst_save_pos", inst_save_pos},
    {"inst_restore_pos", inst_restore_pos},
    {"inst_chdir", inst_chdir},
    {"inst_script", inst_script},
};
const size_t rexx_inst_function_count = sizeof rexx_inst_functions / sizeof rexx_inst_functions[0];
static_assert(sizeof rexx_inst_functions / sizeof rexx_inst_functions[0] == 25);

}  // namespace install
