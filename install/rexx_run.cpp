// Running one script: the registrations, the run lock, the order of waiting scripts, the failure
// message and the ends of the process that scripts cause.
#include <strings.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

#include "gk.h"
#include "rexx.h"
#include "rexx_functions.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

namespace install {

HMTX rexx_mtx = 0;

namespace {

std::once_flag rexx_mtx_made;

// Script threads reach the run lock in no particular order, yet users expect
// scripts to run in the order they were started: each started script holds a
// place in this line and asks for the lock only when it is at the front.
std::mutex line_mutex;
std::condition_variable line_moved;
std::deque<unsigned long> line;
unsigned long last_ticket = 0;

// A script started by rexx_start: its name and its place in the line.
struct start_ticket {
    const char* filename;
    unsigned long number;
};

void wait_for_turn(unsigned long ticket) {
    std::unique_lock<std::mutex> lock(line_mutex);
    line_moved.wait(lock, [&] { return line.front() == ticket; });
}

void leave_line(unsigned long ticket) {
    std::lock_guard<std::mutex> lock(line_mutex);
    for (auto it = line.begin(); it != line.end(); ++it)
        if (*it == ticket) {
            line.erase(it);
            break;
        }
    line_moved.notify_all();
}

void destroy_on_gui(void* window) { gk_window_destroy(static_cast<HWND>(reinterpret_cast<uintptr_t>(window))); }

// `ticket` 0: not in the line (the first script, or one started directly).
int run(const char* filename, unsigned long ticket) {
    if (strcasecmp(filename, "exit") == 0) {
        if (ticket) leave_line(ticket);
        gk_window_function(hwndHidden, destroy_on_gui, reinterpret_cast<void*>(static_cast<uintptr_t>(mainhwnd)));
        rexx_exit(0);
    }

    std::call_once(rexx_mtx_made, [] { rexx_mtx = gk_mutex_new(); });
    if (ticket) wait_for_turn(ticket);
    gk_mutex_lock(rexx_mtx);
    if (ticket) leave_line(ticket);

    rexx_init();
    char argument[16];
    std::snprintf(argument, sizeof argument, "%lu", static_cast<unsigned long>(mainhwnd));
    int length = 0;
    char* text = rexx_prologue(filename, &length);
    if (text) text = grabimage(filename, text, length);
    short rc = 0;
    int result = text ? rexx_execute(text, filename, argument, &rc) : 1;
    std::free(text);
    rexx_deinit();
    gk_mutex_unlock(rexx_mtx);

    if (result == 0) return rc;
    unsigned magnitude = static_cast<unsigned>(result < 0 ? -result : result);
    gk_messagebox(const_cast<char*>("Installer"), const_cast<char*>("%s error 0x%x (%d) executing REXX script \"%s\""),
                  result < 0 ? "Script" : "System", magnitude, static_cast<int>(magnitude), filename);
    rexx_exit(-1);
}

void queued_thread(void* data) {
    std::unique_ptr<start_ticket> ticket(static_cast<start_ticket*>(data));
    run(ticket->filename, ticket->number);
}

}  // namespace

void rexx_init() {
    for (size_t i = 0; i < rexx_function_count(); ++i) {
        const rexx_entry& e = rexx_function_table(i);
        rexxapi::RexxRegisterFunctionExe(e.name, e.function);
    }
}

void rexx_deinit() {
    for (size_t i = 0; i < rexx_function_count(); ++i) rexxapi::RexxDeregisterFunction(rexx_function_table(i).name);
}

size_t rexx_function_count() { return rexx_gk_function_count + rexx_inst_function_count; }

const rexx_entry& rexx_function_table(size_t i) {
    return i < rexx_gk_function_count ? rexx_gk_functions[i] : rexx_inst_functions[i - rexx_gk_function_count];
}

const char* rexx_function_name(size_t i) { return i < rexx_function_count() ? rexx_function_table(i).name : nullptr; }

int rexx_run(const char* filename) { return run(filename, 0); }

void rexx_thread(void* data) { run(static_cast<const char*>(data), 0); }

int rexx_start(const char* filename) {
    auto ticket = std::make_unique<start_ticket>(start_ticket{filename, 0});
    {
        std::lock_guard<std::mutex> lock(line_mutex);
        ticket->number = ++last_ticket;
        line.push_back(ticket->number);
    }
    unsigned long number = ticket->number;
    int tid = gk_thread_new(queued_thread, ticket.get(), 65536);
    if (tid == -1)
        leave_line(number);
    else
        ticket.release();  // the thread owns it now
    return tid;
}

int run_button(HWND window, void* data) {
    (void)window;
    if (data) rexx_start(static_cast<const char*>(data));
    return 0;
}

int my_delete_event(HWND window, void* data) {
    (void)window;
    (void)data;
    rexx_deinit();
    rexx_exit(0);
}

}  // namespace install
