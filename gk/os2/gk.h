// The GUI toolkit: windows with named data, string-named signals, boxes that
// lay out their children, threads and dialogs, over the Presentation Manager.
// Every window is a plain PM window handle.
#pragma once

#include "os2.h"
#include <string>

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

// ===========================================================================
// Controls: event translation, focus travel, construction, window
// operations, and the operations of lists, editors, containers, trees,
// notebooks, menus and range controls.
// ===========================================================================

// A tree record: the platform's short record, then the icon and the item
// data (`user`), which the event translation hands to handlers.
struct _CNRITEM {
    MINIRECORDCORE rc;
    HPOINTER hptrIcon;
    void* user;
};

// An allocation of container rows (gk_container_alloc to gk_container_insert).
struct _gkalloc {
    ULONG count;
    PRECORDCORE first;
    HWND handle;
};

// Event translation state.
extern HWND hwndBubble;
extern HWND hwndBubbleLast;
extern HWND hwndEmph;
extern PRECORDCORE pCoreEmph;
extern HWND lasthcnr;
extern PRECORDCORE lastitem;
extern HWND popup;
extern int _recursing;
extern int emph_recurse;

// ---- Window procedures ----------------------------------------------------

MRESULT _BtProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _BubbleProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _entryproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _spinentryproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _mleproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _comboentryproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _comboproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _TreeProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _RendProc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _percentproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT _statusproc(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void _GetPPFont(HWND hwnd, char* buff);
int _TrackRectangle(HWND hwndBase, RECTL* rclTrack, RECTL* rclBounds);
// The control-notification (WM_CONTROL) part of the dispatcher.
int _run_control_event(HWND hWnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Focus travel ---------------------------------------------------------

void gk_window_click_default(HWND window, HWND next);
void gk_window_default(HWND window, HWND defaultitem);
void _shift_focus(HWND handle);
void _shift_focus_back(HWND handle);
void _click_default(HWND handle);

// ---- Constructors ---------------------------------------------------------

HWND gk_text_new(const char* text, ULONG id);
HWND gk_status_text_new(const char* text, ULONG id);
HWND gk_bitmap_new(ULONG id);
HWND gk_entryfield_new(const char* text, ULONG id);
HWND gk_entryfield_password_new(const char* text, ULONG id);
HWND gk_mle_new(ULONG id);
HWND gk_listbox_new(ULONG id, int multi);
HWND gk_combobox_new(const char* text, ULONG id);
HWND gk_button_new(const char* text, ULONG id);
HWND gk_bitmapbutton_new(const char* text, ULONG id);
HWND gk_checkbox_new(const char* text, ULONG id);
HWND gk_radiobutton_new(const char* text, ULONG id);
HWND gk_spinbutton_new(const char* text, ULONG id);
HWND gk_slider_new(int vertical, int increments, ULONG id);
HWND gk_percent_new(ULONG id);
HWND gk_scrollbar_new(int vertical, int increments, ULONG id);
HWND gk_container_new(ULONG id);
HWND gk_tree_new(ULONG id);
HWND gk_notebook_new(ULONG id, int top);
HWND gk_menu_new(ULONG id);
HWND gk_menubar_new(HWND location);
HWND gk_render_new(ULONG id);
HWND gk_mdi_new();

// ---- Window operations ----------------------------------------------------

int gk_window_set_font(HWND window, const char* fontname);
int gk_window_set_style(HWND window, ULONG style, ULONG mask);
void gk_window_set_icon(HWND window, ULONG id);
void gk_window_set_bitmap(HWND window, ULONG id);
int gk_window_raise(HWND window);
int gk_window_lower(HWND window);
int gk_window_reparent(HWND window, HWND newparent);
int gk_window_track(HWND window);
int gk_window_set_border(HWND window, int border);
int gk_window_pointer(HWND window, int pointertype);
int gk_window_capture(HWND window);
int gk_window_release();
void gk_window_enable(HWND window);
void gk_window_disable(HWND window);
HWND gk_window_from_id(HWND handle, int id);
int gk_pointer_set_pos(LONG x, LONG y);
void gk_pointer_query_pos(LONG* x, LONG* y);
int gk_color_depth();
HPOINTER gk_icon_load(HMODULE module, ULONG id);
int gk_icon_free(HPOINTER icon);
int _get_height(HWND handle);

// ---- Check boxes, lists, combo boxes --------------------------------------

void gk_checkbox_set(HWND handle, int value);
int gk_checkbox_query(HWND handle);
int gk_listbox_append(HWND handle, const char* text);
void gk_listbox_clear(HWND handle);
int gk_listbox_count(HWND handle);
void gk_listbox_delete(HWND handle, int index);
void gk_listbox_set_top(HWND handle, int top);
int gk_listbox_query_text(HWND handle, unsigned int index, char* buffer, unsigned int length);
void gk_listbox_set_text(HWND handle, unsigned int index, const char* buffer);
unsigned int gk_listbox_selected(HWND handle);
int gk_listbox_selected_multi(HWND handle, int where);
void gk_listbox_select(HWND handle, int index, int state);

// ---- Multi-line editors -----------------------------------------------------

int gk_mle_import(HWND handle, const char* buffer, int startpoint);
void gk_mle_export(HWND handle, char* buffer, int startpoint, int length);
void gk_mle_query(HWND handle, unsigned long* bytes, unsigned long* lines);
void gk_mle_delete(HWND handle, int startpoint, int length);
void gk_mle_clear(HWND handle);
void gk_mle_set_visible(HWND handle, int line);
void gk_mle_set_editable(HWND handle, int state);
void gk_mle_set_word_wrap(HWND handle, int state);
void gk_mle_set(HWND handle, int point);
int gk_mle_search(HWND handle, const char* text, int point, unsigned long flags);
void gk_mle_freeze(HWND handle);
void gk_mle_thaw(HWND handle);

// ---- Containers, file-system views and trees --------------------------------

int gk_container_setup(HWND handle, unsigned long* flags, char** titles, int count, int separator);
int gk_filesystem_setup(HWND handle, unsigned long* flags, char** titles, int count);
void* gk_container_alloc(HWND handle, int rowcount);
void gk_container_set_item(HWND handle, void* pointer, int column, int row, void* data);
void gk_filesystem_set_item(HWND handle, void* pointer, int column, int row, void* data);
void gk_filesystem_set_file(HWND handle, void* pointer, int row, const char* filename, HPOINTER icon);
void gk_container_set_row_title(void* pointer, int row, const char* title);
void gk_container_insert(HWND handle, void* pointer, int rowcount);
int gk_container_change_item(HWND handle, int column, int row, void* data);
int gk_container_clear(HWND handle, int redraw);
void gk_container_delete(HWND handle, int rowcount);
int gk_container_delete_row(HWND handle, const char* title);
char* gk_container_query_start(HWND handle, unsigned long flags);
char* gk_container_query_next(HWND handle, unsigned long flags);
void gk_container_cursor(HWND handle, const char* text);
int gk_container_set_view(HWND handle, unsigned long flags, int iconwidth, int iconheight);
void gk_container_scroll(HWND handle, int direction, long rows);
void gk_container_optimize(HWND handle);
void gk_container_set_column_width(HWND handle, int column, int width);
void* gk_tree_insert_after(HWND handle, void* item, const char* title, HPOINTER icon, void* parent, void* itemdata);
void* gk_tree_insert(HWND handle, const char* title, HPOINTER icon, void* parent, void* itemdata);
void gk_tree_set(HWND handle, void* item, const char* title, HPOINTER icon);
void gk_tree_set_data(HWND handle, void* item, void* itemdata);
void gk_tree_delete(HWND handle, void* item);
void gk_tree_clear(HWND handle);
void gk_tree_expand(HWND handle, void* item);
void gk_tree_collapse(HWND handle, void* item);
void gk_tree_item_select(HWND handle, void* item);
// Releases what a container or tree record holds: the column copy, the
// tree's title copies.
void _release_container(HWND handle);

// ---- Notebooks and menus ----------------------------------------------------

ULONG gk_notebook_page_new(HWND handle, ULONG flags, int front);
void gk_notebook_pack(HWND handle, ULONG pageid, HWND page);
void gk_notebook_page_destroy(HWND handle, unsigned int pageid);
void gk_notebook_page_set(HWND handle, unsigned int pageid);
unsigned int gk_notebook_page_query(HWND handle);
void gk_notebook_page_set_text(HWND handle, ULONG pageid, const char* text);
void gk_notebook_page_set_status_text(HWND handle, ULONG pageid, const char* text);
HWND gk_menu_append_item(HWND menux, const char* title, ULONG id, ULONG flags, int end, int check, HWND submenu);
int gk_menu_item_set_check(HWND menux, ULONG id, int check);
void gk_menu_popup(HWND* menu, HWND parent, int x, int y);
void gk_menu_destroy(HWND* menu);

// ---- Entry fields, spin buttons, sliders, scroll bars, progress bars ----------

void gk_entryfield_set_limit(HWND handle, ULONG limit);
void gk_spinbutton_set_limits(HWND handle, long upper, long lower);
void gk_spinbutton_set_pos(HWND handle, long position);
long gk_spinbutton_query(HWND handle);
void gk_slider_set_pos(HWND handle, unsigned int position);
unsigned int gk_slider_query_pos(HWND handle);
void gk_scrollbar_set_pos(HWND handle, unsigned int position);
void gk_scrollbar_set_range(HWND handle, unsigned int range);
unsigned int gk_scrollbar_query_pos(HWND handle);
unsigned int gk_percent_query_range(HWND handle);
void gk_percent_set_pos(HWND handle, unsigned int position);

// ===========================================================================
// Drawing, pixmaps and desktop services. Coordinates are the toolkit's: x to
// the right, y downwards from the top edge of the window or pixmap. Drawing
// goes to the window when `handle` is not 0, else to the pixmap.
// ===========================================================================

struct _hpixmap {
    unsigned long width;
    unsigned long height;
    HDC hdc;
    HPS hps;
    HBITMAP hbm;
    HWND handle;  // the window it was made for; 0 when loaded from a resource
};
typedef _hpixmap* HPIXMAP;

// ---- Colours ----------------------------------------------------------------

// Loads _foreground and _background into the presentation space as its
// drawing colours; _set_colors does so for a window's own PS and returns it.
void _set_hps(HPS hps);
HPS _set_colors(HWND handle);
// The platform's RGB (red in the third byte) of a toolkit direct colour
// (red in the low byte).
ULONG _gk_rgb(ULONG color);

// ---- Drawing ------------------------------------------------------------------

void gk_draw_point(HWND handle, HPIXMAP pixmap, int x, int y);
void gk_draw_line(HWND handle, HPIXMAP pixmap, int x1, int y1, int x2, int y2);
void gk_draw_rect(HWND handle, HPIXMAP pixmap, int fill, int x, int y, int width, int height);
void gk_draw_text(HWND handle, HPIXMAP pixmap, int x, int y, const char* text);
void gk_font_text_extents(HWND handle, HPIXMAP pixmap, const char* text, int* width, int* height);
// Gives hpsDst the font hpsSrc uses.
void _CopyFontSettings(HPS hpsSrc, HPS hpsDst);

// ---- Pixmaps --------------------------------------------------------------------

HPIXMAP gk_pixmap_new(HWND handle, unsigned long width, unsigned long height, int depth);
HPIXMAP gk_pixmap_grab(HWND handle, ULONG id);
int gk_pixmap_bitblt(HWND dest, HPIXMAP destp, int xdest, int ydest, int width, int height, HWND src, HPIXMAP srcp,
                     int xsrc, int ysrc);
void gk_pixmap_destroy(HPIXMAP pixmap);

// ---- Desktop services -------------------------------------------------------------

int gk_browse(const char* url);
// The system's file dialog; the chosen full file name (heap copy), or null
// when the user cancels. Bit 0 of flags makes the OK button read "Save".
char* gk_file_browse(const char* title, const char* defpath, const char* ext, int flags);
int gk_exec(const char* program, int type, char** params);
char* gk_user_dir();
// Makes `path` current: a path of three or more characters with ":" second
// first makes its drive current.
void _SetPath(const char* path);
// The URL as a browser named `browser` takes it (Explorer wants a file path
// with drive colons and backslashes); other browsers get it unchanged.
std::string _browser_url(const char* browser, const char* url);
