/* Sample Tool: greets and tells where it is installed. */
home = value("SAMPLE_HOME", , "ENVIRONMENT")
greeting = "Hello from Sample Tool"
ini = home"\SAMPLE.INI"
if home <> "" & stream(ini, "c", "query exists") <> "" then do
    do while lines(ini) > 0
        parse value linein(ini) with key "=" text
        if translate(strip(key)) = "GREETING" then greeting = strip(text)
    end
    call stream ini, "c", "close"
end
say greeting"!"
if home = "" then say "SAMPLE_HOME is not set: was CONFIG.SYS updated and the system restarted?"
else say "Installed in" home"."
exit 0
