// The GUI toolkit: windows with named data, string-named signals, boxes that
// lay out their children, threads and dialogs, over the Presentation Manager.
// Every window is a plain PM window handle.
#pragma once

#include "os2.h"

// ---- Records --------------------------------------------------------------

struct _user_data {
    _user_data* next;
    void* data;
    char* varname;
};

// Every window record begins with these two fields.
struct _window_data {
    PFNWP oldproc;
    _user_data* root;
    HWND clickdefault;
    ULONG flags;  // top-level frames: bit 0 once the first position is settled
    void* data;
};

struct _item {
    int type;  // 0 box, 1 any other window
    HWND hwnd;
    int width, height;
    int origwidth, origheight;
    int hsize, vsize;
    int pad;
    float xratio, yratio;
};

struct _box {
    PFNWP oldproc;
    _user_data* root;
    HWND hwndtitle;
    int titlebar;
    int count;
    int type;  // 0 horizontal, 1 vertical
    int pad;
    int parentpad;
    HWND grouphwnd;
    HWND defaultitem;
    int upx, upy;
    int minheight, minwidth;
    float xratio, yratio;
    float parentxratio, parentyratio;
    int width, height;
    ULONG flags;  // top-level clients: 1 while minimised
    _item* items;
};

struct _bubblebutton {
    PFNWP pOldProc;
    _user_data* root;
    ULONG id;
    char bubbletext[256];
};

struct _sighandler {
    _sighandler* next;
    ULONG message;
    HWND window;
    int id;
    void* signalfunction;
    void* data;
};

struct SignalList {
    ULONG message;
    char name[30];
};

struct _gkdialog {
    HEV eve;
    int done;
    void* data;
    void* result;
    ULONG thread_id;
};

// The area an "expose_event" handler is to repaint; y from the top.
struct _gkexpose {
    int x, y;
    int width, height;
};

struct _gkenv {
    char osName[30];
    char buildDate[30];
    char buildTime[30];
    short MajorVersion, MinorVersion;
    short MajorBuild, MinorBuild;
    short GKMajorVersion, GKMinorVersion, GKSubVersion;
};

// Frame flags of gk_window_new (the platform's FCF_* values).
inline constexpr ULONG GK_FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG GK_FCF_SYSMENU = 0x00000002;
inline constexpr ULONG GK_FCF_MENU = 0x00000004;
inline constexpr ULONG GK_FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG GK_FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG GK_FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG GK_FCF_MINMAX = 0x00000030;
inline constexpr ULONG GK_FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG GK_FCF_BORDER = 0x00000200;
inline constexpr ULONG GK_FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG GK_FCF_TASKLIST = 0x00000800;
inline constexpr ULONG GK_FCF_NOBYTEALIGN = 0x00001000;
inline constexpr ULONG GK_FCF_CLOSEBUTTON = 0x04000000;

// ---- Global state ---------------------------------------------------------

extern HAB gkhab;
extern HMQ gkhmq;
extern int _gktid;
extern _sighandler* Root;
extern char ClassName[];
extern char SplitbarClassName[];
extern char DefaultFont[];
extern ULONG _foreground;
extern ULONG _background;
extern HWND desktop;
extern ULONG aulBuffer[4];
extern SignalList SignalTranslate[15];

// ---- Initialisation, loops, process ---------------------------------------

int gk_init(int newthread, int argc, char* argv[]);
void gk_main();
void gk_main_sleep(int milliseconds);
[[noreturn]] void gk_exit(int exitcode);
void gk_free(void* ptr);
void gk_flush();
int gk_get_caption_height();
void gk_beep(int freq, int dur);
void gk_color_foreground_set(ULONG value);
void gk_color_background_set(ULONG value);

// ---- Named data, signals, timers, cross-thread calls ------------------------

void gk_window_set_data(HWND window, const char* dataname, void* data);
void* gk_window_get_data(HWND window, const char* dataname);
void gk_signal_connect(HWND window, const char* signame, void* sigfunc, void* data);
void gk_signal_disconnect_by_name(HWND window, const char* signame);
void gk_signal_disconnect_by_window(HWND window);
void gk_signal_disconnect_by_data(HWND window, void* data);
int gk_timer_connect(int interval, void* sigfunc, void* data);
void gk_timer_disconnect(int id);
void gk_window_function(HWND window, void (*function)(void*), void* data);
int gk_window_function_ex(HWND window, void (*function)(void*), void* data);

// ---- Dialogs, events, mutexes, threads, modules ----------------------------

_gkdialog* gk_dialog_new(void* data);
void* gk_dialog_wait(_gkdialog* dialog);
int gk_dialog_dismiss(_gkdialog* dialog, void* result);
HEV gk_event_new();
int gk_event_reset(HEV eve);
int gk_event_post(HEV eve);
int gk_event_wait(HEV eve, ULONG timeout);
int gk_event_close(HEV* eve);
HMTX gk_mutex_new();
void gk_mutex_lock(HMTX mutex);
void gk_mutex_unlock(HMTX mutex);
void gk_mutex_close(HMTX mutex);
int gk_thread_new(void (*func)(void*), void* data, int stack);
[[noreturn]] void gk_thread_end();
int gk_thread_id();
int gk_module_load(const char* name, HMODULE* handle);
int gk_module_symbol(HMODULE handle, const char* name, void** func);
int gk_module_close(HMODULE handle);

// ---- Boxes and layout -------------------------------------------------------

HWND gk_box_new(int type, int pad);
HWND gk_groupbox_new(int type, int pad, const char* title);
void gk_box_pack_start(HWND box, HWND item, int width, int height, int hsize, int vsize, int pad);
void gk_box_pack_end(HWND box, HWND item, int width, int height, int hsize, int vsize, int pad);
HWND gk_splitbar_new(int type, HWND topleft, HWND bottomright, ULONG id);
void gk_splitbar_set(HWND splitbar, float percent);
float gk_splitbar_get(HWND splitbar);
void gk_line_pack(HWND box, int type);
void gk_window_redraw(HWND window);
int gk_window_set_pos(HWND window, LONG x, LONG y);
int gk_window_set_pos_size(HWND window, LONG x, LONG y, ULONG width, ULONG height);

// ---- Windows ----------------------------------------------------------------

HWND gk_window_new(HWND owner, const char* title, ULONG flStyle);
int gk_window_set_color(HWND window, ULONG fore, ULONG back);
int gk_window_set_text(HWND window, const char* text);
char* gk_window_get_text(HWND window);
int gk_window_set_usize(HWND window, ULONG width, ULONG height);
void gk_window_get_pos_size(HWND window, LONG* x, LONG* y, ULONG* width, ULONG* height);
int gk_screen_width();
int gk_screen_height();

// ---- Lifecycle, message boxes, environment ---------------------------------

int gk_window_destroy(HWND window);
int gk_window_show(HWND window);
int gk_window_hide(HWND window);
int gk_window_minimize(HWND window);
int gk_messagebox(const char* title, const char* format, ...);
int gk_yesno(const char* title, const char* text);
void gk_environment_query(_gkenv* env);

// ---- Internal operations other units call -----------------------------------

HWND _toplevel_window(HWND handle);
void _free_window_memory(HWND handle);
int _null_key(HWND window, int key, void* data);
HWND _find_entryfield(HWND handle);
void _GenResIDStr(char* buffer, ULONG resid);
int _run_event(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void _new_signal(ULONG message, HWND window, int id, void* signalfunction, void* data);
void _do_resize(_box* thisbox, int x, int y);
void _check_resize_notebook(HWND hwnd);
void _handle_splitbar_resize(HWND hwnd, float percent, int type, int x, int y);
int _get_frame_height(HWND handle);
void _fix_button_owner(HWND handle, HWND owner);
int _initial_focus(HWND handle);
int _validate_focus(HWND handle);
ULONG _GetSystemBuildLevel();
ULONG _ParseBuildLevel(char* buffer, int len);
MRESULT _wndproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _sizeproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _boxproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _splitwndproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
