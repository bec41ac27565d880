/* dirnext.cmd: Next of the directory page: takes the path, lets the user pick
   the packages, and goes on to the copying page. */
parse arg previous

target = strip(inst_querytext(inst_findvar("SAMPLE_ENTRY")))
if target = "" | substr(target, 2, 1) <> ":" then do
    call inst_mesg "Please enter a full path, with its drive letter, such as C:\APPS\SAMPLE."
    exit 0
end
call inst_updateentry target
call inst_savevar "SAMPLE_TARGET", target

if inst_packages() = 1 then
    call inst_script "progress.cmd"
exit 0
