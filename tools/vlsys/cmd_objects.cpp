// vlsys objects: the desktop object store, one line per object.
#include <cstdio>
#include <string>

#include "commands.h"
#include "wpstore.h"

namespace {

// Tabs and line ends inside a field would break the columns.
std::string field(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out.push_back(c);
    }
    return out;
}

int run_objects(int argc, char**) {
    if (argc > 1) return vlsys::fail("objects", "takes no arguments (see --help)", vlsys::kUsage);
    for (const os2emu::wps::object& o : os2emu::wps::objects())
        std::printf("%s\t%s\t%s\t%s\t%s\n", field(o.id).c_str(), field(o.cls).c_str(), field(o.title).c_str(),
                    field(o.location).c_str(), field(o.setup).c_str());
    return vlsys::kOk;
}

}  // namespace

VLSYS_COMMAND(objects, "", "list the desktop objects",
              "One line per object, the system's folders first: object id, class, title,\n"
              "location (the id of its folder) and setup, separated by tabs.\n",
              run_objects);
