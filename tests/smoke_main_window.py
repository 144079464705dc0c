#!/usr/bin/python3
"""Starts the real program, finds its window and opens the Options window by the "Options"
button, then ends both with "Exit": the controls found by their accessible names over the
accessibility bus. Exits 0 when the program ended by itself with status 0.
Usage: smoke_main_window.py PROGRAM FOLDER
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
import atspi_driver as bus  # noqa: E402


def main():
    program = bus.Program([sys.argv[1]], sys.argv[2])
    try:
        app = program.application()
        if app is None:
            return "the program did not appear on the accessibility bus"
        main_window = bus.wait_for(lambda: bus.window(app, "ImageViewer Vornel"))
        if main_window is None:
            return "no window named 'ImageViewer Vornel' appeared"
        options_button = bus.wait_for(lambda: bus.find(main_window, "push button", "Options"))
        if options_button is None:
            return "the main window has no button named 'Options'"
        bus.press(options_button)
        if bus.wait_for(lambda: bus.window(app, "Options")) is None:
            return "the options window did not appear"
        exit_button = bus.find(main_window, "push button", "Exit")
        if exit_button is None:
            return "the main window has no button named 'Exit'"
        bus.press(exit_button)
        status = program.ended()
        if status is None:
            return "still running after Exit was pressed"
        return "ended with status %d" % status
    finally:
        program.stop()


outcome = main()
print(outcome)
sys.exit(0 if outcome == "ended with status 0" else 1)
