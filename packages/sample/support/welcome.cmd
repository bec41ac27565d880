/* welcome.cmd: the first page, a picture and a greeting. */
parse arg previous

if previous <> 0 then do
    call inst_save_pos previous
    call gk_window_destroy previous
end

flags = inst_bitor(GK_FCF_TITLEBAR, GK_FCF_SYSMENU, GK_FCF_DLGBORDER, GK_FCF_TASKLIST, GK_FCF_SHELLPOSITION)
win = gk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)
page = gk_box_new(BOXVERT, 4)
call gk_box_pack_start win, page, 0, 0, TRUE, TRUE, 0

body = gk_box_new(BOXHORZ, 4)
call gk_box_pack_start page, body, 0, 0, TRUE, TRUE, 0
picture = gk_bitmap_new(101)
call gk_window_set_bitmap picture, 100
call gk_box_pack_start body, picture, 160, 240, FALSE, TRUE, 4

text = "Welcome to the installation of" INSTALLER_APPLICATION INSTALLER_VERSION".",
    || "0d0a0d0a"x || "This program installs" INSTALLER_APPLICATION "on your computer.",
    "It will ask you to accept the licence, to choose a directory and the parts to install.",
    || "0d0a0d0a"x || "Press Next to go on, or Cancel to leave without installing anything."
greeting = gk_text_new(text, 102)
call gk_window_set_style greeting, GK_DT_WORDBREAK, GK_DT_WORDBREAK
call gk_box_pack_start body, greeting, 300, 240, TRUE, TRUE, 4

call buttons page, "", "license.cmd"

call gk_window_set_usize win, 500, 340
if previous <> 0 then call inst_restore_pos win
call gk_window_show win
call inst_setwindow win
exit 0

/* Back, Next and Cancel; an empty script leaves the button disabled. */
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
