#!/usr/bin/env python3
"""Checks the power-cut rig itself: what a completed fdatasync put on the device survives a cut.

    append_cut.py [--cuts 20] [--seed 1] [--max-delay 0.3] [--no-sync --expect-loss]

Each cut mounts the loop-mounted ext4 image, starts a writer that appends 4 KiB blocks to a file, each
filled with its number and fdatasync'ed before the number is printed, cuts the power at a random
moment after the first block was printed and reads the file back from what the device held. It fails
when a printed block is missing or does not hold its number. With --no-sync the writer prints each
block once written, without a sync: with --expect-loss the run passes only if some cut lost such a
block (the rig drops what was not synced). Needs root; without it the loop is skipped with status 77.
"""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

from cut_fs import Mount, cut_while_running, verdict

SKIP = 77
BLOCK = 4096
# Blocks a writer appends before it waits for the cut: a full file system would commit the journal to
# find room, keeping what was not synced.
MOST_BLOCKS = 2048


def block_of(n):
    return struct.pack("<I", n) * (BLOCK // 4)


def append(path, sync):
    """The writer: blocks 1, 2, 3 ..., each number printed once its block is written (and synced), then
    waits to be cut."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    for n in range(1, MOST_BLOCKS + 1):
        if os.write(fd, block_of(n)) != BLOCK:
            return 3
        if sync:
            os.fdatasync(fd)
        sys.stdout.write(f"{n}\n")
        sys.stdout.flush()
    while True:
        time.sleep(1)


def kept_blocks(path):
    """How many blocks from the first hold their own numbers."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return 0
    n = 0
    while (n + 1) * BLOCK <= len(data) and data[n * BLOCK:(n + 1) * BLOCK] == block_of(n + 1):
        n += 1
    return n


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cuts", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-delay", type=float, default=0.3,
                    help="latest cut, in seconds after the first block was confirmed")
    ap.add_argument("--no-sync", action="store_true")
    ap.add_argument("--expect-loss", action="store_true")
    ap.add_argument("--append", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.append:
        return append(args.append, not args.no_sync)
    if os.geteuid() != 0:
        print("append-and-cut check skipped: it needs root for the loop device and mount")
        return SKIP

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="vr-append-cut-")
    fs = Mount(work)
    problems = []
    confirmed_total = 0
    lost_cuts = 0
    k = -1
    started = time.monotonic()
    try:
        if not fs.make():
            print("append-and-cut check skipped: cannot make or mount a loop device here: " + fs.error)
            return SKIP
        for k in range(args.cuts):
            if not fs.mount():
                problems.append(f"cut {k}: mount failed: {fs.error}")
                break
            target = os.path.join(fs.path, f"blocks-{k}")
            cmd = [sys.executable, os.path.abspath(__file__), "--append", target] + (
                ["--no-sync"] if args.no_sync else [])
            confirmed = [int(line) for line in cut_while_running(
                cmd, rng.uniform(0.0, args.max_delay), fs.cut, after_first_line=True)]
            fs.umount()
            if not fs.mount():
                problems.append(f"cut {k}: the file system does not mount after the cut: {fs.error}")
                break
            last = max(confirmed, default=0)
            confirmed_total += last
            kept = kept_blocks(target)
            if kept < last:
                lost_cuts += 1
                problems.append(f"cut {k}: {kept} blocks kept, {last} were confirmed")
            if os.path.exists(target):
                os.remove(target)  # made durable by the unmount
            fs.umount()
            if problems and args.expect_loss:
                break
    finally:
        fs.umount()
        subprocess.run(["rm", "-rf", work])

    kind = "unsynced control" if args.no_sync else "synced blocks"
    print(f"append-and-cut check ({kind}): {k + 1} cuts in {time.monotonic() - started:.0f} s, "
          f"{confirmed_total} blocks confirmed; {lost_cuts} cuts lost a confirmed block")
    return verdict(problems, args.expect_loss, "as expected: the rig drops what was not synced", "the rig kept every block that was not synced")


if __name__ == "__main__":
    sys.exit(main())
