# Sources of this folder that need widgets, added to vornel_ui.

# The program icon, compiled in from the committed hicolor renderings.
qt_add_resources(vornel_icon_sources shared/icons.qrc)
target_sources(vornel_ui PRIVATE shared/program_icon.h shared/program_icon.cpp ${vornel_icon_sources})

# The image box and the drive, folder and file lists.
target_sources(vornel_ui PRIVATE
    shared/image_box.h shared/image_box.cpp
    shared/drive_list.h shared/drive_list.cpp
    shared/folder_list.h shared/folder_list.cpp
    shared/file_list.h shared/file_list.cpp
)
# Names for screen readers and keyboard reach for the windows' controls.
target_sources(vornel_ui PRIVATE shared/accessibility.h shared/accessibility.cpp)
