#!/usr/bin/env python3
# Measures the Release window game under Xvfb: warm start to the first painted frame, peak
# resident memory while playing with the mouse, and CPU use on a static screen.
#
#   bench/measure_desktop.py [--build build/rel-sdl] [--runs 10] [--idle-seconds 10]
#
# Needs Xvfb, libX11 and libXtst (the mouse is driven through the XTEST extension). Prints one
# line per figure; exits non-zero if the game fails to start or to quit in order.
import argparse
import ctypes
import json
import shutil
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_screens import quit_in_order, start_xvfb  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINDOW = (540, 960)


class Mouse:
    """The X server's pointer, moved and clicked through XTEST."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit("cannot open the X display for the mouse")

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, 0, int(x), int(y), 0)
        self.x11.XFlush(self.dpy)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def env_for(display, software):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env["SDL_RENDER_DRIVER"] = "software" if software else "opengl"
    return env


def warm_start(binary, display, data, runs, software):
    times = []
    for i in range(runs + 1):  # the first run warms the caches and is not counted
        # Xvfb is slow to take a new client just after one has gone; a player is not that quick.
        time.sleep(0.7)
        t0 = time.monotonic()
        out = subprocess.run([binary, "--frames", "1", "--data-dir", data], env=env_for(display, software),
                             capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            sys.exit(f"the game failed to start: {out.stderr}")
        line = next(l for l in out.stdout.splitlines() if l.startswith("first frame presented"))
        first = int(line.split()[-2]) / 1e6
        if i > 0:
            times.append((first - t0) * 1000)
    return statistics.median(times), min(times), max(times)


def piece_points(binary, data_dir):
    """The tray pieces' centres on a window-sized screen, from the headless runner's dump of the
    level the game starts on (a copy of the saved data, so the game's own file is left alone)."""
    with tempfile.TemporaryDirectory() as copy:
        if os.path.exists(os.path.join(data_dir, "prefs.json")):
            shutil.copy(os.path.join(data_dir, "prefs.json"), copy)

        def run(script):
            out = subprocess.run([binary, "--headless", "--screen", f"{WINDOW[0]}x{WINDOW[1]}",
                                  "--data-dir", copy], input=script, capture_output=True,
                                 text=True, timeout=60)
            return json.loads(out.stdout.splitlines()[-1])

        level = run("dump\n")["now_Level_Index"]
        d = run(f"start-level {level}\nwait 1500\ndump\n")
    return [p["screen"] for p in d["pieces"]]


def window_origin(display):
    out = subprocess.run(["xwininfo", "-name", "Plugboard"], env=dict(os.environ, DISPLAY=display),
                         capture_output=True, text=True)
    x = y = None
    for l in out.stdout.splitlines():
        if "Absolute upper-left X" in l:
            x = int(l.split(":")[1])
        if "Absolute upper-left Y" in l:
            y = int(l.split(":")[1])
    if x is None:
        return (1280 - WINDOW[0]) // 2, (1024 - WINDOW[1]) // 2
    return x, y


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for l in f:
            if l.startswith("VmHWM:"):
                return int(l.split()[1]) / 1024
    return float("nan")


def play(binary, display, data, idle_seconds, software):
    # The same saved data as the dump below, so the same level is in play.
    proc = subprocess.Popen([binary, "--data-dir", data], env=env_for(display, software),
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    time.sleep(2.0)  # start-up and the opening sequence
    pieces = piece_points(binary, data)
    ox, oy = window_origin(display)
    mouse = Mouse(display)
    # Drag every piece in a loop over the board and let go somewhere (it fits or glides back).
    for rounds in range(3):
        for sx, sy in pieces:
            mouse.move(ox + sx, oy + sy)
            time.sleep(0.05)
            mouse.button(True)
            for k in range(60):
                mouse.move(ox + sx + (WINDOW[0] / 2 - sx) * k / 60, oy + sy - 300 * k / 60)
                time.sleep(0.008)
            mouse.button(False)
            time.sleep(0.4)
    mouse.close()
    rss = peak_rss_mb(proc.pid)
    time.sleep(3.0)  # every animation over: a static screen
    c0, t0 = cpu_seconds(proc.pid), time.monotonic()
    time.sleep(idle_seconds)
    c1, t1 = cpu_seconds(proc.pid), time.monotonic()
    idle = (c1 - c0) / (t1 - t0) * 100
    rss = max(rss, peak_rss_mb(proc.pid))
    quit_in_order(proc)
    if not os.path.exists(os.path.join(data, "prefs.json")):
        sys.exit("no saved data after SIGTERM")
    return rss, idle


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "rel-sdl"))
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--idle-seconds", type=float, default=20)
    args = ap.parse_args()
    binary = os.path.join(args.build, "app", "plugboard")
    if not os.access(binary, os.X_OK):
        sys.exit(f"no game at {binary}: build it (cmake --build {args.build} --target plugboard)")
    xvfb, display = start_xvfb(1280, 1024)
    try:
        with tempfile.TemporaryDirectory() as data:
            for software, name in ((True, "software renderer"), (False, "OpenGL renderer")):
                med, lo, hi = warm_start(binary, display, data, args.runs, software)
                print(f"warm start to first frame ({name}): median {med:.1f} ms (min {lo:.1f}, max {hi:.1f})")
            for software, name in ((True, "software renderer"), (False, "OpenGL renderer")):
                rss, idle = play(binary, display, data, args.idle_seconds, software)
                print(f"peak resident memory while playing ({name}): {rss:.1f} MB")
                print(f"CPU on a static screen ({name}): {idle:.2f} % of one core")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
