// Desktop objects: the header's folders, programs, shadows and other objects,
// and the program object that starts the uninstaller.
#include "wpsobjects.h"

#include <vector>

#include "configsys.h"
#include "engine_deps.h"
#include "entries.h"
#include "instlog.h"
#include "pmwp.h"
#include "startup.h"

namespace install {

namespace {

// Null and "" both count as absent, so an optional field left empty adds no key to a setup string.
bool given(const char* s) { return s && s[0]; }

}  // namespace

// Each part after the icon brings its own leading semicolon: "a.ico", "<A>" and "OPEN=ICON" give
// "ICONFILE=a.ico;OBJECTID=<A>;OPEN=ICON".
std::string folder_setup(const char* icon, const char* id, const char* setup) {
    std::string s;
    if (given(icon)) s = std::string("ICONFILE=") + icon;
    if (given(id)) s += std::string(";OBJECTID=") + id;
    if (given(setup)) s += std::string(";") + setup;
    return s;
}

// EXENAME= is written in every case, so the optional parts behind it can simply start with a
// semicolon.
std::string program_setup(const char* program, const char* icon, const char* id, const char* setup) {
    std::string s = std::string("EXENAME=") + str(program);
    if (given(icon)) s += std::string(";ICONFILE=") + icon;
    if (given(id)) s += std::string(";OBJECTID=") + id;
    if (given(setup)) s += std::string(";") + setup;
    return s;
}

// The string ends in a semicolon with or without an id: reference "<X>" alone gives
// "SHADOWID=<X>;".
std::string shadow_setup(const char* reference, const char* id) {
    std::string s = std::string("SHADOWID=") + str(reference);
    if (given(id)) s += std::string(";OBJECTID=") + id;
    return s + ";";
}

std::string object_setup(const char* id, const char* setup) {
    std::string s;
    if (given(id)) s = std::string("OBJECTID=") + id;
    // The semicolon is needed only behind an id; a setup on its own is passed on as it stands.
    if (given(setup)) s += (given(id) ? ";" : "") + std::string(setup);
    return s;
}

void MakeFolder(const char* title, const char* icon, const char* location, const char* id, const char* setup) {
    // With CO_UPDATEIFEXISTS an object that already has this OBJECTID is updated, so installing
    // again does not fail on it or add a second one.
    WinCreateObject("WPFolder", str(title), folder_setup(icon, id, setup).c_str(), str(location), CO_UPDATEIFEXISTS);
}

void MakeProgram(const char* title, const char* program, const char* icon, const char* location, const char* id,
                 const char* setup) {
    WinCreateObject("WPProgram", str(title), program_setup(program, icon, id, setup).c_str(), str(location),
                    CO_UPDATEIFEXISTS);
}

void MakeShadow(const char* title, const char* reference, const char* location, const char* id) {
    WinCreateObject("WPShadow", str(title), shadow_setup(reference, id).c_str(), str(location), CO_UPDATEIFEXISTS);
}

void MakeObject(const char* title, const char* cls, const char* location, const char* id, const char* setup) {
    // The class comes from the caller here, not from a fixed name, and without one there is
    // nothing to create.
    if (!given(cls)) return;
    WinCreateObject(cls, str(title), object_setup(id, setup).c_str(), str(location), CO_UPDATEIFEXISTS);
}

void create_wps_objects() {
    using fields = std::vector<std::string>;
    // Variables are replaced before the text is split into entries. Field 0 selects the package
    // and is not part of the object; n must be at least one more than the highest index that make
    // reads, as in 6 for f[5].
    auto each = [](const char* text, size_t n, auto make) {
        if (!str(text)[0]) return;
        std::string replaced = replaceem(text);
        for_entries(replaced, n, true, [&](const fields& f) {
            if (package_wanted(f[0])) make(f);
        });
    };
    // Folders come first, so that the programs, shadows and objects after them can name a new
    // folder's id as their location.
    each(INSTALLER_FOLDER, 6, [](const fields& f) {
        MakeFolder(f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(), f[5].c_str());
        // The record keeps the order of the entry's fields, drops the package field and ends with
        // an empty one.
        log_record("<WPSFolderAdd>,%s,%s,%s,%s,%s,%s\r\n", f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(),
                   f[5].c_str(), "");
    });
    each(INSTALLER_PROGRAM, 7, [](const fields& f) {
        MakeProgram(f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str());
        log_record("<WPSProgramAdd>,%s,%s,%s,%s,%s,%s,%s\r\n", f[1].c_str(), f[2].c_str(), f[3].c_str(),
                   f[4].c_str(), f[5].c_str(), f[6].c_str(), "");
    });
    each(INSTALLER_SHADOW, 5, [](const fields& f) {
        MakeShadow(f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str());
        log_record("<WPSShadowAdd>,%s,%s,%s,%s,%s\r\n", f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(), "");
    });
    each(INSTALLER_OBJECT, 6, [](const fields& f) {
        MakeObject(f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(), f[5].c_str());
        log_record("<WPSObjectAdd>,%s,%s,%s,%s,%s,%s\r\n", f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(),
                   f[5].c_str(), "");
    });
}

std::string uninstall_setup() {
    std::string app = str(INSTALLER_APPLICATION);
    std::string id = app;
    // Only the id loses its spaces; the name in PARAMETERS keeps them and is quoted to stay one
    // argument.
    for (char& c : id)
        if (c == ' ') c = '_';
    // With installdir "C:\APP", application "My App" and version "1.0" this gives
    // EXENAME=C:\APP\vluninst.exe;OBJECTID=<VLUNINST_My_App>;PARAMETERS="My App" 1.0
    return std::string("EXENAME=") + installdir + "\\vluninst.exe;OBJECTID=<VLUNINST_" + id + ">;PARAMETERS=\"" +
           app + "\" " + str(INSTALLER_VERSION);
}

void create_uninstall_object() {
    // The folder must exist before the program object, which names its id as location.
    WinCreateObject("WPFolder", "Remove Programs", "OBJECTID=<VELTRA_UNINSTALL>", "<WP_CONFIG>", CO_UPDATEIFEXISTS);
    WinCreateObject("WPProgram", str(INSTALLER_APPLICATION), uninstall_setup().c_str(), "<VELTRA_UNINSTALL>",
                    CO_UPDATEIFEXISTS);
}

}  // namespace install
