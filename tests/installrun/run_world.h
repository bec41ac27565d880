// What surrounds the install run in these tests: a toolkit that records what
// the run shows (status texts, bar positions, message boxes), answers its
// questions from a script, and a script host that records the script it is
// asked to start.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "os2def.h"
#include "pmdef.h"

namespace runworld {

extern std::vector<std::string> statuses;     // texts set on any window
extern std::vector<unsigned> positions;        // progress bar positions
extern std::vector<std::string> boxes;         // gk_messagebox and mesg/error texts
extern std::vector<std::string> yesno_asked;   // questions of gk_yesno
extern std::deque<int> yesno_answers;          // empty: No
extern std::vector<std::string> confirm_asked; // overwrite questions
extern std::deque<int> confirm_answers;        // empty: Yes
extern std::vector<std::string> scripts;       // scripts started on a thread
extern unsigned range;                         // what the bar reports
extern HWND set_pos_window;                    // window the last position went to

void reset();

}  // namespace runworld
