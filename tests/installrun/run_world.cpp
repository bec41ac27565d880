/*
 * Defines the toolkit calls, the overwrite question and the script thread so that texts, questions
 * and bar positions land in global lists instead of on a screen. Questions take their replies from
 * queues, front first, and fall back to a fixed reply once a queue is empty. Because reset()
 * empties these queues too, a test calls it first and then fills in its answers and the bar range.
 */
#include "run_world.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "installrun.h"
#include "instsup.h"
#include "rexx.h"

namespace runworld {

std::vector<std::string> statuses;
std::vector<unsigned> positions;
std::vector<std::string> boxes;
std::vector<std::string> yesno_asked;
std::deque<int> yesno_answers;
std::vector<std::string> confirm_asked;
std::deque<int> confirm_answers;
std::vector<std::string> scripts;
unsigned range = 0;
HWND set_pos_window = 0;

namespace {
// Also on stderr, as the headless screen shows them, so that a run that ends
// the process leaves them for its parent to read.
void record_box(const char*, const char* text) {
    fprintf(stderr, "box: %s\n", text);
    boxes.emplace_back(text);
}
}  // namespace

void reset() {
    statuses.clear();
    positions.clear();
    boxes.clear();
    yesno_asked.clear();
    yesno_answers.clear();
    confirm_asked.clear();
    confirm_answers.clear();
    scripts.clear();
    range = 0;
    set_pos_window = 0;
    // Routes the install code's own message boxes into the same list that gk_messagebox fills, so
    // both kinds keep their order.
    install::set_message_box(record_box);
}

}  // namespace runworld

using namespace runworld;

int gk_window_set_text(HWND, const char* text) {
    statuses.emplace_back(text);
    return 0;
}

unsigned int gk_percent_query_range(HWND) { return range; }

void gk_percent_set_pos(HWND handle, unsigned int position) {
    set_pos_window = handle;
    positions.push_back(position);
}

int gk_messagebox(const char*, const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    fprintf(stderr, "box: %s\n", text);
    boxes.emplace_back(text);
    // This is the length of the whole formatted text, so it can exceed the 1023 characters that
    // were recorded.
    return n;
}

int gk_yesno(const char*, const char* text) {
    yesno_asked.emplace_back(text);
    if (yesno_answers.empty()) return 0;
    int a = yesno_answers.front();
    yesno_answers.pop_front();
    return a;
}

// The run waits while the GUI thread runs the function; running it here
// keeps that order.
void gk_window_function(HWND, void (*function)(void*), void* data) { function(data); }

int gk_thread_new(void (*func)(void*), void* data, int) {
    // The data is read as a string only for the script thread; no function is started here.
    if (func == install::rexx_thread) scripts.emplace_back(static_cast<const char*>(data));
    return 1;
}

namespace install {

// Does nothing; its address is what gk_thread_new compares against.
void rexx_thread(void*) {}

int confirm(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    confirm_asked.emplace_back(text);
    if (confirm_answers.empty()) return CONFIRM_YES;
    int a = confirm_answers.front();
    confirm_answers.pop_front();
    return a;
}

}  // namespace install
