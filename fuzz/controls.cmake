# Texts from outside (package files shown in editors) through the
# multi-line entry field's import and export.
veltra_fuzz_target(controls_mle_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/controls_mle_text.cpp LIBS gk)
