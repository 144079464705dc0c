#!/usr/bin/python3
"""A file system for the tests that mirrors a backing folder and can stop answering.

    /usr/bin/python3 stalling_fs.py BACKING MOUNTPOINT CONTROL

serves BACKING at MOUNTPOINT (FUSE, in the foreground) until it is killed. CONTROL is a
folder outside the mount through which a test steers it:

    CONTROL/ready   written once the mount is up
    CONTROL/stall   while it is there, every call waits in the server, as on an unplugged
                    disk whose driver waits for it; removing it lets the waiting calls go on.
                    The kernel lets no caller go, not even a killed one, while the server
                    holds its call
    CONTROL/delay   a number of seconds that every read and folder read takes, as on a
                    slow share
    CONTROL/calls   one line per call the file system answered: the call and its path

The mount's source in the mount table is "stallingfs", or STALLING_FS_SOURCE when that is
set (a device node's name, say, as a disk's FUSE driver shows its disk).

To stop answering the way a dead share or a sleeping NAS does, stop the server instead
(kill -STOP with the process id that CONTROL/ready holds): the calls then wait in the kernel,
unread, and a caller that is killed (a program that exits) is let go at once; kill -CONT
answers them.

Run it in a mount namespace of the test's own (unshare -m --propagation private), so that
the mount, stalled or not, goes with the test. Killing it ends every waiting call with an
error (ENOTCONN). fusepy is Debian's python3-fusepy, for the system's Python whatever python3
comes first on PATH.
"""

import errno
import os
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations


class Stalling(Operations):
    def __init__(self, backing, control):
        self.backing = os.path.realpath(backing)
        self.control = control
        self.log_lock = threading.Lock()

    def _wait(self, call, path, slow=False):
        while os.path.exists(os.path.join(self.control, "stall")):
            time.sleep(0.02)
        if slow:
            try:
                with open(os.path.join(self.control, "delay")) as delay:
                    time.sleep(float(delay.read().strip() or 0))
            except (OSError, ValueError):
                pass
        with self.log_lock:
            with open(os.path.join(self.control, "calls"), "a") as calls:
                calls.write(f"{call} {path}\n")

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def init(self, path):
        with open(os.path.join(self.control, "ready"), "w") as ready:
            ready.write(f"{os.getpid()}\n")

    def getattr(self, path, fh=None):
        self._wait("getattr", path)
        try:
            st = os.lstat(self._real(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        return {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime",
            "st_ctime")}

    def readdir(self, path, fh):
        self._wait("readdir", path, slow=True)
        try:
            return [".", ".."] + os.listdir(self._real(path))
        except OSError as error:
            raise FuseOSError(error.errno)

    def readlink(self, path):
        self._wait("readlink", path)
        return os.readlink(self._real(path))

    def statfs(self, path):
        self._wait("statfs", path)
        st = os.statvfs(self._real(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
            "f_flag", "f_frsize", "f_namemax")}

    def access(self, path, amode):
        self._wait("access", path)
        if not os.access(self._real(path), amode):
            raise FuseOSError(errno.EACCES)

    def open(self, path, flags):
        self._wait("open", path)
        try:
            return os.open(self._real(path), flags)
        except OSError as error:
            raise FuseOSError(error.errno)

    def create(self, path, mode, fi=None):
        self._wait("create", path)
        try:
            return os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
        except OSError as error:
            raise FuseOSError(error.errno)

    def read(self, path, size, offset, fh):
        self._wait("read", path, slow=True)
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        self._wait("write", path)
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        self._wait("truncate", path)
        os.truncate(self._real(path), length)

    def flush(self, path, fh):
        self._wait("flush", path)

    def fsync(self, path, datasync, fh):
        self._wait("fsync", path)
        os.fsync(fh)

    def release(self, path, fh):
        os.close(fh)

    def unlink(self, path):
        self._wait("unlink", path)
        try:
            os.unlink(self._real(path))
        except OSError as error:
            raise FuseOSError(error.errno)

    def rename(self, old, new):
        self._wait("rename", old)
        try:
            os.rename(self._real(old), self._real(new))
        except OSError as error:
            raise FuseOSError(error.errno)

    def mkdir(self, path, mode):
        self._wait("mkdir", path)
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        self._wait("rmdir", path)
        os.rmdir(self._real(path))

    def chmod(self, path, mode):
        self._wait("chmod", path)
        os.chmod(self._real(path), mode)

    def utimens(self, path, times=None):
        self._wait("utimens", path)
        os.utime(self._real(path), times)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    backing, mountpoint, control = sys.argv[1:]
    os.makedirs(control, exist_ok=True)
    # As root the program under test may run as another user (the tests drop rights where
    # permissions must bite).
    FUSE(Stalling(backing, control), mountpoint, foreground=True, nothreads=False,
         allow_other=os.geteuid() == 0,
         fsname=os.environ.get("STALLING_FS_SOURCE", "stallingfs"))


if __name__ == "__main__":
    main()
