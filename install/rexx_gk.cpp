// The toolkit's script functions: thin wrappers that turn the script's texts
// into toolkit arguments and the results back into text. Windows are made and
// destroyed on the GUI thread, through the hidden window.
#include <cstring>
#include <string>

#include "gk.h"
#include "rexx.h"
#include "rexx_args.h"
#include "rexx_functions.h"
#include "rexx_host.h"
#include "rexx_toolkit.h"

namespace install {

// The window made last by a GUI-thread constructor. Runs are serialised and
// the GUI-thread call is synchronous, so one global serves.
HWND windowhandle = 0;

namespace {

// Neither the function name nor the queue name gets a parameter name, since no wrapper reads them.
// The argument macros below expand to argc and argv, so a helper that uses them, such as box_pack
// or text_constructor, must call its own parameters exactly that.
#define REXX_ARGS const char*, rxulong argc, PRXSTRING argv, const char*, PRXSTRING retstr
#define ARG(i) rexx_arg(argc, argv, (i))
#define HANDLE(i) rexx_handle(ARG(i))
#define NUMBER(i) rexx_number(ARG(i))
// Ids are numbers; styles, masks, colours and frame flags are unsigned bit sets.
#define ID(i) static_cast<ULONG>(rexx_number(ARG(i)))
// Expands to the same call as HANDLE; the second name only marks an argument as a bit set instead
// of a window.
#define BITS(i) rexx_handle(ARG(i))

// --- Parameter blocks and the wrappers that run on the GUI thread ---

struct text_block {
    // Borrowed from the argument reader, and the block itself sits on the stack of
    // text_constructor. That is enough because gk_window_function returns only after the wrapper
    // has run; a wrapper must not keep either pointer.
    const char* text;
    ULONG id;
};
struct listbox_block {
    ULONG id;
    int multi;
};
// Shared by the plain box and the group box. The plain box leaves title null, and my_box_new does
// not read it.
struct box_block {
    int type;
    int pad;
    const char* title;
};
struct window_block {
    HWND owner;
    const char* title;
    ULONG style;
};

// Like the other constructors here, it has no return path of its own across the thread switch, so
// it leaves the new handle in windowhandle, where on_gui picks it up.
void my_box_new(void* data) {
    auto* b = static_cast<box_block*>(data);
    windowhandle = gk_box_new(b->type, b->pad);
}
void my_groupbox_new(void* data) {
    auto* b = static_cast<box_block*>(data);
    windowhandle = gk_groupbox_new(b->type, b->pad, b->title);
}
void my_window_new(void* data) {
    auto* b = static_cast<window_block*>(data);
    windowhandle = gk_window_new(b->owner, b->title, b->style);
    // Connected while still on the GUI thread, before on_gui hands the handle to the script, so a
    // script never holds a window whose close handler is still to come. A failed creation (handle
    // 0) is left unconnected.
    if (windowhandle) gk_signal_connect(windowhandle, "delete_event", reinterpret_cast<void*>(my_delete_event), nullptr);
}
// Undoes id_data: a lone id travels inside the pointer value itself, so there is no block to
// allocate or keep alive. The pointer must never be dereferenced.
ULONG id_of(void* data) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(data)); }
void my_bitmap_new(void* data) { windowhandle = gk_bitmap_new(id_of(data)); }
void my_container_new(void* data) { windowhandle = gk_container_new(id_of(data)); }
void my_mle_new(void* data) {
    windowhandle = gk_mle_new(id_of(data));
    if (windowhandle) gk_mle_set_word_wrap(windowhandle, 1);
}
void my_percent_new(void* data) { windowhandle = gk_percent_new(id_of(data)); }
// Pastes the name into both functions: TEXT_WRAPPER(button_new) defines my_button_new, which calls
// gk_button_new(text, id). It fits only toolkit constructors that take a text and then an id.
#define TEXT_WRAPPER(name)                                                 \
    void my_##name(void* data) {                                           \
        auto* b = static_cast<text_block*>(data);                          \
        windowhandle = gk_##name(b->text, b->id);      \
    }
TEXT_WRAPPER(text_new)
TEXT_WRAPPER(entryfield_new)
TEXT_WRAPPER(entryfield_password_new)
TEXT_WRAPPER(combobox_new)
TEXT_WRAPPER(button_new)
TEXT_WRAPPER(spinbutton_new)
TEXT_WRAPPER(checkbox_new)
TEXT_WRAPPER(radiobutton_new)
#undef TEXT_WRAPPER
void my_listbox_new(void* data) {
    auto* b = static_cast<listbox_block*>(data);
    windowhandle = gk_listbox_new(b->id, b->multi);
}
// Here the pointer value carries a window handle, packed by id_data in rx_gk_window_destroy.
void my_window_destroy(void* data) { gk_window_destroy(static_cast<HWND>(reinterpret_cast<uintptr_t>(data))); }

// Runs `wrapper` on the GUI thread and returns the handle it made.
rxulong on_gui(PRXSTRING retstr, void (*wrapper)(void*), void* data) {
    // Cleared first, so that if the wrapper does not get to run the script receives 0 and not the
    // handle of the window made before.
    windowhandle = 0;
    gk_window_function(hwndHidden, wrapper, data);
    rexx_result_ulong(retstr, windowhandle);
    // The return value is the call's status for the interpreter; the handle, even a 0 for failure,
    // travels in retstr.
    return 0;
}
void* id_data(ULONG id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

rxulong text_constructor(rxulong argc, PRXSTRING argv, PRXSTRING retstr, void (*wrapper)(void*)) {
    // Only a lower bound: surplus arguments are ignored. The check has to precede the ARG and ID
    // reads, and a bad call returns without a result being set.
    if (argc < 2) return rexx_badcall;
    text_block b{ARG(0), ID(1)};
    return on_gui(retstr, wrapper, &b);
}

// --- The script functions, in registration order ---

rxulong box_pack(rxulong argc, PRXSTRING argv, PRXSTRING retstr, bool at_end) {
    // Box, item, width, height, two expansion settings and padding, in the order in which the
    // toolkit call takes them. Both packing directions share this reading, so a change of argument
    // order affects both.
    if (argc < 7) return rexx_badcall;
    HWND box = HANDLE(0), item = HANDLE(1);
    int width = NUMBER(2), height = NUMBER(3), hsize = NUMBER(4), vsize = NUMBER(5), pad = NUMBER(6);
    if (at_end)
        gk_box_pack_end(box, item, width, height, hsize, vsize, pad);
    else
        gk_box_pack_start(box, item, width, height, hsize, vsize, pad);
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_box_pack_start(REXX_ARGS) { return box_pack(argc, argv, retstr, false); }
rxulong rx_gk_box_pack_end(REXX_ARGS) { return box_pack(argc, argv, retstr, true); }

rxulong rx_gk_box_new(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    // Members are filled in declaration order: type, pad, title. The casts to int are explicit
    // because brace initialisation rejects narrowing conversions.
    box_block b{static_cast<int>(NUMBER(0)), static_cast<int>(NUMBER(1)), nullptr};
    return on_gui(retstr, my_box_new, &b);
}
rxulong rx_gk_groupbox_new(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    box_block b{static_cast<int>(NUMBER(0)), static_cast<int>(NUMBER(1)), ARG(2)};
    return on_gui(retstr, my_groupbox_new, &b);
}
rxulong rx_gk_window_hide(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    rexx_result_long(retstr, gk_window_hide(HANDLE(0)));
    return 0;
}
rxulong rx_gk_window_show(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    HWND window = HANDLE(0);
    // Kept before the raise, so the script gets the outcome of showing the window; the result of
    // raising it is not reported.
    int shown = gk_window_show(window);
    gk_window_raise(window);
    rexx_result_long(retstr, shown);
    return 0;
}
rxulong rx_gk_window_destroy(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // Goes to the GUI thread directly and not through on_gui, because there is no new handle to
    // return and windowhandle should stay as it is. The script gets "0" whatever happens on the
    // other side.
    gk_window_function(hwndHidden, my_window_destroy, id_data(HANDLE(0)));
    rexx_result(retstr, "0");
    return 0;
}
rxulong rx_gk_window_set_font(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    rexx_result_long(retstr, gk_window_set_font(HANDLE(0), ARG(1)));
    return 0;
}
rxulong rx_gk_window_set_color(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    gk_window_set_color(HANDLE(0), BITS(1), BITS(2));
    rexx_result(retstr, "0");
    return 0;
}
rxulong rx_gk_window_new(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    // The owner comes from the script's first argument, the title from the second and the style
    // bits from the third, matching the member order of window_block.
    window_block b{HANDLE(0), ARG(1), BITS(2)};
    return on_gui(retstr, my_window_new, &b);
}
rxulong rx_gk_bitmap_new(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    return on_gui(retstr, my_bitmap_new, id_data(ID(0)));
}
rxulong rx_gk_container_new(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    return on_gui(retstr, my_container_new, id_data(ID(0)));
}
// Uses the shared route for text controls: text_constructor checks for two arguments and fills a
// text_block, on_gui runs the generated wrapper, and the handle comes back in retstr. The other
// one-line constructors below differ only in the wrapper they pass.
rxulong rx_gk_text_new(REXX_ARGS) { return text_constructor(argc, argv, retstr, my_text_new); }
rxulong rx_gk_mle_new(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    return on_gui(retstr, my_mle_new, id_data(ID(0)));
}
rxulong rx_gk_entryfield_new(REXX_ARGS) { return text_constructor(argc, argv, retstr, my_entryfield_new); }
rxulong rx_gk_entryfield_password_new(REXX_ARGS) {
    return text_constructor(argc, argv, retstr, my_entryfield_password_new);
}
rxulong rx_gk_combobox_new(REXX_ARGS) { return text_constructor(argc, argv, retstr, my_combobox_new); }
rxulong rx_gk_button_new(REXX_ARGS) { return text_constructor(argc, argv, retstr, my_button_new); }
rxulong rx_gk_spinbutton_new(REXX_ARGS) { return text_constructor(argc, argv, retstr, my_spinbutton_new); }
rxulong rx_gk_percent_new(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // The status is dropped because on_gui returns 0 in every case, and retstr already holds the
    // handle. windowhandle can still be read afterwards since no other script can run a
    // constructor in between.
    on_gui(retstr, my_percent_new, id_data(ID(0)));
    // The bar shows progress only: read-only, ribbon strip.
    if (windowhandle) gk_window_set_style(windowhandle, 0x180, 0x180);
    return 0;
}
rxulong rx_gk_checkbox_new(REXX_ARGS) { return text_constructor(argc, argv, retstr, my_checkbox_new); }
rxulong rx_gk_radiobutton_new(REXX_ARGS) { return text_constructor(argc, argv, retstr, my_radiobutton_new); }
rxulong rx_gk_listbox_new(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    // The id comes first and the multiple-selection setting second, unlike the text controls,
    // where the id is the second argument.
    listbox_block b{ID(0), static_cast<int>(NUMBER(1))};
    return on_gui(retstr, my_listbox_new, &b);
}
rxulong rx_gk_listbox_append(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    gk_listbox_append(HANDLE(0), ARG(1));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_listbox_select(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    gk_listbox_select(HANDLE(0), NUMBER(1), NUMBER(2));
    rexx_result_empty(retstr);
    return 0;
}
// The cast to LONG matters for scripts that test for a negative row: without it, the unsigned form
// of -1 would be written out as a large positive number.
rxulong rx_gk_listbox_selected(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // -1 (no selection) comes back unsigned; scripts see it signed.
    rexx_result_long(retstr, static_cast<LONG>(gk_listbox_selected(HANDLE(0))));
    return 0;
}
rxulong rx_gk_window_set_pos(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    gk_window_set_pos(HANDLE(0), NUMBER(1), NUMBER(2));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_set_usize(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    gk_window_set_usize(HANDLE(0), NUMBER(1), NUMBER(2));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_set_pos_size(REXX_ARGS) {
    if (argc < 5) return rexx_badcall;
    // Arguments 1 and 2 are the position, 3 and 4 the size; they are read as signed numbers, so a
    // negative coordinate can be passed.
    gk_window_set_pos_size(HANDLE(0), NUMBER(1), NUMBER(2), NUMBER(3), NUMBER(4));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_set_style(REXX_ARGS) {
    if (argc < 3) return rexx_badcall;
    // Both bit sets are passed on in the script's order, the same order in which rx_gk_percent_new
    // passes its own pair.
    gk_window_set_style(HANDLE(0), BITS(1), BITS(2));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_set_icon(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    // The second argument is a numeric id and not a window handle, hence ID; the same holds for
    // the bitmap call below.
    gk_window_set_icon(HANDLE(0), ID(1));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_set_bitmap(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    gk_window_set_bitmap(HANDLE(0), ID(1));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_set_text(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    gk_window_set_text(HANDLE(0), ARG(1));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_enable(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    gk_window_enable(HANDLE(0));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_window_disable(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    gk_window_disable(HANDLE(0));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_checkbox_query(REXX_ARGS) {
    if (argc < 1) return rexx_badcall;
    // Returns the toolkit's state as a number, whereas inst_querycheck reduces it to "1" or "0".
    rexx_result_ulong(retstr, static_cast<ULONG>(gk_checkbox_query(HANDLE(0))));
    return 0;
}
rxulong rx_gk_checkbox_set(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    gk_checkbox_set(HANDLE(0), NUMBER(1));
    rexx_result_empty(retstr);
    return 0;
}
rxulong rx_gk_screen_width(REXX_ARGS) {
    (void)argc;
    (void)argv;
    // Takes no arguments and ignores any that are given, so there is no bad call here.
    rexx_result_ulong(retstr, static_cast<ULONG>(gk_screen_width()));
    return 0;
}
rxulong rx_gk_screen_height(REXX_ARGS) {
    (void)argc;
    (void)argv;
    rexx_result_ulong(retstr, static_cast<ULONG>(gk_screen_height()));
    return 0;
}
rxulong rx_gk_yesno(REXX_ARGS) {
    if (argc < 2) return rexx_badcall;
    // Blocks the calling script until the toolkit call returns, then hands its answer back as a
    // number.
    rexx_result_ulong(retstr, static_cast<ULONG>(gk_yesno(ARG(0), ARG(1))));
    return 0;
}
rxulong rx_gk_get_caption_height(REXX_ARGS) {
    (void)argc;
    (void)argv;
    rexx_result_ulong(retstr, static_cast<ULONG>(gk_get_caption_height()));
    return 0;
}

#undef BITS
#undef ID
#undef NUMBER
#undef HANDLE
#undef ARG
#undef REXX_ARGS

}  // namespace

// rexx_init registers each row under its name and rexx_deinit removes it by the same name, so a
// function missing here cannot be called from a script. The rows come first in the combined
// numbering of rexx_function_table: indexes 0 to 40 are found here, and index 41 becomes row 0 of
// rexx_inst_functions.
const rexx_entry rexx_gk_functions[] = {
    {"gk_box_pack_start", rx_gk_box_pack_start},
    {"gk_box_pack_end", rx_gk_box_pack_end},
    {"gk_box_new", rx_gk_box_new},
    {"gk_groupbox_new", rx_gk_groupbox_new},
    {"gk_window_hide", rx_gk_window_hide},
    {"gk_window_show", rx_gk_window_show},
    {"gk_window_destroy", rx_gk_window_destroy},
    {"gk_window_set_font", rx_gk_window_set_font},
    {"gk_window_set_color", rx_gk_window_set_color},
    {"gk_window_new", rx_gk_window_new},
    {"gk_bitmap_new", rx_gk_bitmap_new},
    {"gk_container_new", rx_gk_container_new},
    {"gk_text_new", rx_gk_text_new},
    {"gk_mle_new", rx_gk_mle_new},
    {"gk_entryfield_new", rx_gk_entryfield_new},
    {"gk_entryfield_password_new", rx_gk_entryfield_password_new},
    {"gk_combobox_new", rx_gk_combobox_new},
    {"gk_button_new", rx_gk_button_new},
    {"gk_spinbutton_new", rx_gk_spinbutton_new},
    {"gk_percent_new", rx_gk_percent_new},
    {"gk_checkbox_new", rx_gk_checkbox_new},
    {"gk_radiobutton_new", rx_gk_radiobutton_new},
    {"gk_listbox_new", rx_gk_listbox_new},
    {"gk_listbox_append", rx_gk_listbox_append},
    {"gk_listbox_select", rx_gk_listbox_select},
    {"gk_listbox_selected", rx_gk_listbox_selected},
    {"gk_window_set_pos", rx_gk_window_set_pos},
    {"gk_window_set_usize", rx_gk_window_set_usize},
    {"gk_window_set_pos_size", rx_gk_window_set_pos_size},
    {"gk_window_set_style", rx_gk_window_set_style},
    {"gk_window_set_icon", rx_gk_window_set_icon},
    {"gk_window_set_bitmap", rx_gk_window_set_bitmap},
    {"gk_window_set_text", rx_gk_window_set_text},
    {"gk_window_enable", rx_gk_window_enable},
    {"gk_window_disable", rx_gk_window_disable},
    {"gk_checkbox_query", rx_gk_checkbox_query},
    {"gk_checkbox_set", rx_gk_checkbox_set},
    {"gk_screen_width", rx_gk_screen_width},
    {"gk_screen_height", rx_gk_screen_height},
    {"gk_yesno", rx_gk_yesno},
    {"gk_get_caption_height", rx_gk_get_caption_height},
};
const size_t rexx_gk_function_count = sizeof rexx_gk_functions / sizeof rexx_gk_functions[0];
// Catches a row lost or added by accident; adding a function means changing this number too.
static_assert(sizeof rexx_gk_functions / sizeof rexx_gk_functions[0] == 41);

}  // namespace install
