// The scripted user against pages that are shown before they are in place.
#include <gtest/gtest.h>

#include "e2e.h"
#include "pages.h"

namespace {

// Sizing a window shows it; a page script then moves it where the last page
// was. A click aimed before the move would land on the desktop and the
// installer would wait for ever.
TEST(ScriptedUser, ClicksWhereAPageEndsUpAfterItMoved) {
    e2e::System sys;
    const std::string exe = pages::tiny(sys, "moving", R"(
win = gk_window_new(HWND_DESKTOP, "Moving Page", inst_bitor(GK_FCF_TITLEBAR, GK_FCF_SYSMENU, GK_FCF_SHELLPOSITION))
page = gk_box_new(BOXVERT, 4)
call gk_box_pack_start win, page, 0, 0, TRUE, TRUE, 0
go = gk_button_new("Go on", 201)
call gk_box_pack_start page, go, 80, 30, FALSE, FALSE, 4
call inst_setbutton go, "exit"
call gk_window_set_usize win, 300, 200
call time 'R'
do forever
    if time('E') >= 0.04 then leave
end
call gk_window_set_pos_size win, 500, 300, 300, 200
call gk_window_show win
call inst_setwindow win
exit 0
)");
    for (int i = 0; i < 3; ++i) {
        e2e::Result r = sys.install(exe, "wait \"Moving Page\"\nclick \"Go on\"\n", 20);
        ASSERT_FALSE(r.timed_out) << "run " << i << ": the click was lost\n" << r.describe();
        ASSERT_EQ(r.status, 0) << r.describe();
    }
}

}  // namespace
