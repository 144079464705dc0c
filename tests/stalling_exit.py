#!/usr/bin/python3
"""Drives the real program through a folder on the tests' stalling file system, finding its
controls over the accessibility bus and clicking them with the mouse: selects photos while the
storage answers, stops the storage's server as a dead share stops, selects one more photo and
clicks "Exit". Exits 0 when the program ended by
itself, with status 0, within a second of the press, and, with a trace, when the window's
thread made no call on the folder's files from the first selection on.
Usage: stalling_exit.py PROGRAM STALLING_FS WORK [exit|close|trace]
  WORK/backing/photos holds the photos a.jpg, b.jpg and c.jpg; the mount goes at
  WORK/mount-MODE.
  exit   clicks "Exit" (the default)
  close  closes the window instead, as a window manager's close button does
  trace  clicks "Exit" with the program run under strace, and checks its main thread's calls
"""

import ctypes
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
import atspi_driver as bus  # noqa: E402
import pyatspi  # noqa: E402

EXIT_BOUND = 1.0


def start_server(script, work, mode):
    control = os.path.join(work, "control-" + mode)
    mount = os.path.join(work, "mount-" + mode)
    os.makedirs(mount, exist_ok=True)
    server = subprocess.Popen(["/usr/bin/python3", script, os.path.join(work, "backing"), mount,
                               control])
    ready = os.path.join(control, "ready")
    end = time.monotonic() + 20
    while not os.path.exists(ready) or not open(ready).read().strip():
        if server.poll() is not None or time.monotonic() > end:
            return server, None, mount
        time.sleep(0.05)
    return server, int(open(ready).read().strip()), mount


def wait_until_quiet(control, quiet=0.5, bound=20.0):
    """Until the file system has answered no call for `quiet` seconds: a call its server has
    read and not answered when it is stopped would hold its caller for good, killed or not."""
    calls = os.path.join(control, "calls")
    end = time.monotonic() + bound
    last, since = None, time.monotonic()
    while time.monotonic() < end:
        size = os.path.getsize(calls) if os.path.exists(calls) else 0
        if size != last:
            last, since = size, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
        time.sleep(0.05)


def stop_server(pid, bound=10.0):
    """Stops the server and returns once every one of its threads has stopped: until then a
    thread the signal woke can still take a call meant to stay unread (a loaded machine runs
    it late), and a caller whose call it took can never be let go. False if they did not."""
    os.kill(pid, signal.SIGSTOP)
    end = time.monotonic() + bound
    while time.monotonic() < end:
        states = []
        try:
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                    states.append(stat.read().rsplit(")", 1)[1].split()[0])
        except OSError:
            states = []
        if states and all(state == "T" for state in states):
            return True
        time.sleep(0.01)
    return False


def connection_of(mount):
    """The kernel's control folder for the FUSE connection of `mount`, None where the fusectl
    file system is not mounted (stalling_exit.sh mounts it in its namespace). Found while the
    server answers: a look at the mount once it stops would wait for good."""
    dev = os.stat(mount).st_dev
    folder = "/sys/fs/fuse/connections/%d" % ((os.major(dev) << 20) | os.minor(dev))
    return folder if os.path.exists(os.path.join(folder, "waiting")) else None


def outstanding(connection):
    """The calls on the connection that its server has not answered, read or unread; 0 where
    the kernel's count cannot be read."""
    if connection is None:
        return 0
    with open(os.path.join(connection, "waiting")) as waiting:
        return int(waiting.read().strip() or 0)


def state_of(pid):
    """What the windows and the threads of process `pid` are doing, for a failure's message."""
    shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                            "."], capture_output=True, text=True).stdout.split()
    threads = []
    for task in sorted(os.listdir("/proc/%d/task" % pid)) if os.path.isdir(
            "/proc/%d" % pid) else []:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/task/%s/wchan" % (pid, task)) as wchan:
                threads.append("%s %s %s" % (task, state, wchan.read().strip()))
        except OSError:
            pass
    return "windows shown: %d; threads: %s" % (len(shown), ", ".join(threads))


def middle(node):
    """Where the screen shows the middle of `node`."""
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return x + width // 2, y + height // 2


def click(at):
    """A click of the mouse there. The X server queues it, so it is sent whether the window
    answers or not."""
    subprocess.run(["xdotool", "mousemove", str(at[0]), str(at[1]), "click", "1"], check=True)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(title):
    """Asks the window titled `title` to close, as a window manager's close button does: the
    X server queues the request, whether the window answers or not."""
    found = subprocess.run(["xdotool", "search", "--name", "^%s$" % title],
                           capture_output=True, text=True, check=True).stdout.split()
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(found[0])
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(found[0]), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def entry(files, name):
    """The middle of the file list's entry `name`, None when there is none."""
    for child in bus.children(files):
        if child.name == name:
            return middle(child)
    return None


def calls_on(trace, folder, since):
    """The calls from `since` (seconds since the epoch) that name a path in `folder` or a
    descriptor open on one, by thread: the main thread's, and the count of the others'. The
    first line of the trace is the program's start, by its main thread."""
    line_format = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")
    main = None
    on_main = []
    elsewhere = 0
    with open(trace, errors="replace") as lines:
        for line in lines:
            match = line_format.match(line)
            if not match:
                continue
            thread = int(match.group(1))
            if main is None:
                main = thread
            if float(match.group(2)) < since or folder not in match.group(3):
                continue
            if thread == main:
                on_main.append(match.group(3))
            else:
                elsewhere += 1
    return on_main, elsewhere


def run(program, script, work, mode):
    trace = mode == "trace"
    server, server_pid, mount = start_server(script, work, mode)
    if server_pid is None:
        return "the stalling file system did not come up"
    folder = os.path.join(mount, "photos")
    connection = connection_of(mount)
    trace_file = os.path.join(work, "trace.txt")
    # Started outside the mount, so that what the trace shows of its current folder names no
    # photo's folder.
    command = [program, folder]
    if trace:
        command = ["strace", "-f", "-ttt", "-y", "-e", "trace=%file,%desc", "-o", trace_file
                   ] + command
    app_program = bus.Program(command, work)
    stopped = False
    try:
        app = app_program.application()
        if app is None:
            return "the program did not appear on the accessibility bus"
        main_window = bus.wait_for(lambda: bus.window(app, "ImageViewer Vornel"))
        if main_window is None:
            return "no window named 'ImageViewer Vornel' appeared"
        files = bus.wait_for(lambda: bus.find(main_window, "list", "ファイル"))
        if files is None or bus.wait_for(lambda: len(bus.children(files)) >= 3) is None:
            return "the file list did not show the photos"
        exit_button = bus.find(main_window, "push button", "Exit")
        if exit_button is None:
            return "the main window has no button named 'Exit'"
        # Found while the window answers: once its thread is held, the bus gets no answer.
        places = {name: entry(files, name) for name in ("a.jpg", "b.jpg", "c.jpg")}
        if None in places.values():
            return "the file list does not show a.jpg, b.jpg and c.jpg"
        exit_at = middle(exit_button)
        since = time.time()
        for name in ("a.jpg", "b.jpg"):
            click(places[name])
            time.sleep(0.5)
        # A dead share: the calls wait unread in the kernel.
        wait_until_quiet(os.path.join(work, "control-" + mode))
        stopped = True
        for attempt in range(5):
            if not stop_server(server_pid):
                return "the stalling file system's server did not stop within 10 s"
            if not outstanding(connection):
                break
            # A call it took before it stopped would hold its caller past any end.
            os.kill(server_pid, signal.SIGCONT)
            wait_until_quiet(os.path.join(work, "control-" + mode))
        else:
            return "the stalling file system never stopped with no call outstanding"
        click(places["c.jpg"])
        # Well within the bound, so that the end comes while the read waits, before the
        # message a read that never answers ends in.
        time.sleep(0.1)
        if mode == "close":
            close_window("ImageViewer Vornel")
        else:
            click(exit_at)
        pressed = time.monotonic()
        ending = "the close of the window" if mode == "close" else "the click on Exit"
        status = app_program.ended(timeout=10)
        took = time.monotonic() - pressed
        faults = []
        if status is None:
            faults.append("still running 10 s after %s during a stalled read (%s)" %
                          (ending, state_of(app_program.process.pid)))
            os.kill(server_pid, signal.SIGCONT)
            stopped = False
            app_program.stop()
        elif took > EXIT_BOUND:
            faults.append("ended %.2f s after %s during a stalled read" % (took, ending))
        elif status != 0:
            faults.append("ended with status %d" % status)
        if trace:
            on_main, elsewhere = calls_on(trace_file, mount, since)
            if on_main:
                faults.append("the window's thread called on the photos' storage:\n  " +
                              "\n  ".join(on_main[:20]))
            elif elsewhere == 0:
                # The photos were read, so the trace would show such calls.
                faults.append("the trace shows no call on the photos at all")
            else:
                print("calls on the photos from the first selection on: %d by workers, none by "
                      "the window's thread" % elsewhere)
        return "\n".join(faults) or "ended within a second of " + ending
    finally:
        # Answering first, so that a caller it holds can end.
        if stopped:
            os.kill(server_pid, signal.SIGCONT)
        app_program.stop()
        server.kill()
        server.wait()
        subprocess.run(["umount", "-l", mount], stderr=subprocess.DEVNULL)


outcome = run(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "exit")
print(outcome)
sys.exit(0 if outcome.startswith("ended within a second of ") else 1)
