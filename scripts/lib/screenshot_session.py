#!/usr/bin/python3
"""Takes the screenshots of scripts/screenshot on the display it runs on: starts the program in
the sample folder, previews its first photo and, at scale 1, runs the capacity check of the
Options window. Controls are found by their accessible names over the accessibility bus; the
windows are captured by ImageMagick's import.
Usage: screenshot_session.py PROGRAM FOLDER DOCS SUFFIX
"""

import os
import subprocess
import sys
import time

import atspi_driver as bus

program_path, folder, docs, suffix = sys.argv[1:5]


def settle(seconds=1.0):
    """Lets the windows paint what they were just told to show."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        bus.pump()
        time.sleep(0.05)


def capture(title, path):
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                             "^%s$" % title], check=True, capture_output=True, text=True,
                            timeout=30).stdout.split()[0]
    subprocess.run(["import", "-window", window, path], check=True)


def fail(what):
    print("screenshot: " + what, file=sys.stderr)
    sys.exit(1)


program = bus.Program([program_path], folder)
try:
    app = program.application() or fail("the program did not appear on the accessibility bus")
    main = bus.wait_for(lambda: bus.window(app, "ImageViewer Vornel")) or fail("no main window")
    files = bus.wait_for(lambda: bus.find(main, "list", "ファイル")) or fail("no file list")
    first = bus.wait_for(lambda: bus.children(files)) or fail("the file list is empty")
    name = first[0].name
    # Found by the name it has while empty, before it is named after the photo.
    preview = bus.find(main, "image", "プレビュー") or fail("no preview")
    bus.press(first[0], ("Toggle", "Press", "SetFocus"))
    if not bus.wait_for(lambda: preview.name == "プレビュー：" + name):
        fail("the preview did not show " + name)
    settle()
    capture("ImageViewer Vornel", os.path.join(docs, "main_window%s.png" % suffix))
    if suffix:
        sys.exit(0)

    bus.press(bus.find(main, "push button", "Options") or fail("no Options button"))
    options = bus.wait_for(lambda: bus.window(app, "Options")) or fail("no Options window")
    bus.press(bus.find(options, "push button", "Check") or fail("no Check button"))
    remainder = bus.find(options, "text", "残り容量") or fail("no remainder box")

    def remainder_text():
        text = remainder.queryText()
        return text.getText(0, text.characterCount)

    bus.wait_for(remainder_text) or fail("the capacity check showed no remainder")
    settle()
    capture("Options", os.path.join(docs, "options_window.png"))
finally:
    program.stop()
