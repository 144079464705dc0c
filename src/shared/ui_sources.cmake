# Sources of this folder that need widgets, added to vornel_ui.

# The program icon, compiled in from the committed hicolor renderings.
qt_add_resources(vornel_icon_sources shared/icons.qrc)
target_sources(vornel_ui PRIVATE shared/program_icon.h shared/program_icon.cpp ${vornel_icon_sources})
