"""A private copy of the game for the harness: the program with its assets beside it, as the program
looks for them, whose simulated advertising network always fills and never fails (its failures are
error lines by design, and would hide the game's own)."""
import os
import re
import shutil

QUIET_ADS = {"fill_rate": "1", "failure_rate": "0", "not_ready_rate": "0", "open_failure_rate": "0",
             "report_failure_rate": "0"}


def assets_of(game):
    d = os.path.dirname(os.path.realpath(game))
    while d != os.path.dirname(d):
        if os.path.isdir(os.path.join(d, "assets", "sprites")):
            return os.path.join(d, "assets")
        d = os.path.dirname(d)
    raise SystemExit(f"no assets beside {game}")


def make(game, folder):
    """Returns the copy's program path under folder."""
    assets = assets_of(game)
    os.makedirs(os.path.join(folder, "bin"))
    program = os.path.join(folder, "bin", os.path.basename(game))
    try:
        os.link(os.path.realpath(game), program)  # the program finds its assets from its own path
    except OSError:
        shutil.copy2(os.path.realpath(game), program)
    mine = os.path.join(folder, "assets")
    os.makedirs(os.path.join(mine, "settings"))
    for name in os.listdir(assets):
        if name != "settings":
            os.symlink(os.path.join(assets, name), os.path.join(mine, name))
    for name in os.listdir(os.path.join(assets, "settings")):
        with open(os.path.join(assets, "settings", name)) as f:
            text = f.read()
        if name == "services.ini":
            for key, value in QUIET_ADS.items():
                text = re.sub(rf"(?m)^{key}\s*=.*$", f"{key} = {value}", text)
        with open(os.path.join(mine, "settings", name), "w") as f:
            f.write(text)
    return program
