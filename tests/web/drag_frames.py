#!/usr/bin/env python3
"""Measures what the web build's frames take while a piece is dragged: N loads, each in a fresh
headless Chromium (empty profile) at 1080 x 1920, the first piece of level 0 dragged by mouse to
its place along the browser test's path. Prints every load's median and longest frame work (the
game's own cost of a frame, as the page reports it) and time from one animation frame to the
next (which the browser's GPU process paces: on a software GPU it, not the game, sets the frame
rate), then the median of each over the loads; with --trace DIR, also Chromium's trace of each
drag (chrome://tracing, Perfetto) and the long frames' main-thread and GPU work read from it.
A measurement, not a test: it fails only when a page does not play.

Where to press comes from the headless runner, as in browser_test.py; the runner is done with
its planning before the page's drag starts, so it takes no time from the page's frames.

usage: drag_frames.py --runner build/test/app/plugboard [--web-dir build/web] [--loads 5]
                      [--settle 3] [--trace DIR] [--chromium chromium]
"""
import argparse
import json
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
from runner_client import RunnerClient, screen_of  # noqa: E402

TRACE_CATEGORIES = [
    "devtools.timeline", "disabled-by-default-devtools.timeline",
    "disabled-by-default-devtools.timeline.frame", "v8", "v8.execute", "blink.user_timing",
    "gpu", "disabled-by-default-gpu.service", "viz", "cc", "toplevel"]


def plan(runner):
    """The runner's taps that turn level 0's first piece to its place and the drag's path there,
    as the browser test plays them."""
    runner.send("start-level 0", "wait 2000")
    d = runner.dump()
    want = d["solution"]["answerDirection"][0] % 360
    taps = []
    for _ in range(4):
        now = runner.dump()["pieces"][0]
        if round(now["angle"]) % 360 == want:
            break
        sx, sy = now["screen"]
        taps.append((sx, sy))
        runner.send(f"touch-down {sx} {sy}", "frames 1", f"touch-up {sx} {sy}", "frames 1",
                    "wait 400")
    fx, fy = runner.dump()["pieces"][0]["screen"]
    tx, ty = screen_of(d, *d["solution"]["answerPosition"][0])
    return taps, [(fx + (tx - fx) * i / 4, fy + (ty - fy) * i / 4) for i in range(5)]


def collect_trace(cdp):
    """Ends the trace and returns its events."""
    cdp.call("Tracing.end")
    events, deadline = [], time.time() + 60
    while time.time() < deadline:
        for e in cdp.events:
            if e["method"] == "Tracing.dataCollected":
                events.extend(e["params"]["value"])
            elif e["method"] == "Tracing.tracingComplete":
                cdp.events.clear()
                return events
        cdp.events.clear()
        cdp.evaluate("1")  # lets the client read the events that came meanwhile
        time.sleep(0.05)
    raise RuntimeError("the trace did not complete")


def long_frames(events, threshold_ms):
    """Each animation-frame task on the page's main thread over THRESHOLD_MS: its length and the
    longest events inside it by name (garbage collection, compiles, WebGL calls), and what the GPU
    process's main thread did meanwhile."""
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    main = {k for k, n in names.items() if n == "CrRendererMain"}
    gpu = {k for k, n in names.items() if n in ("CrGpuMain", "VizCompositorThread")}
    spans = [e for e in events if e.get("ph") == "X" and "dur" in e]
    frames = [e for e in spans
              if (e["pid"], e["tid"]) in main and e["name"] == "FireAnimationFrame"]
    out = []
    for f in frames:
        ms = f["dur"] / 1000
        if ms < threshold_ms:
            continue
        t0, t1 = f["ts"], f["ts"] + f["dur"]
        inside, gpu_work = {}, {}
        for e in spans:
            if not (t0 <= e["ts"] < t1) or e is f:
                continue
            key = (e["pid"], e["tid"])
            if key in main:
                inside[e["name"]] = inside.get(e["name"], 0) + e["dur"] / 1000
            elif key in gpu:
                n = f"{names[key]}:{e['name']}"
                gpu_work[n] = gpu_work.get(n, 0) + e["dur"] / 1000
        top = lambda d: sorted(d.items(), key=lambda kv: -kv[1])[:8]  # noqa: E731
        out.append({"ms": round(ms, 1), "main": [(n, round(v, 1)) for n, v in top(inside)],
                    "gpu": [(n, round(v, 1)) for n, v in top(gpu_work)]})
    return out


def one_load(chromium, url, settle, taps, path, trace_file):
    with bt.fresh_page(chromium, settle) as (cdp, page):
        first_ms = page.open(url)
        page.wait_for("level 0 in play", lambda s: s["levelInPlay"] and s["top"] == "GameView")
        page.wait_game_seconds(2.5)  # the opening sequence
        for x, y in taps:
            page.drag(False, [(x, y)])
            page.wait_game_seconds(0.6)
        if trace_file:
            cdp.call("Tracing.start", traceConfig={
                "recordMode": "recordAsMuchAsPossible",
                "includedCategories": TRACE_CATEGORIES})
        # When each animation frame came: the page's frame rate, which the GPU process paces.
        cdp.evaluate("""(() => {
            window.plugboardFrameTimes = [];
            if (window.plugboardTimed) return true;
            window.plugboardTimed = true;
            const raf = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = cb => raf(t => {
              window.plugboardFrameTimes.push(t);
              cb(t);
            });
            return true;
          })()""")
        before = page.state()["frame"]
        page.drag(False, path)
        s = page.state()
        frames = s["tickMs"][-(s["frame"] - before):]
        times = cdp.evaluate("window.plugboardFrameTimes")
        gaps = [b - a for a, b in zip(times, times[1:])]
        report = None
        if trace_file:
            events = collect_trace(cdp)
            with open(trace_file, "w") as f:
                json.dump({"traceEvents": events}, f)
            report = long_frames(events, 25)
        return first_ms, frames, gaps, report


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", default=os.path.join(repo, "build", "web"))
    ap.add_argument("--runner", required=True, help="the native plugboard binary")
    ap.add_argument("--assets", default=os.path.join(repo, "assets"))
    ap.add_argument("--loads", type=int, default=5)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--trace", help="a folder for each load's trace (drag-N.json)")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    args = ap.parse_args()
    runner = RunnerClient(args.runner, args.assets, bt.WIDTH, bt.HEIGHT, bt.fail)
    taps, path = plan(runner)
    runner.close()
    if args.trace:
        os.makedirs(args.trace, exist_ok=True)
    server = bt.serve(args.web_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html?ads=instant"
    medians, longest, firsts, gap_medians, gap_longest = [], [], [], [], []
    try:
        for k in range(args.loads):
            trace = os.path.join(args.trace, f"drag-{k + 1}.json") if args.trace else None
            first_ms, frames, gaps, report = one_load(args.chromium, url, args.settle, taps, path,
                                                   trace)
            if not frames:
                bt.fail("the page drew no frame during the drag")
            medians.append(statistics.median(frames))
            longest.append(max(frames))
            firsts.append(first_ms)
            if gaps:
                gap_medians.append(statistics.median(gaps))
                gap_longest.append(max(gaps))
            print(f"load {k + 1}: first frame {first_ms:.0f} ms; drag: frame work median "
                  f"{medians[-1]:.2f} ms, longest {longest[-1]:.2f} ms of {len(frames)} frames "
                  f"({', '.join(f'{v:.1f}' for v in frames)}); from frame to frame median "
                  f"{statistics.median(gaps or [0]):.1f} ms, longest {max(gaps or [0]):.1f} ms "
                  f"(load {load_average()})")
            for r in report or []:
                print(f"  long frame {r['ms']} ms: main {r['main']}\n    gpu {r['gpu']}")
    finally:
        server.shutdown()
    print(f"drag frames over {args.loads} loads: median of medians "
          f"{statistics.median(medians):.2f} ms (goal 16.7), median of longest "
          f"{statistics.median(longest):.2f} ms (goal 33; each load's longest: "
          f"{', '.join(f'{v:.1f}' for v in longest)}); first frame median "
          f"{statistics.median(firsts):.0f} ms (load {load_average()})")
    if gap_medians:
        print(f"from frame to frame during the drags: median of medians "
              f"{statistics.median(gap_medians):.1f} ms, median of longest "
              f"{statistics.median(gap_longest):.1f} ms")


if __name__ == "__main__":
    main()
