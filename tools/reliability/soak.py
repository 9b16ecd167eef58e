#!/usr/bin/env python3
"""Plays the game headless for thousands of runs, each ending in a game over and a reload of the
game-play scene, and watches the program's memory and log.

    soak.py --game build/release/app/vantor-run [--runs 3000] [--warm-up 100] [--limit-mib 2]

The script it plays taps Play, then for every run starts it, lets the runner meet the spikes, closes
the interstitial of every fourth game over and plays again. The resident memory is read after each
game over; it fails when the memory after the warm-up runs grows by more than the limit, when a run
is missing or when the game logs an error line.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache folder in the source tree
import game_tree  # noqa: E402


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def script(runs):
    lines = ["wait 3.3", "tap IntroSkip", "wait 0.1", "tap Play", "wait 1"]
    for i in range(1, runs + 1):
        lines += ["key space", "wait 15", f"log over {i}"]
        if i % 4 == 0:  # the interstitial of every fourth game over
            lines += ["wait 3", "tap AdClose", "wait 0.5"]
        lines += ["tap PlayAgain", "wait 1"]
    lines.append("quit")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True)
    ap.add_argument("--runs", type=int, default=3000)
    ap.add_argument("--warm-up", type=int, default=100, help="runs before the memory is taken as the base")
    ap.add_argument("--limit-mib", type=float, default=2.0)
    ap.add_argument("--no-memory-limit", action="store_true",
                    help="report the memory without a limit (sanitizer builds keep freed memory a while)")
    args = ap.parse_args()
    warm = min(args.warm_up, max(1, args.runs // 4))

    work = tempfile.mkdtemp(prefix="vr-soak-")
    game_path = game_tree.make(args.game, os.path.join(work, "game"))
    folder = os.path.join(work, "data")
    os.mkdir(folder)
    path = os.path.join(work, "soak.script")
    with open(path, "w") as f:
        f.write(script(args.runs))
    started = time.monotonic()
    game = subprocess.Popen([game_path, "--headless", "--data-dir", folder, "--script", path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    errors = []
    over = 0
    base = peak = None
    first = None
    for line in game.stdout:
        line = line.rstrip("\n")
        if line.startswith("ERROR:"):
            errors.append(line)
        elif line.startswith("over "):
            over = int(line[5:])
            try:
                kib = rss_kib(game.pid)
            except OSError:
                continue
            first = first if first is not None else kib
            if over == warm:
                base = peak = kib
            elif base is not None:
                peak = max(peak, kib)
    status = game.wait()
    took = time.monotonic() - started

    problems = []
    if status != 0:
        problems.append(f"the program ended with status {status}")
    if over != args.runs:
        problems.append(f"{over} of {args.runs} runs played")
    growth = (peak - base) / 1024 if base is not None else None
    if growth is None:
        problems.append("no memory figure after the warm-up")
    elif growth > args.limit_mib and not args.no_memory_limit:
        problems.append(f"memory grew by {growth:.2f} MiB after the warm-up (limit {args.limit_mib} MiB)")
    problems += errors[:10]
    if growth is not None:
        print(f"soak: {over} runs with scene reloads in {took:.0f} s; resident memory {first / 1024:.1f} MiB "
              f"after run 1, {base / 1024:.1f} MiB after run {warm}, at most {peak / 1024:.1f} MiB after it "
              f"(+{growth:.2f} MiB); {len(errors)} error lines")
    for p in problems:
        print("  " + p)
    subprocess.run(["rm", "-rf", work])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
