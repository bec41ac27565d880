/*
 * Turns the lines of an install log into an ordered list of undo steps, without touching files or
 * desktop objects itself. sections_to_undo picks the records of one application and version that
 * follow its last removal marker, and plan walks them from the newest back, making a step of each
 * record it knows and a refusal of one without a full drive path. describe words a step for
 * display. removal_section writes the marker that is_marker recognises on a later run, so those
 * two must change together. The functions share no state and work on their arguments alone.
 */
#include "uninstall.h"

#include <cctype>
#include <string_view>

namespace vluninst {

namespace {

std::string chomp(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

bool tagged(const std::string& line, std::string_view tag) {
    // The tag must be followed by a comma or the end of the line, so a longer word that starts
    // alike does not match. A line shorter than the tag fails the compare, which keeps the index
    // in range.
    return line.compare(0, tag.size(), tag) == 0 && (line.size() == tag.size() || line[tag.size()] == ',');
}

// Fields after the tag, split at every comma.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    // Empty fields are kept, since callers go by position: "<X>,a,,b" gives "a", "" and "b". A
    // line without a comma gives no fields.
    size_t comma = line.find(',');
    while (comma != std::string::npos) {
        size_t next = line.find(',', comma + 1);
        out.push_back(line.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
        comma = next;
    }
    return out;
}

// The text after the first comma.
std::string rest(const std::string& line) {
    size_t comma = line.find(',');
    return comma == std::string::npos ? std::string() : line.substr(comma + 1);
}

// "<CFAddLine>,file,line": the file runs to the second comma, the line is all
// after it (a CONFIG.SYS line may hold commas, its path does not).
bool config_record(const std::string& line, std::string& file, std::string& text) {
    std::string r = rest(line);
    size_t comma = r.find(',');
    // Without a second comma there is no line text, and file and text stay unset.
    // "<CFAddLine>,C:\CONFIG.SYS,SET A=1,2" gives "SET A=1,2" as the text.
    if (comma == std::string::npos) return false;
    file = r.substr(0, comma);
    text = r.substr(comma + 1);
    return true;
}

bool is_marker(const std::vector<std::string>& records) {
    // The whole section must equal these three records; one with anything more is taken as an
    // installation.
    return records == std::vector<std::string>{"<Start>", "<Removed>", "<End>"};
}

step refused(const std::string& why) {
    step s{step::refuse, {}, why, {}, {}, {}, {}, {}};
    return s;
}

}  // namespace

bool full_drive_path(const std::string& path) {
    // The size test comes first and guards the indexes. "C:FILE" fails, because it depends on the
    // current directory of drive C. The cast is needed as isalpha is undefined for negative char
    // values.
    return path.size() >= 3 && isalpha((unsigned char)path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::vector<std::vector<std::string>> sections_to_undo(const std::vector<std::string>& lines, const std::string& app,
                                                       const std::string& version) {
    const std::string header = "[" + app + "]";
    const std::string version_line = "<Version>," + version;
    std::vector<std::vector<std::string>> chosen;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (chomp(lines[i]) != header || i + 1 >= lines.size() || chomp(lines[i + 1]) != version_line) continue;
        std::vector<std::string> records;
        size_t j = i + 2;
        // A section runs up to the next line that starts with '[', or to the end of the log.
        for (; j < lines.size() && !(lines[j].size() && lines[j][0] == '['); ++j) records.push_back(chomp(lines[j]));
        // A marker drops all that was gathered before it: install, removal, install leaves just
        // the last section.
        if (is_marker(records))
            chosen.clear();
        else
            chosen.push_back(std::move(records));
        // j stands on the next header or past the end; the loop's ++i then lands exactly there, so
        // that header is not skipped.
        i = j - 1;
    }
    return chosen;
}

std::vector<step> plan(const std::vector<std::vector<std::string>>& sections) {
    std::vector<step> steps;
    for (auto sec = sections.rbegin(); sec != sections.rend(); ++sec) {
        const std::vector<std::string>& r = *sec;
        std::vector<step> forward;
        for (size_t i = 0; i < r.size(); ++i) {
            const std::string& line = r[i];
            step s{};
            if (tagged(line, "<FileInst>") || tagged(line, "<NewDir>")) {
                s.kind = tagged(line, "<FileInst>") ? step::delete_file : step::remove_dir;
                // The path is all that follows the first comma, so a path with commas stays whole.
                s.path = rest(line);
                if (!full_drive_path(s.path)) s = refused("not a full drive path, left alone: " + line);
            } else if (tagged(line, "<CFAddLine>") || tagged(line, "<CFRemLine>")) {
                std::string file, text, next_file, next_text;
                if (!config_record(line, file, text) || !full_drive_path(file)) {
                    s = refused("not a full drive path, left alone: " + line);
                } else if (tagged(line, "<CFAddLine>")) {
                    s.kind = step::take_out_line;
                    s.path = file;
                    s.text = text;
                } else if (i + 1 < r.size() && tagged(r[i + 1], "<CFAddLine>") &&
                           config_record(r[i + 1], next_file, next_text) && next_file == file) {
                    // A line replaced in place: its old text goes back there.
                    s.kind = step::put_back_line;
                    // Old line A removed and B added to the same file: old is A, text is B, and
                    // the undo looks for B and writes A over it.
                    s.path = file;
                    s.old = text;
                    s.text = next_text;
                    // The added line belongs to this step. Without the skip it would also give a
                    // step of its own that takes out the same line.
                    ++i;
                } else {
                    s.kind = step::restore_line;
                    s.path = file;
                    s.old = text;
                }
            } else if (tagged(line, "<WPSFolderAdd>") || tagged(line, "<WPSProgramAdd>") ||
                       tagged(line, "<WPSShadowAdd>") || tagged(line, "<WPSObjectAdd>")) {
                std::vector<std::string> f = fields(line);
                s.kind = step::destroy_object;
                // Fields: title, then class-specific ones, location, object id.
                size_t loc = tagged(line, "<WPSProgramAdd>") ? 3 : 2;
                // Pads a short record with empty strings, so the indexes below exist; an empty id
                // makes the undo search by class, title and location.
                f.resize(loc + 2);
                s.title = f[0];
                s.location = f[loc];
                s.id = f[loc + 1];
                s.cls = tagged(line, "<WPSFolderAdd>")    ? "WPFolder"
                        : tagged(line, "<WPSProgramAdd>") ? "WPProgram"
                        : tagged(line, "<WPSShadowAdd>")  ? "WPShadow"
                                                          : f[1];
                if (s.cls.empty()) continue;  // no object was made for it
            } else {
                // Other records, such as <Start> and <End>, need no undoing.
                continue;
            }
            forward.push_back(std::move(s));
        }
        // Reversed within the section as well, so a file recorded after its directory is deleted
        // before that directory is tried.
        steps.insert(steps.end(), forward.rbegin(), forward.rend());
    }
    return steps;
}

std::string describe(const step& s) {
    switch (s.kind) {
    case step::delete_file: return "delete file " + s.path;
    case step::remove_dir: return "remove directory " + s.path + " when empty";
    case step::take_out_line: return "take out of " + s.path + ": " + s.text;
    case step::put_back_line: return "put back in " + s.path + ": " + s.old + " (in place of " + s.text + ")";
    case step::restore_line: return "restore in " + s.path + ": " + s.old;
    case step::destroy_object:
        return "destroy desktop object " + (s.id.empty() ? "\"" + s.title + "\" in " + s.location : s.id);
    case step::refuse: return "skip: " + s.text;
    }
    return {};
}

std::string removal_section(const std::string& app, const std::string& version) {
    // Header and version line are what sections_to_undo looks for; the three records after them
    // must match is_marker exactly.
    return "[" + app + "]\r\n<Version>," + version + "\r\n<Start>\r\n<Removed>\r\n<End>\r\n";
}

}  // namespace vluninst
