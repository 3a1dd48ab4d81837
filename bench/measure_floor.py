#!/usr/bin/env python3
# Measures the Release window game against its floor, a bare SDL window (bench/bare/), in one
# interleaved run under one Xvfb: start to the first painted frame (seen from outside through
# Xlib, as bench/measure_peers.py sees it), peak resident memory (VmHWM) and idle CPU, on three
# screens: level 0 of a first run (the teaching hand and the board characters moving), the still
# level select of a player with progress, and a won level (level 3 solved by its free hint, the
# stand-in ads answering at once so no card covers it). Each at 1080 x 1920 and 540 x 960, as
# ratios to the bare window of the same size. Music on; the machine's load is printed with each
# round and with the table.
#
#   bench/measure_floor.py [--build build/rel] [--rounds 5] [--idle-seconds 8]
#
# Needs Xvfb and libXtst (the won level's taps go through XTEST). Prints one markdown table.
import argparse
import ctypes
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_peers import Screen, XWindowAttributes, first_paint, stop  # noqa: E402
from measure_screens import ROOT, cpu_seconds, progress_prefs, proc_status, start_xvfb  # noqa: E402

SIZES = ("1080x1920", "540x960")
SCREENS = ("bare window", "level 0, first run", "level select", "won level")


def build(build_dir):
    game = os.path.join(build_dir, "app", "plugboard")
    bare = os.path.join(build_dir, "bench", "bare_window")
    if not (os.access(game, os.X_OK) and os.access(bare, os.X_OK)):
        print(f"building the Release game and the bare window in {build_dir}", file=sys.stderr)
        for cmd in (["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=Release", "-DPLUGBOARD_TESTS=OFF",
                     "-DPLUGBOARD_BENCH=ON", "-DPLUGBOARD_WERROR=OFF"],
                    ["cmake", "--build", build_dir, "-j", "4", "--target", "plugboard",
                     "bare_window"]):
            if subprocess.run(cmd, timeout=1800).returncode != 0:
                sys.exit(f"failed: {' '.join(cmd)}")
    return game, bare


class Taps:
    """Taps at root-window points through XTEST."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.t = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_int, ctypes.c_ulong]
        self.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            sys.exit("cannot open the display for the taps")

    def tap(self, x, y):
        self.t.XTestFakeMotionEvent(self.d, 0, int(x), int(y), 0)
        self.x.XFlush(self.d)
        time.sleep(0.05)
        self.t.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.x.XFlush(self.d)
        time.sleep(0.08)
        self.t.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x.XFlush(self.d)

    def close(self):
        self.x.XCloseDisplay(self.d)


def medians(runs):
    """First paint, peak memory and idle CPU, each the median over `runs`."""
    return [statistics.median(g[i] for g in runs) for i in range(3)]


def centre(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def won_level_taps(game, window):
    """Where the level select shows level 3's entry and where the game screen shows the hint
    button, from the headless runner at the window's size and with the same saved progress."""
    with tempfile.TemporaryDirectory() as data:
        progress_prefs(data)
        script = "wait 2500\ndump\nclick-level 3\nwait 1500\ndump\n"
        out = subprocess.run([game, "--headless", "--screen", window, "--data-dir", data,
                              "--ads", "instant"], input=script, capture_output=True,
                             text=True, timeout=120)
    dumps = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
    if len(dumps) != 2:
        sys.exit(f"the runner gave no dumps: {out.stderr[-2000:]}")
    entry = next(e["box"] for e in dumps[0]["screens"]["levelEntries"] if e["number"] == 3)
    hint = next(c["box"] for c in dumps[1]["screens"]["controls"] if c["name"] == "HintBtn")
    return centre(entry), centre(hint)


def window_at(screen, window):
    """The window's top-left corner on the root (no window manager: its own position)."""
    a = XWindowAttributes()
    if not screen.x.XGetWindowAttributes(screen.d, window, ctypes.byref(a)):
        return 0, 0
    return a.x, a.y


def measure(screen, taps, kind, game, bare, size, points, homes, idle_seconds, children):
    """One start: ms to the first paint, VmHWM MB at the end, CPU % of one core over the still
    (or, on level 0, decorated) seconds; None when it did not paint."""
    time.sleep(0.7)  # Xvfb is slow to take a new client just after one has gone
    data = tempfile.mkdtemp(dir=homes)
    if kind == "bare window":
        cmd = [bare, "--window", size]
    else:
        if kind != "level 0, first run":
            progress_prefs(data)
        cmd = [game, "--window", size, "--data-dir", data]
        if kind == "won level":
            cmd += ["--ads", "instant"]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", DISPLAY=screen.display)
    env.pop("SDL_RENDER_DRIVER", None)
    before = set(screen.top_level())
    t0 = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    children.append(proc)
    try:
        seen = first_paint(screen, proc, before, t0)
        if seen is None:
            return None
        if kind == "won level":
            window = next(w for w in screen.top_level() if w not in before)
            ox, oy = window_at(screen, window)
            (ex, ey), (hx, hy) = points[size]
            time.sleep(max(0.0, 4.0 - (time.monotonic() - t0)))  # the splash, the list settled
            taps.tap(ox + ex, oy + ey)
            time.sleep(2.0)  # the game screen; the level's opening sequence
            taps.tap(ox + hx, oy + hy)
            time.sleep(6.0)  # the hint places the pieces; the win's effects play out
        else:
            # Level 0 becomes playable ~2.3 s in (the splash, the opening sequence); the level
            # select is still well before 5 s.
            time.sleep(max(0.0, 5.0 - (time.monotonic() - t0)))
        c0, s0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(idle_seconds)
        c1, s1 = cpu_seconds(proc.pid), time.monotonic()
        hwm = proc_status(proc.pid, "VmHWM")
        return seen[0], hwm, (c1 - c0) / (s1 - s0) * 100
    except (FileNotFoundError, ProcessLookupError, StopIteration):  # it quit on its own
        return None
    finally:
        stop(proc)


def main():
    ap = argparse.ArgumentParser(description="the game beside a bare SDL window under one Xvfb")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "rel"))
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--idle-seconds", type=float, default=8)
    ap.add_argument("--sizes", nargs="+", default=list(SIZES))
    args = ap.parse_args()
    if not shutil.which("Xvfb"):
        sys.exit("needs Xvfb")
    game, bare = build(args.build)
    points = {size: won_level_taps(game, size) for size in args.sizes}
    homes = tempfile.mkdtemp(prefix="floor-")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    xvfb, display = start_xvfb(1280, 2000, black_root=True)  # room for the 1080 x 1920 window
    screen = Screen(display)
    screen.display = display
    taps = Taps(display)
    children = []
    results = {(s, k): [] for s in args.sizes for k in SCREENS}
    loads = []
    try:
        for size in args.sizes:  # warms the file cache
            for kind in ("bare window", "level select"):
                measure(screen, taps, kind, game, bare, size, points, homes, 0.5, children)
        for r in range(args.rounds):
            for size in args.sizes:
                for kind in SCREENS:
                    got = measure(screen, taps, kind, game, bare, size, points, homes,
                                  args.idle_seconds, children)
                    load = os.getloadavg()[0]
                    loads.append(load)
                    print(f"round {r + 1} {size} {kind}: {got} (load {load:.1f})",
                          file=sys.stderr)
                    if got:
                        results[(size, kind)].append(got)
    finally:
        for proc in children:
            stop(proc)
        taps.close()
        screen.close()
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(homes, ignore_errors=True)

    print("| window | screen | first paint ms (min–max) | × bare | peak resident MB | × bare "
          "| idle CPU % | − bare |")
    print("|---|---|---|---|---|---|---|---|")
    for size in args.sizes:
        floor = results[(size, "bare window")]
        if not floor:
            print(f"| {size} | bare window | no paint | | | | | |")
            continue
        fp, fm, fc = medians(floor)
        for kind in SCREENS:
            got = results[(size, kind)]
            if not got:
                print(f"| {size} | {kind} | no paint | | | | | |")
                continue
            p, m, c = medians(got)
            print(f"| {size} | {kind} | {p:.0f} ({min(g[0] for g in got):.0f}–"
                  f"{max(g[0] for g in got):.0f}) | {p / fp:.2f} | {m:.1f} | {m / fm:.2f} | "
                  f"{c:.2f} | {c - fc:+.2f} |")
    print(f"\nmedians of {args.rounds} interleaved rounds; load {min(loads):.1f} to "
          f"{max(loads):.1f} ({os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
