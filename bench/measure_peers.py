#!/usr/bin/env python3
# Measures the Release window game beside four Debian games under one Xvfb, in one interleaved
# run: start to the first painted frame (the moment its top-level window is mapped and holds more
# than one colour, seen from outside through Xlib), peak resident memory (VmHWM) ~5 s after start
# and CPU over a still screen (the scheduler's per-thread counter). The peers run at their own
# window size; our game at 1080 x 1920 and 540 x 960, with a fresh data folder that holds saved
# progress, so the splash leads to the still level select.
#
#   bench/measure_peers.py [--build build/release] [--rounds 3] [--idle-seconds 10]
#
# Installs the peers with apt-get when they are missing (needs root). Prints one markdown table.
import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_screens import (ROOT, cpu_seconds, progress_prefs, proc_status,  # noqa: E402
                             start_xvfb)

PEERS = [  # (package, name in the table, the binaries it may ship, arguments)
    ("sgt-puzzles", "sgt-puzzles' net (GTK)", ("sgt-net", "net"), []),
    ("gnurobbo", "gnurobbo (SDL)", ("gnurobbo",), []),
    ("enigma", "enigma (SDL)", ("enigma",), []),
    ("pushover", "pushover (SDL)", ("pushover",), []),
]
PAINT_TIMEOUT = 30.0


def run(cmd, timeout, **kw):
    return subprocess.run(cmd, timeout=timeout, capture_output=True, text=True, **kw)


def installed(package):
    try:
        out = run(["dpkg-query", "-W", "-f=${Status}", package], 20)
    except subprocess.TimeoutExpired:
        return False
    return out.returncode == 0 and out.stdout.endswith("installed")


def ensure_peers():
    missing = [p[0] for p in PEERS if not installed(p[0])]
    if not missing:
        return
    print(f"installing {' '.join(missing)}", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if run(["apt-get", "update"], 300, env=env).returncode != 0:
        sys.exit("apt-get update failed")
    out = run(["apt-get", "install", "-y", "--no-install-recommends", *missing], 900, env=env)
    if out.returncode != 0:
        sys.exit(f"apt-get install failed: {out.stderr[-2000:]}")


def peer_binary(package, names):
    out = run(["dpkg", "-L", package], 20)
    for path in out.stdout.splitlines():
        if os.path.basename(path) in names and os.access(path, os.X_OK) and os.path.isfile(path):
            return path
    sys.exit(f"no {' or '.join(names)} in the package {package}")


def game_binary(build):
    binary = os.path.join(build, "app", "plugboard")
    if not os.access(binary, os.X_OK):
        print(f"building the Release game in {build}", file=sys.stderr)
        for cmd in (["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                     "-DPLUGBOARD_TESTS=OFF", "-DPLUGBOARD_BENCH=OFF", "-DPLUGBOARD_WERROR=OFF"],
                    ["cmake", "--build", build, "-j", "6", "--target", "plugboard"]):
            if run(cmd, 1800).returncode != 0:
                sys.exit(f"failed: {' '.join(cmd)}")
    return binary


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):  # the leading fields only: enough to read the pixels
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Screen:
    """An Xlib connection of our own: a poll costs a round trip, not a process start, so the
    first paint is seen within a few milliseconds."""

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(XWindowAttributes)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window may go between the query and the grab: Xlib's default handler would exit.
        self.handler = ERROR_HANDLER(lambda d, e: 0)
        x.XSetErrorHandler(self.handler)
        self.x = x
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            sys.exit(f"cannot open the display {display}")
        self.root = x.XDefaultRootWindow(self.d)

    def top_level(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(kids), ctypes.byref(n)):
            return []
        ids = [kids[i] for i in range(n.value)]
        if kids:
            self.x.XFree(kids)
        return ids

    def viewable(self, window):
        """(width, height) of a mapped window, or None."""
        a = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.d, window, ctypes.byref(a)) or a.map_state != 2:
            return None
        return a.width, a.height

    def painted(self, window, w, h):
        """True if the window holds more than one colour on 33 rows spread over it: a grab of
        a few rows costs the same for a small window and a phone-sized one."""
        first, rows = None, 33
        for i in range(rows):
            image = self.x.XGetImage(self.d, window, 0, h * (2 * i + 1) // (2 * rows), w, 1,
                                     0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                return False
            img = image.contents
            step, width = img.bits_per_pixel // 8, img.width  # read before the image is freed
            data = ctypes.string_at(img.data, step * width)
            self.x.XFree(img.data)
            self.x.XFree(image)
            if first is None:
                first = data[:step]
            if first * width != data:
                return True
        return False

    def close(self):
        self.x.XCloseDisplay(self.d)


def first_paint(screen, proc, before, t0):
    """Milliseconds from start to the first poll that saw a new mapped window painted, and its
    size; None if none came within the timeout."""
    while time.monotonic() - t0 < PAINT_TIMEOUT:
        if proc.poll() is not None:
            return None
        for window in screen.top_level():
            if window in before:
                continue
            size = screen.viewable(window)
            if size and size[0] > 32 and size[1] > 32 and screen.painted(window, *size):
                return (time.monotonic() - t0) * 1000, size
        time.sleep(0.002)
    return None


def stop(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=5)
        except (subprocess.TimeoutExpired, ProcessLookupError):
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(timeout=5)


def measure(screen, cmd, env, idle_seconds, children):
    """One start: first paint, VmHWM ~5 s after start, CPU % of one core over the still screen."""
    time.sleep(0.7)  # Xvfb is slow to take a new client just after one has gone
    before = set(screen.top_level())
    t0 = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    children.append(proc)
    try:
        seen = first_paint(screen, proc, before, t0)
        if seen is None:
            return None
        time.sleep(max(0.0, 5.0 - (time.monotonic() - t0)))
        hwm = proc_status(proc.pid, "VmHWM")
        c0, s0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(idle_seconds)
        c1, s1 = cpu_seconds(proc.pid), time.monotonic()
        return seen[0], seen[1], hwm, (c1 - c0) / (s1 - s0) * 100
    except (FileNotFoundError, ProcessLookupError):  # it quit on its own
        return None
    finally:
        stop(proc)


def main():
    ap = argparse.ArgumentParser(description="the peer comparison under one Xvfb")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--idle-seconds", type=float, default=10)
    args = ap.parse_args()
    for tool in ("Xvfb", "apt-get", "dpkg"):
        if not shutil.which(tool):
            sys.exit(f"needs {tool}")
    ensure_peers()
    game = game_binary(args.build)
    homes = tempfile.mkdtemp(prefix="peers-")
    programs = []  # (name, command builder, env)
    base = dict(os.environ, SDL_AUDIODRIVER="dummy")
    base.pop("SDL_RENDER_DRIVER", None)
    for package, name, binaries, extra in PEERS:
        home = os.path.join(homes, package)
        os.makedirs(home)
        env = dict(base, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        path = peer_binary(package, binaries)
        programs.append((name, lambda p=path, e=extra: [p, *e], env))
    for window in ("1080x1920", "540x960"):
        def cmd(w=window):
            data = tempfile.mkdtemp(dir=homes)  # fresh each start, with saved progress
            progress_prefs(data)
            return [game, "--window", w, "--data-dir", data]
        programs.insert(0 if window == "1080x1920" else 1, (f"Plugboard {window}", cmd, base))

    # A SIGTERM (a timeout) still runs the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    xvfb, display = start_xvfb(1280, 2000, black_root=True)  # room for the 1080 x 1920 window
    screen = Screen(display)
    children = []
    results = {name: [] for name, _, _ in programs}
    try:
        for name, cmd, env in programs:  # warms the file cache and the peers' first-run files
            measure(screen, cmd(), dict(env, DISPLAY=display), 1.0, children)
        for r in range(args.rounds):
            for name, cmd, env in programs:
                got = measure(screen, cmd(), dict(env, DISPLAY=display), args.idle_seconds,
                              children)
                print(f"round {r + 1} {name}: {got}", file=sys.stderr)
                if got:
                    results[name].append(got)
    finally:
        for proc in children:
            stop(proc)
        screen.close()
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(homes, ignore_errors=True)

    print("| program | window | first paint ms | VmHWM MB | idle CPU % |")
    print("|---|---|---|---|---|")
    for name, _, _ in programs:
        got = results[name]
        if not got:
            print(f"| {name} | - | no paint within {PAINT_TIMEOUT:.0f} s | - | - |")
            continue
        w, h = got[0][1]
        paint = statistics.median(g[0] for g in got)
        hwm = statistics.median(g[2] for g in got)
        idle = statistics.median(g[3] for g in got)
        print(f"| {name} | {w} × {h} | {paint:.0f} ({min(g[0] for g in got):.0f}–"
              f"{max(g[0] for g in got):.0f}) | {hwm:.1f} | {idle:.2f} |")
    print(f"\nmedians of {args.rounds} interleaved rounds (first paint: min–max)")


if __name__ == "__main__":
    main()
