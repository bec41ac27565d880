/* agree.cmd: Next of the licence page; the licence page stays until the
   licence is accepted. */
parse arg previous

if inst_querycheck(inst_findvar("SAMPLE_AGREE")) = 1 then
    call inst_script "directory.cmd"
else
    call inst_mesg "Please check ""I agree"" to accept the licence, or press Cancel."
exit 0
