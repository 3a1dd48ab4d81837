#!/usr/bin/env python3
"""Measures the web build's page load to the first drawn frame: N loads, each in a fresh
headless Chromium with an empty profile (nothing cached, no saved data), from a local server.
The page is opened `--settle` seconds after the browser started, as in a browser already
running: a browser's software GPU takes about a second to come up after its launch, and a page
opened sooner waits for it in its first WebGL context (--settle 0 measures that too). Prints
every load's steps and the median. A measurement, not a test: it fails only when a page does
not start.

usage: first_frame.py [--web-dir build/web] [--loads 5] [--settle 3] [--chromium chromium]
"""
import argparse
import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402


def one_load(chromium, url, settle):
    with bt.fresh_page(chromium, settle) as (_, page):
        ms = page.open(url)
        return ms, page.load_steps()


def main():
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", default=os.path.join(repo, "build", "web"))
    ap.add_argument("--loads", type=int, default=5)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    args = ap.parse_args()
    server = bt.serve(args.web_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    times = []
    try:
        for k in range(args.loads):
            ms, steps = one_load(args.chromium, url, args.settle)
            times.append(ms)
            print(f"load {k + 1}: first frame {ms:.0f} ms; {steps}")
    finally:
        server.shutdown()
    z = bt.sizes(args.web_dir)
    print(f"first frame: median {statistics.median(times):.0f} ms of {len(times)} fresh loads "
          f"{args.settle:g} s after the browser started "
          f"(min {min(times):.0f}, max {max(times):.0f}); .wasm + .js {z['code'] / 1e6:.2f} MB, "
          f"packed assets {z['data'] / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
