#!/usr/bin/env python3
"""Kills the game with SIGKILL, again and again, while its bot plays and banks coins.

    kill_loop.py --game build/release/app/vantor-run --reader build/release/tools/reliability/vr_save_writer
                 [--kills 1000] [--max-delay 1.0] [--seed 1]

Each round starts `vantor-run --headless --autoplay` on the same data folder, watches the save file
while it plays (every file seen at the save file's path was renamed into place: a confirmed value),
kills it at a random moment and reads the file with the game's own reader. It fails when a file
cannot be read, when the file holds fewer coins than a value confirmed before the kill, when a new
round starts from fewer coins than the last one left, or when the game logs an error line.
"""
import argparse
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache folder in the source tree
import game_tree  # noqa: E402

SAVE = "DataInfo.dat"
SIZE = 288
COINS_AT = 202


def coins_of(data):
    return struct.unpack_from("<i", data, COINS_AT)[0] if len(data) == SIZE else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True)
    ap.add_argument("--reader", required=True)
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--max-delay", type=float, default=1.0, help="latest kill, in seconds after the start")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="vr-kill-loop-")
    game_path = game_tree.make(args.game, os.path.join(work, "game"))
    folder = os.path.join(work, "data")
    os.mkdir(folder)
    path = os.path.join(folder, SAVE)
    unreadable = lost = errors = seen_total = 0
    left = 0  # coins the last round left in the file
    problems = []
    started = time.monotonic()
    for k in range(args.kills):
        log_path = os.path.join(work, "round.log")
        with open(log_path, "wb") as log:
            game = subprocess.Popen([game_path, "--headless", "--autoplay", "--data-dir", folder,
                                     "--seed", str(k + 1)], stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + rng.uniform(0.02, args.max_delay)
        confirmed = None  # the most coins seen in a file at the save file's path
        first = None
        last_id = None
        while time.monotonic() < deadline and game.poll() is None:
            try:
                st = os.stat(path)
                ident = (st.st_ino, st.st_mtime_ns, st.st_size)
                if ident != last_id:
                    last_id = ident
                    with open(path, "rb") as f:
                        c = coins_of(f.read())
                    if c is not None:
                        seen_total += 1
                        first = c if first is None else first
                        confirmed = c if confirmed is None else max(confirmed, c)
            except FileNotFoundError:
                pass
            time.sleep(0.0005)
        if game.poll() is not None:
            problems.append(f"round {k}: the game ended on its own with status {game.returncode}")
        game.send_signal(signal.SIGKILL)
        game.wait()

        with open(log_path, "rb") as f:
            for line in f.read().decode("utf-8", "replace").splitlines():
                if line.startswith("ERROR:"):
                    errors += 1
                    problems.append(f"round {k}: {line}")
        read = subprocess.run([args.reader, "read", folder], capture_output=True, text=True)
        if read.returncode != 0:
            if os.path.exists(path) or confirmed is not None:
                unreadable += 1
                problems.append(f"round {k}: the save file cannot be read: {read.stderr.strip()}")
            continue
        held = int(read.stdout)
        if confirmed is not None and held < confirmed:
            lost += 1
            problems.append(f"round {k}: the file holds {held} coins, {confirmed} were confirmed")
        if first is not None and first < left:
            lost += 1
            problems.append(f"round {k}: started from {first} coins, the last round left {left}")
        left = held

    if args.kills >= 10 and left == 0:
        problems.append("no coins were banked in any round")
    took = time.monotonic() - started
    print(f"kill loop: {args.kills} kills in {took:.0f} s, {seen_total} saved files seen, "
          f"{left} coins banked; {unreadable} unreadable files, {lost} confirmed values lost, "
          f"{errors} error lines")
    for p in problems[:20]:
        print("  " + p)
    if not problems:
        subprocess.run(["rm", "-rf", work])
    else:
        print(f"  the data folder and the last round's log are kept in {work}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
