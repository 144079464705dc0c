#!/usr/bin/python3
"""Reads the running program's windows over the accessibility bus, as a screen reader does.

Run by a11y_bus_test.sh inside a private X display and D-Bus session. Starts the program in a
folder holding a.jpg, b.jpg and memo.txt, once it listens for the program's events, and uses
only what AT-SPI offers a screen reader: names, states, text, actions and events.
Usage: a11y_bus_test.py PROGRAM FOLDER
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
from atspi_driver import children, pump, wait_for  # noqa: E402

PROGRAM = sys.argv[1]
FOLDER = sys.argv[2]
failures = []
# Names announced by the program, as (role, new name).
announced = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)
    else:
        print("ok: " + what)


def on_name_changed(event):
    """Notes the name each announcement carries, as it was when the program sent it."""
    try:
        name = event.any_data if isinstance(event.any_data, str) else event.source.name
        announced.append((event.source.getRoleName(), name))
    except Exception:
        pass


def descendants(node):
    found = []
    stack = [node]
    while stack:
        current = stack.pop()
        for child in children(current):
            found.append(child)
            stack.append(child)
    return found


def find(node, role, name=None, starts=None):
    for candidate in descendants(node):
        if candidate.getRoleName() != role:
            continue
        if name is not None and candidate.name != name:
            continue
        if starts is not None and not candidate.name.startswith(starts):
            continue
        return candidate
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)


def visible(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == "vornel" and app.childCount > 0:
            return app
    return None


def listened_to():
    """The events the registry has listeners for, as a program asks for them at its start."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1,
                                None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    reply = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                          "org.a11y.atspi.Registry", "GetRegisteredEvents", None, None,
                          Gio.DBusCallFlags.NONE, -1, None)
    return [event for _, event in reply.unpack()[0]]


# Listening first, and known to the registry: the program learns at its start which events a
# screen reader wants.
pyatspi.Registry.registerEventListener(on_name_changed, "object:property-change:accessible-name")
check(wait_for(lambda: "Object:PropertyChange:AccessibleName" in listened_to()),
      "the registry knows the listener")
program = subprocess.Popen([PROGRAM], cwd=FOLDER,
                           env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

app = wait_for(application)
if app is None:
    print("FAIL: the program did not appear on the accessibility bus")
    program.kill()
    sys.exit(1)
main = wait_for(lambda: find(app, "filler", "ImageViewer Vornel") or
                find(app, "frame", "ImageViewer Vornel"))
check(main is not None, "main window on the bus")

# The drive list: named by its label alone, the drive chosen the selected one of its entries.
drives = find(main, "combo box", starts="ドライブ")
check(drives is not None and drives.name == "ドライブ",
      "drive list named by its label: %r" % (drives.name if drives else None))
entries = [child for list_ in children(drives) for child in children(list_)] if drives else []
selected = [entry.name for entry in entries if entry.getState().contains(pyatspi.STATE_SELECTED)]
check(selected == ["/"], "the chosen drive is the one selected entry of %r: %r" %
      ([entry.name for entry in entries], selected))

# The file list's entries, each by its whole name.
files = find(main, "list", "ファイル")
names = [cell.name for cell in children(files)] if files else []
check(names == ["a.jpg", "b.jpg"], "file list entries %r" % names)

# The preview says what it shows, and says so when it changes.
preview = find(main, "filler", starts="プレビュー") or find(main, "image", starts="プレビュー")
check(preview is not None and preview.name == "プレビュー", "empty preview named %r" %
      (preview.name if preview else None))


def choose(row):
    cell = children(files)[row]
    action = cell.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    # A screen reader's "select" on a list entry.
    for wanted in ("Toggle", "Press", "SetFocus"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    action.doAction(0)


if files is not None and preview is not None:
    del announced[:]
    choose(0)
    shown = wait_for(lambda: preview.name == "プレビュー：a.jpg")
    check(shown, "preview named after the picture: %r" % preview.name)
    check(wait_for(lambda: any(n == "プレビュー：a.jpg" for _, n in announced), 5),
          "the picture's name announced: %r" % announced)

    os.remove(os.path.join(FOLDER, "b.jpg"))
    del announced[:]
    choose(1)
    gone = wait_for(lambda: preview.name == "プレビュー：File Not Find")
    check(gone, "preview says File Not Find: %r" % preview.name)
    # Back to the picture: once that is announced, every announcement before it has come.
    choose(0)
    picture = ("image", "プレビュー：a.jpg")
    check(wait_for(lambda: picture in announced, 5), "the picture announced again: %r" % announced)
    before = announced[:announced.index(picture)] if picture in announced else announced
    check(before == [("image", "プレビュー：File Not Find")],
          "one announcement, File Not Find: %r" % before)

# The options window opens on the quota.
options_button = find(main, "push button", "Options")
check(options_button is not None, "Options button on the bus")
press(options_button)
options = wait_for(lambda: find(app, "filler", "Options") or find(app, "frame", "Options"))
check(options is not None, "options window on the bus")
if options is not None:
    quota = find(options, "text", "ホームページの容量")
    check(quota is not None and
          wait_for(lambda: quota.getState().contains(pyatspi.STATE_FOCUSED)),
          "options window opens with the focus on the quota")

    # A quota that is no number: the message box is read out.
    quota.queryEditableText().setTextContents("abc")
    press(find(options, "push button", "Check"))

    def message_box():
        for node in children(app):
            for candidate in [node] + descendants(node):
                if candidate.getRoleName() == "label" and "数値" in candidate.name:
                    return node
        return None

    box = wait_for(message_box)
    check(box is not None, "message box readable")
    if box is not None:
        press(find(box, "push button", "OK"))
        wait_for(lambda: message_box() is None)

    # The figures of a check.
    quota.queryEditableText().setTextContents("5000000")
    press(find(options, "push button", "Check"))
    used = sum(os.path.getsize(os.path.join(FOLDER, n)) for n in ("a.jpg", "memo.txt"))
    jpeg = os.path.getsize(os.path.join(FOLDER, "a.jpg"))
    # The press is carried out a moment later; the remainder stays empty until then.
    remainder = find(options, "text", "残り容量")
    expected = "%d bite" % (5000000 - used)
    check(remainder is not None and wait_for(lambda: text_of(remainder) == expected),
          "remainder %r readable: %r" % (expected, text_of(remainder) if remainder else None))
    check(find(options, "label", "%d bite" % used) is not None, "total %d bite readable" % used)
    check(find(options, "label", "%d bite JPG" % jpeg) is not None, "JPG sum readable")
    text_bytes = os.path.getsize(os.path.join(FOLDER, "memo.txt"))
    check(find(options, "label", "%d bite TXT" % text_bytes) is not None, "TXT sum readable")
    if remainder is not None:
        state = remainder.getState()
        check(state.contains(pyatspi.STATE_FOCUSABLE) and
              state.contains(pyatspi.STATE_READ_ONLY),
              "remainder focusable and read-only")

program.kill()
program.wait()
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
