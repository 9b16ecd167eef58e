#!/usr/bin/env python3
"""Kills the wheel's prize payments (or cuts the power under them), again and again.

    wheel_cuts.py --writer build/release/tools/reliability/vr_save_writer [--cuts 100] [--seed 1]
                  [--power-cut] [--max-delay 0.4]

Each cut starts `vr_save_writer wheel` in a fresh folder: round r owes a spin, draws r coins and pays
them as the game does (the preference store's note and the save file's record each written by its
own writer thread, the entry dropped on a later frame once the file holds the record), printing
"start r", "owed r" once the drawn prize is on the device and "paid r" once its entry is gone. At a
random moment the writer is killed with SIGKILL, or with --power-cut it is stopped, the loop-mounted
ext4 under it is shut down without flushing its journal and it is killed (root only; skipped
otherwise). Then `wheel-check` starts
as the game's next start does and settles what is owed. Rounds pay 1, 2, 3 ... coins, so the purse
must be 1 + 2 + ... + k for the k rounds paid: k at least the last round owed (nothing lost) and at
most the last round started (nothing paid twice), with no drawn prize left owed.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from cut_fs import Mount, cut_while_running, run, verdict

SKIP = 77


def rounds_paid(purse):
    """k when purse is 1 + 2 + ... + k, else None."""
    k, total = 0, 0
    while total < purse:
        k += 1
        total += k
    return k if total == purse else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--writer", required=True)
    ap.add_argument("--cuts", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-delay", type=float, default=0.4, help="latest cut, in seconds after the start")
    ap.add_argument("--power-cut", action="store_true")
    args = ap.parse_args()
    if args.power_cut and os.geteuid() != 0:
        print("wheel power-cut loop skipped: it needs root for the loop device, mount and the shutdown ioctl")
        return SKIP

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="vr-wheel-cuts-")
    mount = None
    problems = []
    rounds = 0
    started = time.monotonic()
    k = -1
    try:
        if args.power_cut:
            mount = Mount(work)
            if not mount.make():
                print("wheel power-cut loop skipped: cannot make or mount a loop device here")
                return SKIP
        for k in range(args.cuts):
            if mount and not mount.mount():
                problems.append(f"cut {k}: mount failed")
                break
            folder = os.path.join(mount.path if mount else work, f"cut-{k}")
            os.mkdir(folder)
            lines = cut_while_running([args.writer, "wheel", folder], rng.uniform(0.01, args.max_delay),
                                      mount.cut if mount else lambda w: w.send_signal(signal.SIGKILL))
            if mount:
                mount.umount()
                if not mount.mount():
                    problems.append(f"cut {k}: the file system does not mount after the cut")
                    break

            last = {"start": 0, "owed": 0, "paid": 0}
            for line in lines:
                word, _, n = line.partition(" ")
                if word in last and n.strip().isdigit():
                    last[word] = int(n)
            rounds += last["paid"]
            got = run(args.writer, "wheel-check", folder)
            if got.returncode != 0:
                if last["start"] > 0:
                    problems.append(f"cut {k}: the next start cannot settle: {got.stderr.strip()[-200:]}")
            else:
                purse_text, _, left = got.stdout.strip().partition(" ")
                purse = int(purse_text)
                paid = rounds_paid(purse)
                if paid is None or paid < last["owed"] or paid > last["start"]:
                    problems.append(f"cut {k}: a purse of {purse} after rounds started {last['start']}, owed "
                                    f"{last['owed']}, paid {last['paid']}")
                if any(e != "?" for e in left.split()):
                    problems.append(f"cut {k}: still owed after the next start: {left}")
            if mount:
                mount.umount()
            else:
                shutil.rmtree(folder, ignore_errors=True)
    finally:
        if mount:
            mount.umount()
        subprocess.run(["rm", "-rf", work])

    kind = "power cuts" if args.power_cut else "kills"
    print(f"wheel prize loop ({kind}): {k + 1} cuts in {time.monotonic() - started:.0f} s, {rounds} prizes seen "
          f"paid; {len(problems)} cuts lost a prize or paid one twice")
    return verdict(problems)


if __name__ == "__main__":
    sys.exit(main())
