#!/usr/bin/env python3
"""Wins level 0 of an asset set by touches through the headless runner, reading every place it
needs from the runner's own dumps (so it holds when the levels change). Exit 0 on "GAMEWIN".

usage: smoke_win_level0.py PLUGBOARD_BINARY ASSETS_DIR
"""
import json
import subprocess
import sys


def main():
    binary, assets = sys.argv[1], sys.argv[2]
    game = subprocess.Popen([binary, "--headless", "--assets", assets, "--screen", "1080x1920"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(*lines):
        game.stdin.write("".join(line + "\n" for line in lines))
        game.stdin.flush()

    def dump():
        send("dump")
        line = game.stdout.readline()
        if not line:
            sys.exit("smoke: the runner stopped before its dump")
        return json.loads(line)

    def screen_of(d, x, y):
        # A level-space point in screen pixels from the top-left, as the README gives it.
        w, h = d["screen"]["width"], d["screen"]["height"]
        cx, cy = d["camera"]["position"][0], d["camera"]["position"][1]
        half = d["camera"]["halfHeight"]
        wx, wy = x + 3.5, y + 5
        sx = (wx - cx) / half * h / 2 + w / 2
        sy = h - ((wy - cy) / half * h / 2 + h / 2)
        return sx, sy

    send("start-level 0", "wait 2000")
    d = dump()
    pieces = d["pieces"]
    if not pieces:
        sys.exit("smoke: level 0 has no pieces")
    events = []
    for k, piece in enumerate(pieces):
        want = d["solution"]["answerDirection"][k] % 360
        for _ in range(4):  # a tap turns a tray piece a quarter turn
            now = dump()["pieces"][k]
            if round(now["angle"]) % 360 == want:
                break
            sx, sy = now["screen"]
            send(f"touch-down {sx} {sy}", "frames 1", f"touch-up {sx} {sy}", "frames 1",
                 "wait 400")
        now = dump()["pieces"][k]
        fx, fy = now["screen"]
        tx, ty = screen_of(d, *d["solution"]["answerPosition"][k])
        send(f"touch-down {fx} {fy}", "frames 1")
        for i in range(1, 5):
            t = i / 4
            send(f"touch-move {fx + (tx - fx) * t} {fy + (ty - fy) * t}", "frames 1")
        send(f"touch-up {tx} {ty}", "frames 1", "wait 400")
        events += dump()["events"]
    send("wait 3000")
    final = dump()
    events += final["events"]
    send("quit")
    game.stdin.close()
    status = game.wait(timeout=60)
    if status != 0:
        sys.exit(f"smoke: the runner exited {status}")
    if "GAMEWIN" not in events or 0 not in final["progress"]["unlocked"]:
        sys.exit(f"smoke: level 0 was not won: events {events}, progress {final['progress']}")
    print(f"smoke: level 0 won by touches ({len(pieces)} pieces)")


if __name__ == "__main__":
    main()
