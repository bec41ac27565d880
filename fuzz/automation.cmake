veltra_fuzz_target(automation_lines SOURCES ${CMAKE_CURRENT_LIST_DIR}/automation_lines.cpp LIBS os2automation)
