#!/usr/bin/env python3
"""The real window game under its own Xvfb, played with the X server's mouse through xdotool:
a first run on a fresh data folder goes from the splash into the guided level 0, wins it, goes
on to level 1 with the next button and wins that too, then closes with Escape (the back action:
the level select, then the game closes and saves). The saved prefs.json must show both levels
won.

Every place comes from the headless runner of the same binary at the window's size, which
plays the same moves first (and must win with them), so the test holds when the levels or the
layout change.

usage: real_client.py PLUGBOARD_BINARY ASSETS_DIR
Exits 77 (skipped) when Xvfb or xdotool is missing.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from runner_client import RunnerClient, screen_of  # noqa: E402

SKIP = 77
WINDOW = (540, 960)
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELDATA = "LEVELDATAONE_com.Quarnvelle.MORVELTASKIN"


def fail(why):
    print(f"real client: {why}", flush=True)
    sys.exit(1)


def pick_binary(suite_binary):
    """The Release game when it is built and not older than the suite's game, else the suite's."""
    release = os.path.join(ROOT, "build", "rel", "app", "plugboard")
    # A cross-built suite's game (started through its emulator wrapper) is never swapped for
    # the host's.
    if os.path.basename(suite_binary) != "plugboard":
        return suite_binary
    if os.access(release, os.X_OK) and os.path.getmtime(release) >= os.path.getmtime(suite_binary):
        return release
    return suite_binary


def control(d, name):
    for c in d["screens"]["controls"]:
        if c["name"] == name:
            x, y, w, h = c["box"]
            return x + w / 2, y + h / 2
    fail(f"no control {name} shows; controls: {[c['name'] for c in d['screens']['controls']]}")


# A move is (kind, points, seconds to wait after it): "tap" at one point, "drag" along points.
def play_moves(runner, moves):
    for kind, points, wait in moves:
        x, y = points[0]
        runner.send(f"mouse-move {x} {y}", "frames 1", f"mouse-down {x} {y}", "frames 1")
        for x, y in points[1:]:
            runner.send(f"mouse-move {x} {y}", "frames 1")
        runner.send(f"mouse-up {x} {y}", "frames 1", f"wait {int(wait * 1000)}")


def plan_level(runner, d):
    """Moves that win the level in play: each piece turned by taps, then dragged to its place."""
    moves = []
    for k, _ in enumerate(d["pieces"]):
        want = round(d["solution"]["answerDirection"][k]) % 360
        for _ in range(4):
            now = runner.dump()["pieces"][k]
            if round(now["angle"]) % 360 == want:
                break
            tap = [("tap", [tuple(now["screen"])], 0.5)]
            play_moves(runner, tap)
            moves += tap
        now = runner.dump()["pieces"][k]
        fx, fy = now["screen"]
        tx, ty = screen_of(d, *d["solution"]["answerPosition"][k])
        drag = [("drag", [(fx + (tx - fx) * i / 8, fy + (ty - fy) * i / 8) for i in range(9)], 0.6)]
        play_moves(runner, drag)
        moves += drag
    return moves


def plan(binary, assets):
    """Every move of the run, played and checked in the runner on a fresh data folder."""
    with tempfile.TemporaryDirectory() as data:
        runner = RunnerClient(binary, assets, *WINDOW, fail, extra=("--data-dir", data),
                              stderr=subprocess.DEVNULL, timeout=30)
        runner.send("wait 3000")
        d = runner.dump()
        if d["now_Level_Index"] != 0 or not d["pieces"]:
            fail(f"a first run did not open on level 0: top {d['screens']['top']}, "
                 f"level {d['now_Level_Index']}")
        moves = [("wait", [], 4.0)] + plan_level(runner, d)
        runner.send("wait 3000")
        won = runner.dump()
        if 0 not in won["progress"]["unlocked"]:
            fail(f"the runner did not win level 0: {won['progress']}")
        nxt = [("tap", [control(won, "nextBtn")], 3.0)]
        play_moves(runner, nxt)
        moves += nxt
        d = runner.dump()
        if d["now_Level_Index"] != 1:
            fail(f"next did not lead to level 1 in the runner (level {d['now_Level_Index']})")
        moves += plan_level(runner, d)
        runner.send("wait 3000")
        final = runner.dump()
        runner.close()
        if 1 not in final["progress"]["unlocked"]:
            fail(f"the runner did not win level 1: {final['progress']}")
        moves.append(("wait", [], 3.0))
        return moves


def xdo(display, *args):
    """One xdotool call, never allowed to hang."""
    try:
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                              capture_output=True, text=True, timeout=5)
    except subprocess.TimeoutExpired:
        fail(f"xdotool {' '.join(args)} hung")


def find_window(display, game):
    for _ in range(100):  # ~10 s
        if game.poll() is not None:
            fail(f"the game exited {game.returncode} before its window showed: "
                 f"{game.stderr.read()}")
        out = xdo(display, "search", "--name", "Plugboard")
        ids = out.stdout.split()
        if out.returncode == 0 and ids:
            return ids[0]
        time.sleep(0.1)
    fail("no window named Plugboard showed")


def start_xvfb():
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        proc.wait()
        fail("Xvfb did not come up")
    return proc, ":" + number


def main():
    suite_binary, assets = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"real client: skipped, {tool} is not installed", flush=True)
            sys.exit(SKIP)
    binary = pick_binary(suite_binary)
    print(f"real client: playing {binary}", flush=True)
    moves = plan(binary, assets)

    xvfb, display = start_xvfb()
    data = tempfile.mkdtemp(prefix="plugboard-real-client-")
    game = None
    try:
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        game = subprocess.Popen([binary, "--window", f"{WINDOW[0]}x{WINDOW[1]}", "--assets", assets,
                                 "--data-dir", data, "--ads", "instant"],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        window = find_window(display, game)
        for kind, points, wait in moves:
            if points:
                x, y = points[0]
                xdo(display, "mousemove", "--window", window, str(round(x)), str(round(y)))
                time.sleep(0.05)
                xdo(display, "mousedown", "1")
                time.sleep(0.05)
                for x, y in points[1:]:
                    xdo(display, "mousemove", "--window", window, str(round(x)), str(round(y)))
                    time.sleep(0.03)
                xdo(display, "mouseup", "1")
            time.sleep(wait)
            if game.poll() is not None:
                fail(f"the game exited {game.returncode} while played: {game.stderr.read()}")

        # Escape twice: the game screen goes back to the level select, which closes the game.
        xdo(display, "windowfocus", window)
        closed_by = "Escape"
        for _ in range(2):
            xdo(display, "key", "Escape")
            time.sleep(0.5)
        try:
            status = game.wait(timeout=3)
        except subprocess.TimeoutExpired:
            # The keys went nowhere (no window manager gave the window focus): SIGTERM also
            # ends the game in order, saving first.
            closed_by = "SIGTERM"
            game.send_signal(signal.SIGTERM)
            try:
                status = game.wait(timeout=10)
            except subprocess.TimeoutExpired:
                fail("the game did not quit on Escape nor on SIGTERM")
        errors = game.stderr.read()
        if status != 0:
            fail(f"the game exited {status} after {closed_by}: {errors}")

        prefs = os.path.join(data, "prefs.json")
        if not os.path.exists(prefs):
            fail("no prefs.json in the data folder after the game closed")
        with open(prefs) as f:
            saved = json.load(f)
        levels = json.loads(saved["strings"][LEVELDATA])["levelDataList"]
        won = [e["levelIndex"] for e in levels if e["unlock"]]
        if won[:2] != [0, 1]:
            fail(f"the saved progress does not show levels 0 and 1 won: {won}")
        print(f"real client: levels 0 and 1 won with the mouse, closed by {closed_by}, "
              f"saved progress {won}", flush=True)
    finally:
        if game is not None and game.poll() is None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
