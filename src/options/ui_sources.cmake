# Sources of this folder that need widgets, added to vornel_ui.
target_sources(vornel_ui PRIVATE options/options_window.h options/options_window.cpp)
