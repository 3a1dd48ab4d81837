#!/usr/bin/env python3
# Measures the Release window game's screens under Xvfb at one window size: start to the first
# painted splash frame with a fresh data folder (and with the image cache of an earlier run kept),
# a first run's start to the first level taking drags (the splash leads into level 0: from the
# start and after the splash's end) and its peak memory there, then, with saved progress so the splash leads to the level select, peak resident memory, CPU
# and wake-ups (voluntary context switches: the main loop's own, and every thread's) on the still
# level select, with the music on and switched off.
#
#   bench/measure_screens.py [--build build/rel] [--window 1080x1920] [--runs 10] [--idle-seconds 10]
#                            [--assets DIR]
#
# Needs Xvfb. Prints one line per figure; exits non-zero if the game fails to start or to quit in
# order.
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PREFIX = "_com.Quarnvelle.MORVELTASKIN"


def start_xvfb(width, height, black_root=False):
    """An Xvfb of its own with a width x height screen; its display name. A black root (-br)
    keeps the default weave from showing through a new window and passing for a painted frame."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), *(["-br"] if black_root else []),
                             "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        sys.exit("Xvfb did not start")
    return proc, ":" + number


def env_for(display, renderer):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_RENDER_DRIVER", None)
    if renderer:
        env["SDL_RENDER_DRIVER"] = renderer
    return env


def first_frame_ms(binary, display, window, data, renderer):
    time.sleep(0.7)  # Xvfb is slow to take a new client just after one has gone
    t0 = time.monotonic()
    out = subprocess.run([*binary, "--window", window, "--frames", "1", "--data-dir", data],
                         env=env_for(display, renderer), capture_output=True, text=True,
                         timeout=60)
    if out.returncode != 0:
        sys.exit(f"the game failed to start: {out.stderr}")
    line = next(l for l in out.stdout.splitlines() if l.startswith("first frame presented"))
    return (int(line.split()[-2]) / 1e6 - t0) * 1000


def start_times(binary, display, window, runs, renderer):
    fresh, kept = [], []
    with tempfile.TemporaryDirectory() as keep:
        first_frame_ms(binary, display, window, keep, renderer)  # warms the OS's file cache
        for _ in range(runs):
            with tempfile.TemporaryDirectory() as data:
                fresh.append(first_frame_ms(binary, display, window, data, renderer))
            kept.append(first_frame_ms(binary, display, window, keep, renderer))
    return fresh, kept


def monotonic_ms(line):
    return int(line.split()[-2]) / 1e3


def first_level(binary, display, window, renderer, settle_seconds=1.0):
    """A first run (fresh data folder: the splash leads into level 0). Returns the ms from the
    start to the first level taking drags and to the splash's end, and the peak resident MB once
    the level has been playable for `settle_seconds`."""
    time.sleep(0.7)
    with tempfile.TemporaryDirectory() as data:
        t0 = time.monotonic()
        # Frames enough never to end first: the game is stopped once the level is playable.
        proc = subprocess.Popen([*binary, "--window", window, "--frames", "1000000", "--data-dir",
                                 data], env=env_for(display, renderer), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        at = {}
        for line in proc.stdout:
            for key in ("first frame presented", "splash ended", "first level playable"):
                if line.startswith(key):
                    at[key] = monotonic_ms(line) - t0 * 1000
            if "first level playable" in at:
                break
        if "first level playable" not in at:
            proc.kill()
            sys.exit(f"the first level never became playable: {proc.stderr.read()}")
        time.sleep(settle_seconds)
        rss = proc_status(proc.pid, "VmHWM")
        quit_in_order(proc)
    return at["first level playable"], at.get("splash ended", float("nan")), rss


def progress_prefs(data, music=True):
    """Saved data of a player who won levels 1 and 2: the splash leads to the level select."""
    levels = {"nowPlayLevel": 2,
              "levelDataList": [{"levelIndex": i, "unlock": i < 2} for i in range(52)]}
    prefs = {"floats": {}, "strings": {
        "FIRSTGAMEONE" + PREFIX: "false",
        "LEVELDATAONE" + PREFIX: json.dumps(levels, separators=(",", ":")),
    }}
    if not music:
        prefs["strings"]["GAMESETTINGJSONONE" + PREFIX] = json.dumps(
            {"soundState": True, "bgmState": False}, separators=(",", ":"))
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump(prefs, f)


def quit_in_order(proc):
    """Ends the game as a system would (SIGTERM: it saves first) and checks it quit cleanly."""
    proc.send_signal(signal.SIGTERM)
    try:
        code = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit("the game did not quit on SIGTERM")
    if code != 0:
        sys.exit(f"the game quit with status {code}: {proc.stderr.read()}")


def proc_status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for l in f:
            if l.startswith(key + ":"):
                return int(l.split()[1]) / 1024
    return float("nan")


def wakeups(pid):
    """Voluntary context switches: of the main thread, and of every thread."""
    main, every = 0, 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                n = next(int(l.split()[1]) for l in f if l.startswith("voluntary_ctxt_switches"))
        except (OSError, StopIteration):
            continue
        every += n
        if int(tid) == pid:
            main = n
    return main, every


def cpu_seconds(pid):
    """CPU time of the live threads in nanoseconds' resolution (the scheduler's own count; the
    clock ticks of /proc/PID/stat count 10 ms steps, too coarse for a still screen)."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            continue
    return total / 1e9


def level_select(binary, display, window, idle_seconds, renderer, fresh_cache, music=True):
    with tempfile.TemporaryDirectory() as data:
        progress_prefs(data, music)
        if not fresh_cache:  # a run before this one leaves the decoded images behind
            first_frame_ms(binary, display, window, data, renderer)
            progress_prefs(data, music)
        time.sleep(0.7)
        proc = subprocess.Popen([*binary, "--window", window, "--data-dir", data],
                                env=env_for(display, renderer), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        time.sleep(5.0)  # the splash plays out; the level select's list settles
        c0, t0, w0 = cpu_seconds(proc.pid), time.monotonic(), wakeups(proc.pid)
        time.sleep(idle_seconds)
        c1, t1, w1 = cpu_seconds(proc.pid), time.monotonic(), wakeups(proc.pid)
        rss = proc_status(proc.pid, "VmHWM")
        now = proc_status(proc.pid, "VmRSS")
        quit_in_order(proc)
    seconds = t1 - t0
    return (rss, now, (c1 - c0) / seconds * 100, (w1[0] - w0[0]) / seconds,
            (w1[1] - w0[1]) / seconds)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "rel"))
    ap.add_argument("--window", default="1080x1920")
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--idle-seconds", type=float, default=10)
    ap.add_argument("--renderer", default="", help="SDL_RENDER_DRIVER (default: the game's pick)")
    ap.add_argument("--skip-start", action="store_true")
    ap.add_argument("--assets", default="", help="the assets to read (default: the game's own)")
    args = ap.parse_args()
    binary = os.path.join(args.build, "app", "plugboard")
    if not os.access(binary, os.X_OK):
        sys.exit(f"no game at {binary}: build it (cmake --build {args.build} --target plugboard)")
    w, h = (int(v) for v in args.window.split("x"))
    binary = [binary] + (["--assets", args.assets] if args.assets else [])
    xvfb, display = start_xvfb(w + 200, h + 200)
    try:
        if not args.skip_start:
            fresh, kept = start_times(binary, display, args.window, args.runs, args.renderer)
            for name, t in (("fresh data folder", fresh), ("image cache kept", kept)):
                print(f"{args.window} start to first frame ({name}): median "
                      f"{statistics.median(t):.1f} ms (min {min(t):.1f}, max {max(t):.1f})")
            playable = [first_level(binary, display, args.window, args.renderer)
                        for _ in range(max(1, args.runs // 2))]
            start = [p[0] for p in playable]
            after = [p[0] - p[1] for p in playable]
            splash = [p[1] for p in playable]
            print(f"{args.window} first level playable (first run): median "
                  f"{statistics.median(start):.1f} ms from start (min {min(start):.1f}, max "
                  f"{max(start):.1f}), {statistics.median(after):.1f} ms after the splash ended "
                  f"(at {statistics.median(splash):.1f} ms); peak resident on level 0 "
                  f"{statistics.median(p[2] for p in playable):.1f} MB")
        for fresh_cache, music in ((True, True), (False, True), (False, False)):
            rss, now, idle, main_wakes, all_wakes = level_select(
                binary, display, args.window, args.idle_seconds, args.renderer, fresh_cache,
                music)
            name = ("fresh data folder" if fresh_cache else "image cache kept") + (
                "" if music else ", music off")
            print(f"{args.window} level select ({name}): peak resident {rss:.1f} MB "
                  f"(now {now:.1f} MB), idle CPU {idle:.3f} % of one core, wake-ups/s "
                  f"{main_wakes:.1f} main loop, {all_wakes:.1f} all threads")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
