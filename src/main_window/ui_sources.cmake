# Sources of this folder that need widgets, added to vornel_ui.
target_sources(vornel_ui PRIVATE main_window/form1.h main_window/form1.cpp)
