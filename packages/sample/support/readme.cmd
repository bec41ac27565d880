/* readme.cmd: the readme in a viewer of its own; the page stays. */
call inst_viewfile "readme.txt"
exit 0
