#!/usr/bin/env python3
"""Cuts the power under the save code, again and again, on a loop-mounted ext4.

    power_cut.py --writer build/release/tools/reliability/vr_save_writer [--cuts 100] [--seed 1]
                 [--in-place | --background] [--expect-loss]

Each cut mounts the image, starts `vr_save_writer write` on it (saves with rising coins, each number
printed once its save returned: a confirmed value), at a random moment stops it and shuts the file
system down under it with the shutdown ioctl without flushing its journal (what the device holds at
that moment is all that survives, as after a power cut; nothing printed after it counts), kills it,
then unmounts, mounts again (the journal is replayed) and reads the file with the game's reader. It fails when the file cannot be read or holds fewer coins than were
confirmed. --in-place writes the control instead (the file rewritten in place, no sync, no rename);
with --expect-loss the run passes only if the check catches it. --background hands the saves to the save
file's writer thread, three at a time, confirming the last once the writer says it landed. Needs root (loop devices, mount and
the ioctl); without it the loop is skipped with a message and status 77.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

from cut_fs import Mount, cut_while_running, verdict, run

SKIP = 77


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--writer", required=True)
    ap.add_argument("--cuts", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-delay", type=float, default=0.3, help="latest cut, in seconds after the start")
    ap.add_argument("--in-place", action="store_true")
    ap.add_argument("--background", action="store_true")
    ap.add_argument("--expect-loss", action="store_true")
    args = ap.parse_args()
    if os.geteuid() != 0:
        print("power-cut loop skipped: it needs root for the loop device, mount and the shutdown ioctl")
        return SKIP

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="vr-power-cut-")
    fs = Mount(work)
    mnt = fs.path
    if not fs.format():
        print("power-cut loop skipped: mkfs.ext4 failed: " + fs.error)
        return SKIP

    problems = []
    saves = 0
    held = 0
    started = time.monotonic()
    try:
        if not fs.mount():
            print("power-cut loop skipped: cannot mount a loop device here")
            return SKIP
        fs.umount()
        for k in range(args.cuts):
            if not fs.mount():
                problems.append(f"cut {k}: mount failed: {fs.error}")
                break
            cmd = [args.writer, "write", mnt] + (["--in-place"] if args.in_place else []) + (
                ["--background"] if args.background else [])
            confirmed = [int(x) for x in cut_while_running(cmd, rng.uniform(0.01, args.max_delay), fs.cut)]
            saves += len(confirmed)
            fs.umount()
            if not fs.mount():
                problems.append(f"cut {k}: the file system does not mount after the cut")
                break
            got = run(args.writer, "read", mnt)
            last = max(confirmed, default=None)
            if got.returncode != 0:
                if last is not None or os.path.exists(os.path.join(mnt, "DataInfo.dat")):
                    problems.append(f"cut {k}: the save file cannot be read: {got.stderr.strip()}")
            else:
                held = int(got.stdout)
                if last is not None and held < last:
                    problems.append(f"cut {k}: the file holds {held} coins, {last} were confirmed")
            fs.umount()
            if problems and args.expect_loss:
                break
    finally:
        fs.umount()
        subprocess.run(["rm", "-rf", work])

    kind = "in-place control" if args.in_place else "durable save" + (" from the writer thread" if args.background else "")
    print(f"power-cut loop ({kind}): {k + 1} cuts in {time.monotonic() - started:.0f} s, {saves} confirmed "
          f"saves, {held} coins held at the end; {len(problems)} cuts lost a confirmed value or the file")
    return verdict(problems, args.expect_loss, "as expected: the check catches a save that is not durable", "the check did not catch the control")


if __name__ == "__main__":
    sys.exit(main())
