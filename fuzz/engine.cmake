# Fuzz targets of the installation engine: the install log readers (the
# installer's and the uninstaller's), the CONFIG.SYS update and the desktop
# object store.
veltra_fuzz_target(engine_instlog SOURCES engine_instlog.cpp LIBS install_core run_state_standin vluninst_core)
veltra_fuzz_target(engine_configsys SOURCES engine_configsys.cpp LIBS install_core run_state_standin)
veltra_fuzz_target(engine_wpstore SOURCES engine_wpstore.cpp LIBS os2wps)
