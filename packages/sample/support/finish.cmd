/* finish.cmd: the installation is complete; the readme and Exit. */
parse arg previous

call inst_save_pos previous
call gk_window_destroy previous

flags = inst_bitor(GK_FCF_TITLEBAR, GK_FCF_SYSMENU, GK_FCF_DLGBORDER, GK_FCF_TASKLIST, GK_FCF_SHELLPOSITION)
win = gk_window_new(HWND_DESKTOP, INSTALLER_TITLE "- Done", flags)
page = gk_box_new(BOXVERT, 4)
call gk_box_pack_start win, page, 0, 0, TRUE, TRUE, 0

text = INSTALLER_APPLICATION INSTALLER_VERSION "is now installed in" inst_findvar("SAMPLE_TARGET")".",
    || "0d0a0d0a"x || "You find it in the folder ""Sample Tool"" on your desktop;",
    "the folder ""Remove Programs"" in System Setup holds the entry that removes it again."
done = gk_text_new(text, 101)
call gk_window_set_style done, GK_DT_WORDBREAK, GK_DT_WORDBREAK
call gk_box_pack_start page, done, 460, 200, TRUE, TRUE, 4

row = gk_box_new(BOXHORZ, 4)
call gk_box_pack_start page, row, 0, 40, TRUE, FALSE, 0
show = gk_button_new("View Readme", 204)
call gk_box_pack_start row, show, 110, 30, FALSE, FALSE, 4
call inst_setbutton show, "readme.cmd"
call gk_box_pack_start row, 0, 10, 30, TRUE, FALSE, 0
b = gk_button_new("< Back", 201)
n = gk_button_new("Next >", 202)
c = gk_button_new("Exit", 203)
call gk_box_pack_start row, b, 80, 30, FALSE, FALSE, 4
call gk_box_pack_start row, n, 80, 30, FALSE, FALSE, 4
call gk_box_pack_start row, c, 80, 30, FALSE, FALSE, 4
call gk_window_disable b
call gk_window_disable n
call inst_setbutton c, "exit"

call gk_window_set_usize win, 500, 340
call inst_restore_pos win
call gk_window_show win
call inst_setwindow win
exit 0
