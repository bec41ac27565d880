// What vluninst undoes: the install log's sections of one application and
// version since its last removal, turned into steps in undo order.
#pragma once

#include <string>
#include <vector>

namespace vluninst {

struct step {
    enum kind_t {
        delete_file,    // path
        remove_dir,     // path, when empty
        take_out_line,  // path: the file; text: the line added
        put_back_line,  // path; text: the replacement now there; old: the line it replaced
        restore_line,   // path; old: a line removed outright
        destroy_object, // id, or (cls, title, location) for an object without id
        refuse,         // a record not followed: text says why
    } kind;
    std::string path, text, old;
    std::string id, cls, title, location;
};

// The lines of the log (line ends optional). Sections whose header line is
// exactly "[app]" and whose next line is "<Version>,version", written after
// the last removal marker of that application and version; oldest first.
std::vector<std::vector<std::string>> sections_to_undo(const std::vector<std::string>& lines, const std::string& app,
                                                       const std::string& version);
// Undo steps for those sections: newest section first, each in reverse order.
std::vector<step> plan(const std::vector<std::vector<std::string>>& sections);
// One line describing the step, for the preview.
std::string describe(const step& s);

// The removal marker appended when the application was removed.
std::string removal_section(const std::string& app, const std::string& version);

// A path that starts with a drive letter, ":" and a backslash or slash.
bool full_drive_path(const std::string& path);

}  // namespace vluninst
