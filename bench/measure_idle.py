#!/usr/bin/env python3
# Measures CPU and wake-ups of the Release window game under Xvfb on level 0 of a first run,
# nobody touching (the teaching hand and the board characters the only motion), and on the still
# level select with the music off for comparison. Prints the machine's load beside each figure.
#
#   bench/measure_idle.py [--build build/rel] [--window 1080x1920] [--idle-seconds 10] [--runs 3]
#                         [--cpu N]
#
# --cpu pins the game and the X server to one core, away from other work on a shared machine.
#
# Needs Xvfb. Uses measure_screens.py's helpers.
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_screens as ms  # noqa: E402


def first_level_idle(binary, display, window, idle_seconds, renderer, music, settle, cpus):
    """A first run: the splash leads into level 0, which is left alone. CPU % of one core and
    wake-ups a second (main loop, all threads) over `idle_seconds`, once the level is playable."""
    time.sleep(0.7)
    with tempfile.TemporaryDirectory() as data:
        if not music:
            # A first run (no progress saved) with the music switched off in the settings.
            import json
            prefs = {"floats": {}, "strings": {"GAMESETTINGJSONONE" + ms.PREFIX: json.dumps(
                {"soundState": True, "bgmState": False}, separators=(",", ":"))}}
            with open(os.path.join(data, "prefs.json"), "w") as f:
                json.dump(prefs, f)
        proc = subprocess.Popen([*binary, "--window", window, "--data-dir", data],
                                env=ms.env_for(display, renderer), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True,
                                preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
        time.sleep(settle)  # the splash plays out; level 0's opening sequence ends
        c0, t0, w0 = ms.cpu_seconds(proc.pid), time.monotonic(), ms.wakeups(proc.pid)
        time.sleep(idle_seconds)
        c1, t1, w1 = ms.cpu_seconds(proc.pid), time.monotonic(), ms.wakeups(proc.pid)
        ms.quit_in_order(proc)
    s = t1 - t0
    return (c1 - c0) / s * 100, (w1[0] - w0[0]) / s, (w1[1] - w0[1]) / s


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default=os.path.join(ms.ROOT, "build", "rel"))
    ap.add_argument("--window", default="1080x1920")
    ap.add_argument("--idle-seconds", type=float, default=10)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--renderer", default="")
    ap.add_argument("--cpu", type=int, action="append", default=[],
                    help="a core for the game and Xvfb (repeatable); default: any")
    ap.add_argument("--settle", type=float, nargs="+", default=[5.0, 20.0],
                    help="seconds from the start to the measurement: 5, the teaching hand still "
                         "showing; 20, after its showings, the idles alone")
    args = ap.parse_args()
    binary = [os.path.join(args.build, "app", "plugboard")]
    if not os.access(binary[0], os.X_OK):
        sys.exit(f"no game at {binary[0]}")
    w, h = (int(v) for v in args.window.split("x"))
    xvfb, display = ms.start_xvfb(w + 200, h + 200)
    cpus = set(args.cpu)
    for task in os.listdir(f"/proc/{xvfb.pid}/task") if cpus else []:
        os.sched_setaffinity(int(task), cpus)
    try:
        for settle, music in [(s, m) for s in args.settle for m in (True, False)]:
            runs = []
            for _ in range(args.runs):
                load = os.getloadavg()[0]
                runs.append((*first_level_idle(binary, display, args.window, args.idle_seconds,
                                               args.renderer, music, settle, cpus), load))
            cpu = statistics.median(r[0] for r in runs)
            print(f"{args.window} level 0, first run, nobody touching, from {settle:g} s"
                  f"{'' if music else ', music off'}: CPU median {cpu:.3f} % of one core "
                  f"(runs {', '.join(f'{r[0]:.3f}' for r in runs)}), wake-ups/s "
                  f"{statistics.median(r[1] for r in runs):.1f} main loop, "
                  f"{statistics.median(r[2] for r in runs):.1f} all threads; load "
                  f"{', '.join(f'{r[3]:.1f}' for r in runs)} ({os.cpu_count()} cores"
                  f"{', pinned to ' + ','.join(map(str, sorted(cpus))) if cpus else ''})")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
