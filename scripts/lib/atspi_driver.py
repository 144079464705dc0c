"""Drives the running program over the accessibility bus, as a screen reader would: finds its
windows and controls by role and accessible name, and presses them through their actions.

Used by the smoke test and the screenshots, inside a D-Bus session with the AT-SPI bus running
(scripts/lib/a11y_session.sh).
"""

import os
import subprocess
import time

import pyatspi
from gi.repository import GLib


def pump():
    """Handles the bus's pending events."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(find, timeout=30.0):
    """Polls `find` until it returns something true or the time is up; returns its last answer."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            found = find()
        except Exception:  # an object can vanish between two questions
            found = None
        if found or time.monotonic() > end:
            return found
        time.sleep(0.05)


def children(node):
    result = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            result.append(child)
    return result


def find(node, role, name):
    """The first descendant of `node` with this role name and accessible name, or None."""
    stack = [node]
    while stack:
        current = stack.pop()
        for child in children(current):
            if child.getRoleName() == role and child.name == name:
                return child
            stack.append(child)
    return None


def window(app, name):
    """A top-level window of the program by its title (Qt shows it as a frame or a filler)."""
    return find(app, "frame", name) or find(app, "filler", name)


def press(node, preferred=("Press", "Toggle", "SetFocus")):
    """Carries out the control's first action among `preferred`, else its first action."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in preferred:
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    action.doAction(0)


class Program:
    """The program started in a folder with its accessibility on, and its entry on the bus."""

    def __init__(self, command, folder, name="vornel", env=None):
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        environment.update(env or {})
        # A relative program path is the caller's, not the folder's.
        if os.sep in command[0]:
            command = [os.path.abspath(command[0])] + list(command[1:])
        self.process = subprocess.Popen(command, cwd=folder, env=environment)
        self.name = name

    def application(self, timeout=60.0):
        def appeared():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in children(desktop):
                if app.name == self.name and app.childCount > 0:
                    return app
            return None

        return wait_for(appeared, timeout)

    def ended(self, timeout=30.0):
        """The exit status once the program has ended, None if it still runs after `timeout`."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
