/*
 * Builds installers from small payload trees and composes the text that drives them. The tree
 * folders go below the temporary folder of the given system, and a description naming them is
 * handed to its pack, whose installer path comes back to the test. The page and walk-through
 * helpers touch no files: one returns REXX source to be stored as a welcome.cmd, the other lines
 * for the scripted user of an install.
 */
#include "pages.h"

namespace pages {

std::string build(const e2e::System& sys, const std::string& name, const Fields& fields, const std::string& support,
                  const std::vector<Package>& packages) {
    Fields header = {{"application", "E2E App"}, {"version", "2.0"}, {"title", "E2E Setup"}, {"path", "C:\\APPS\\E2E"}};
    // The search covers fields appended earlier too, so a key given twice ends up once, with its
    // last value.
    for (const auto& [key, value] : fields) {
        bool replaced = false;
        for (auto& h : header)
            if (h.first == key) h.second = value, replaced = true;
        if (!replaced) header.emplace_back(key, value);
    }
    std::string d = "[header]\n";
    for (const auto& [key, value] : header) d += key + " = " + value + "\n";
    d += "\n[package 0]\nname = Support\nfiles = " + support + "\n";
    for (size_t k = 0; k < packages.size(); ++k) {
        // Prefixing the installer's name keeps apart the trees of several installers in one
        // system: "again" gets again-1, again-2 and so on, matching the section numbers because 0
        // is the support package.
        const std::string folder = name + "-" + std::to_string(k + 1);
        sys.tree(folder, packages[k].files);
        d += "\n[package " + std::to_string(k + 1) + "]\nname = " + packages[k].name + "\nfiles = " + folder + "\n";
    }
    return sys.pack(name, d);
}

std::string sample_support() { return e2e::os2(std::string(VELTRA_SOURCE_DIR) + "/packages/sample/support"); }

std::string tiny(const e2e::System& sys, const std::string& name, const std::string& welcome) {
    // The caller's text starts at the script's second line, after this comment.
    sys.tree(name + "-support", {{"welcome.cmd", "/* " + name + " */\n" + welcome}});
    return build(sys, name, {}, name + "-support", {{"One", {{"ONE.TXT", "one\n"}}}});
}

std::string run_page(const std::string& before) {
    return "/* The copying page alone. */\n"
           "win = gk_window_new(HWND_DESKTOP, INSTALLER_TITLE \"- Copying\", inst_bitor(GK_FCF_TITLEBAR, "
           "GK_FCF_SYSMENU))\n"
           "page = gk_box_new(BOXVERT, 4)\n"
           "call gk_box_pack_start win, page, 0, 0, TRUE, TRUE, 0\n"
           "status = gk_text_new(\"Preparing...\", 101)\n"
           "call gk_box_pack_start page, status, 300, 24, TRUE, FALSE, 4\n"
           "bar = gk_percent_new(102)\n"
           "call gk_box_pack_start page, bar, 300, 30, TRUE, FALSE, 4\n"
           "call gk_window_set_usize win, 340, 120\n"
           "call gk_window_show win\n"
           "call inst_setwindow win\n" +
           before +
           "call inst_setslider bar, status\n"
           "call inst_start \"exit\"\n"
           "exit 0\n";
}

std::string to_selection(const std::string& title, const std::string& proposed, const std::string& dir) {
    std::string s = "timeout 20\n"
                    "wait \"" + title + "\"\n"
                    "click \"Next >\"\n"
                    "wait \"" + title + " - Licence\"\n"
                    "check \"I agree\"\n"
                    "click \"Next >\"\n"
                    "wait \"" + title + " - Directory\"\n"
                    "expect \"" + proposed + "\"\n";
    // An empty `dir` skips this, accepting the proposed directory as it stands.
    if (!dir.empty()) s += "dblclick \"" + proposed + "\"\ntype \"" + dir + "\"\nexpect \"" + dir + "\"\n";
    return s + "click \"Next >\"\nwait \"Package Selection\"\n";
}

}  // namespace pages
