// What every script sees in front of its own text, and the header texts the
// script tests use.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rexx_host.h"

namespace rexxtest {

// The values every script sees in front of its own text, in order.
inline const std::vector<std::pair<std::string, std::string>> prologue_values = {
    {"PLATFORM", "OS2"},
    {"BOXHORZ", "0"},
    {"BOXVERT", "1"},
    {"HWND_DESKTOP", "1"},
    {"GK_FCF_TITLEBAR", "1"},
    {"GK_FCF_SYSMENU", "67108866"},
    {"GK_FCF_SIZEBORDER", "8"},
    {"GK_FCF_MINBUTTON", "16"},
    {"GK_FCF_MAXBUTTON", "32"},
    {"GK_FCF_MINMAX", "48"},
    {"GK_FCF_DLGBORDER", "256"},
    {"GK_FCF_BORDER", "512"},
    {"GK_FCF_SHELLPOSITION", "1024"},
    {"GK_FCF_TASKLIST", "2048"},
    {"GK_FCF_SYSMODAL", "65536"},
    {"GK_FCF_HIDEBUTTON", "16777216"},
    {"GK_FCF_HIDEMAX", "16777248"},
    {"GK_DT_LEFT", "0"},
    {"GK_DT_UNDERSCORE", "16"},
    {"GK_DT_STRIKEOUT", "32"},
    {"GK_DT_TEXTATTRS", "64"},
    {"GK_DT_EXTERNALLEADING", "128"},
    {"GK_DT_CENTER", "256"},
    {"GK_DT_RIGHT", "512"},
    {"GK_DT_TOP", "0"},
    {"GK_DT_VCENTER", "1024"},
    {"GK_DT_BOTTOM", "2048"},
    {"GK_DT_HALFTONE", "4096"},
    {"GK_DT_MNEMONIC", "8192"},
    {"GK_DT_WORDBREAK", "16384"},
    {"GK_CLR_WHITE", "16"},
    {"GK_CLR_BLACK", "17"},
    {"GK_CLR_BLUE", "1"},
    {"GK_CLR_RED", "2"},
    {"GK_CLR_PINK", "3"},
    {"GK_CLR_GREEN", "4"},
    {"GK_CLR_CYAN", "5"},
    {"GK_CLR_YELLOW", "6"},
    {"GK_CLR_DARKGRAY", "8"},
    {"GK_CLR_DARKBLUE", "9"},
    {"GK_CLR_DARKRED", "10"},
    {"GK_CLR_DARKPINK", "11"},
    {"GK_CLR_DARKGREEN", "12"},
    {"GK_CLR_DARKCYAN", "13"},
    {"GK_CLR_BROWN", "14"},
    {"GK_CLR_PALEGRAY", "15"},
    {"INSTALLER_APPLICATION", "Veltra Demo"},
    {"INSTALLER_VERSION", "1.2"},
    {"INSTALLER_TITLE", "Veltra Demo Installer"},
    {"INSTALLER_PATH", "C:\\VELTRA\\DEMO"},
    {"TRUE", "1"},
    {"FALSE", "0"},
};

// These arrays have static storage because set_header hands out their addresses, which must stay
// valid for as long as a prologue may be built from them. Their texts must match the INSTALLER_
// entries of prologue_values, since the core tests compare the generated prologue with that table.
// Being inline, the arrays are the same four objects in each source file that includes this
// header.
inline char application[] = "Veltra Demo", version[] = "1.2", title[] = "Veltra Demo Installer",
     path[] = "C:\\VELTRA\\DEMO";

// Only pointers are set here and no text is copied. The pointers are global, so a test that
// compares the whole prologue calls this first: another test may have left them changed, as
// HeaderTextsAreInsertedAsTheyAre does when it ends with a null application name.
inline void set_header() {
    install::INSTALLER_APPLICATION = application;
    install::INSTALLER_VERSION = version;
    install::INSTALLER_TITLE = title;
    install::INSTALLER_PATH = path;
}

}  // namespace rexxtest
