"""A loop-mounted ext4 image that the power can be cut under (root only), for the power-cut loops."""
import fcntl
import os
import signal
import struct
import subprocess
import threading
import time

FS_IOC_GOINGDOWN = 0x8004587D  # _IOR('X', 125, __u32)
GOING_NOLOGFLUSH = 2


def run(*cmd):
    return subprocess.run(cmd, capture_output=True, text=True)


def cut_while_running(cmd, delay, cut, after_first_line=False):
    """Starts `cmd`, collects the lines it prints, calls `cut(writer)` after `delay` seconds (counted
    from its first line when `after_first_line`: its start is not what is checked) and reaps it; the
    lines it printed before the cut are returned."""
    writer = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = []
    first = threading.Event()

    def read():
        for line in writer.stdout:
            lines.append(line)
            first.set()
        first.set()

    reader = threading.Thread(target=read)
    reader.start()
    if after_first_line:
        first.wait(timeout=30)
    time.sleep(delay)
    cut(writer)
    try:
        writer.wait(timeout=30)
    except subprocess.TimeoutExpired:
        writer.kill()
        writer.wait()
    reader.join()
    return lines


def verdict(problems, expect_loss=False, caught="", missed=""):
    """Prints the first problems and gives the exit status: with `expect_loss` the loop is a control
    that passes only when a loss was caught."""
    for p in problems[:10]:
        print("  " + p)
    if expect_loss:
        print("  " + (caught if problems else missed))
        return 0 if problems else 1
    return 1 if problems else 0


class Mount:
    """A 64 MiB ext4 image in `work`, mounted at `path` while `mounted`; `error` holds the last
    failed command's message."""

    def __init__(self, work):
        self.image = os.path.join(work, "ext4.img")
        self.path = os.path.join(work, "mnt")
        self.mounted = False
        self.error = ""
        os.mkdir(self.path)
        with open(self.image, "wb") as f:
            f.truncate(64 << 20)

    def _ok(self, r):
        self.error = r.stderr.strip()
        return r.returncode == 0

    def format(self):
        return self._ok(run("mkfs.ext4", "-q", "-F", self.image))

    def mount(self):
        self.mounted = self._ok(run("mount", "-t", "ext4", "-o", "loop", self.image, self.path))
        return self.mounted

    def umount(self):
        if self.mounted:
            run("umount", self.path)
        self.mounted = False

    def make(self):
        """Formats the image and checks that it mounts here."""
        if not (self.format() and self.mount()):
            return False
        self.umount()
        return True

    def cut(self, writer):
        """Cuts the power under `writer` (a running Popen): stops it, shuts the file system down without
        flushing its journal (what the device holds is all that survives) and kills it. The writer is
        stopped first because an fsync or fdatasync still running when the file system goes down can
        return success although its commit never reached the device; a real cut leaves no process to
        print that. The stop holds the writer's main thread, which prints, before the shutdown: what it
        printed was synced before the cut."""
        os.kill(writer.pid, signal.SIGSTOP)
        try:
            fd = os.open(self.path, os.O_RDONLY)
            try:
                fcntl.ioctl(fd, FS_IOC_GOINGDOWN, struct.pack("I", GOING_NOLOGFLUSH))
            finally:
                os.close(fd)
        finally:
            writer.kill()
