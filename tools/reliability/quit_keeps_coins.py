#!/usr/bin/env python3
"""A run ended mid-way by the program's end keeps its coins: the bot plays (it does not die) until
--seconds ends the program, twice on the same data folder; the save file must hold the coins of the
first run, then more. The program runs 9.3 s: the run starts near 4.9 s, so it ends before the five
seconds of running after which its coins are saved anyway, and only the save at the end keeps them.

    quit_keeps_coins.py --game build/release/app/vantor-run --reader build/release/tools/reliability/vr_save_writer
"""
import argparse
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache folder in the source tree
import game_tree  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True)
    ap.add_argument("--reader", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="vr-quit-")
    try:
        game = game_tree.make(args.game, work + "/game")
        held = []
        for seconds in ("9.3", "9.3"):
            subprocess.run([game, "--headless", "--autoplay", "--seconds", seconds, "--data-dir", work],
                           stdout=subprocess.DEVNULL, check=True)
            read = subprocess.run([args.reader, "read", work], capture_output=True, text=True)
            if read.returncode != 0:
                print("the save file cannot be read: " + read.stderr.strip())
                return 1
            held.append(int(read.stdout))
        print(f"coins in the save file after a run ended by --seconds: {held[0]}, after a second one: {held[1]}")
        return 0 if 0 < held[0] < held[1] else 1
    finally:
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    sys.exit(main())
