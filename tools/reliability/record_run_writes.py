#!/usr/bin/env python3
"""Counts what the game writes to its data folder during the first minute of a record run.

    DISPLAY=:NN SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \\
        record_run_writes.py --game build/release/app/vantor-run [--game OTHER] [--rounds 2]

Each round plays every --game in turn (interleaved), in its window at real time, with the bot and a
fresh data folder, so the first run is a record from its first point on (the bot survives well over
a minute). strace follows the game; from the log line "Autoplay: run 1 started." on, for 60 seconds,
it sums the bytes written to files in the data folder and counts their syncs (fsync, fdatasync), and
prints the moments of the syncs. Needs strace and a display; not part of ctest.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# A call as strace starts it (a call another thread interrupts ends in "<unfinished ...>" and has
# no result on this line): the time, the call, the descriptor's path, and a write's size.
CALL = re.compile(r"^\d+\s+(\d+):(\d+):([\d.]+)\s+(write|pwrite64|fsync|fdatasync)\((\d+)<([^>]*)>")
SIZE = re.compile(r'"(?:\.\.\.)?, (\d+)(?:, \d+)?\)')
START = "Autoplay: run 1 started."


def seconds(h, m, s):
    return int(h) * 3600 + int(m) * 60 + float(s)


def measure(game, work):
    folder = tempfile.mkdtemp(prefix="data-", dir=work)
    trace = os.path.join(work, "trace.txt")
    subprocess.run(["strace", "-f", "-tt", "-y", "-s", "60", "-e", "trace=write,pwrite64,fsync,fdatasync",
                    "-o", trace, game, "--autoplay", "--seconds", "75", "--data-dir", folder],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=300)
    start = None
    written = syncs = 0
    moments = []
    with open(trace, errors="replace") as f:
        lines = f.readlines()
    for line in lines:
        if START in line:
            m = re.match(r"^\d+\s+(\d+):(\d+):([\d.]+)", line)
            start = seconds(*m.groups())
            break
    if start is None:
        return None
    for line in lines:
        m = CALL.match(line)
        if not m:
            continue
        t = seconds(m.group(1), m.group(2), m.group(3)) - start
        if t < 0 or t > 60 or not m.group(6).startswith(folder):
            continue
        if m.group(4) in ("fsync", "fdatasync"):
            syncs += 1
            moments.append(round(t, 1))
        else:
            size = SIZE.findall(line)
            written += int(size[-1]) if size else 0
    shutil.rmtree(folder, ignore_errors=True)
    return written, syncs, moments


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", action="append", required=True)
    ap.add_argument("--rounds", type=int, default=2)
    args = ap.parse_args()
    if not shutil.which("strace") or not os.environ.get("DISPLAY"):
        print("needs strace and a display", file=sys.stderr)
        return 77
    work = tempfile.mkdtemp(prefix="vr-run-writes-")
    try:
        for r in range(args.rounds):
            for game in args.game:
                result = measure(game, work)
                if result is None:
                    print(f"round {r}: {game}: no run started", file=sys.stderr)
                    continue
                written, syncs, moments = result
                print(f"round {r}: {game}: {written / 1000:.1f} kB and {syncs} syncs in the first minute; "
                      f"syncs at {moments}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
