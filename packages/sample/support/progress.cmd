/* progress.cmd: copies the files; the finishing page follows on its own. */
parse arg previous

call inst_save_pos previous
call gk_window_destroy previous

flags = inst_bitor(GK_FCF_TITLEBAR, GK_FCF_SYSMENU, GK_FCF_DLGBORDER, GK_FCF_TASKLIST, GK_FCF_SHELLPOSITION)
win = gk_window_new(HWND_DESKTOP, INSTALLER_TITLE "- Copying", flags)
page = gk_box_new(BOXVERT, 4)
call gk_box_pack_start win, page, 0, 0, TRUE, TRUE, 0

intro = gk_text_new("Installing" INSTALLER_APPLICATION "into" inst_findvar("SAMPLE_TARGET")".", 101)
call gk_box_pack_start page, intro, 0, 24, TRUE, FALSE, 4
call gk_box_pack_start page, 0, 10, 60, TRUE, TRUE, 0
status = gk_text_new("Preparing...", 102)
call gk_box_pack_start page, status, 460, 24, TRUE, FALSE, 4
bar = gk_percent_new(103)
call gk_box_pack_start page, bar, 460, 30, TRUE, FALSE, 4
call gk_box_pack_start page, 0, 10, 60, TRUE, TRUE, 0

/* Nothing to go back to or on to while the files are copied. */
call buttons page, "", ""

call gk_window_set_usize win, 500, 340
call inst_restore_pos win
call gk_window_show win
call inst_setwindow win
call inst_setslider bar, status
call inst_start "finish.cmd"
exit 0

buttons: procedure expose BOXHORZ TRUE FALSE
    parse arg page, back, next
    row = gk_box_new(BOXHORZ, 4)
    call gk_box_pack_start page, row, 0, 40, TRUE, FALSE, 0
    call gk_box_pack_start row, 0, 10, 30, TRUE, FALSE, 0
    b = gk_button_new("< Back", 201)
    n = gk_button_new("Next >", 202)
    c = gk_button_new("Cancel", 203)
    call gk_box_pack_start row, b, 80, 30, FALSE, FALSE, 4
    call gk_box_pack_start row, n, 80, 30, FALSE, FALSE, 4
    call gk_box_pack_start row, c, 80, 30, FALSE, FALSE, 4
    if back = "" then call gk_window_disable b; else call inst_setbutton b, back
    if next = "" then call gk_window_disable n; else call inst_setbutton n, next
    call inst_setbutton c, "exit"
    return n
