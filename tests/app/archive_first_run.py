#!/usr/bin/env python3
"""A first run of the headless runner on assets read another way than from the source tree:

  archive     the assets packed as a phone's archive (scripts/pack_assets.py) and the source
              tree's assets/ folder hidden from the game (an empty folder mounted over it in a
              namespace of its own, where the system allows one): splash, the guided level 0 won
              by touch, next, level 1 won, all read from assets.zip.
  window      the same archive and hidden folder for the real window game under its own Xvfb,
              played with the mouse (tests/e2e/real_client.py); exits 77 (skipped) without
              Xvfb or xdotool.
  no-splash   a copy of the assets without skeletons/splash.json: the splash still hands over
              and the first run reaches level 0, with exactly one warning, naming the file.

usage: archive_first_run.py PLUGBOARD_BINARY ASSETS_DIR archive|window|no-splash
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from runner_client import RunnerClient  # noqa: E402
import pack_assets  # noqa: E402
import real_client  # noqa: E402


def fail(why):
    print(f"archive first run: {why}", flush=True)
    sys.exit(1)


real_client.fail = fail


def hidden(folder):
    """The words that run a command with `folder` replaced by an empty one, or None when this
    system gives no mount namespace."""
    for words in (["unshare", "-m"], ["unshare", "-rm"]):
        if shutil.which("unshare") is None:
            return None
        hide = words + ["--propagation", "private", "sh", "-c",
                        'mount -t tmpfs none "$0" && exec "$@"', folder]
        probe = subprocess.run(hide + ["sh", "-c", 'test -z "$(ls -A "$0")"', folder],
                               capture_output=True)
        if probe.returncode == 0:
            return hide
    return None


def play_from_archive(binary, assets, work, window=False):
    archive = os.path.join(work, "assets.zip")
    pack_assets.pack(assets, archive)
    hide = hidden(os.path.realpath(assets))
    if hide is None:
        print("archive first run: no mount namespace here; the folder stays, only the archive "
              "is named", flush=True)
        game = binary
    else:
        # The runner client starts one program: a wrapper that starts the game with the
        # folder hidden.
        game = os.path.join(work, "plugboard-without-assets")
        with open(game, "w") as f:
            f.write("#!/bin/sh\nexec " + " ".join(f"'{w}'" for w in hide) + f" '{binary}' \"$@\"\n")
        os.chmod(game, 0o755)
    if window:
        # Planned in the runner, then played in the window: both from the archive.
        sys.argv = [real_client.__file__, game, archive]
        real_client.main()
        return
    # Splash, level 0 won, next, level 1 won, each checked as it is played.
    real_client.plan(game, archive)
    print("archive first run: splash, level 0 and level 1 won from the archive"
          + ("" if hide is None else " with assets/ hidden"), flush=True)


def play_without_splash(binary, assets, work):
    copy = os.path.join(work, "assets")
    shutil.copytree(assets, copy)
    splash = os.path.join(copy, "skeletons", "splash.json")
    os.remove(splash)
    log = os.path.join(work, "stderr.txt")
    with tempfile.TemporaryDirectory() as data, open(log, "w") as err:
        runner = RunnerClient(binary, copy, *real_client.WINDOW, fail,
                              extra=("--data-dir", data), stderr=err, timeout=30)
        runner.send("wait 3000")
        d = runner.dump()
        runner.close()
    if d["screens"]["top"] != "GameView" or d["now_Level_Index"] != 0 or not d["pieces"]:
        fail(f"without the splash's skeleton the first run is on {d['screens']['top']}, "
             f"level {d['now_Level_Index']}, {len(d['pieces'])} pieces")
    with open(log) as f:
        warnings = [line for line in f if line.startswith("[warning]")]
    naming = [w for w in warnings if splash in w]
    if len(naming) != 1 or len(warnings) != 1:
        fail(f"expected one warning naming {splash}, got: {warnings}")
    print(f"archive first run: without the splash's skeleton, level 0 with one warning: "
          f"{naming[0].strip()}", flush=True)


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("archive", "window", "no-splash"):
        sys.exit(__doc__)
    binary, assets, mode = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="plugboard-archive-run-") as work:
        if mode in ("archive", "window"):
            play_from_archive(binary, assets, work, window=mode == "window")
        else:
            play_without_splash(binary, assets, work)


if __name__ == "__main__":
    main()
