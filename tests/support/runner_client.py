"""The headless runner as a child process fed one script line at a time, for the scripts that
plan their moves with it before playing a real window or page (tests/e2e/real_client.py,
tests/web/browser_test.py)."""
import json
import subprocess


class RunnerClient:
    """`plugboard --headless` on a width x height screen with instant ads; `fail` is called with
    a message (and must not return) when the runner stops or quits badly."""

    def __init__(self, binary, assets, width, height, fail, extra=(), stderr=None, timeout=60):
        self.fail, self.timeout = fail, timeout
        self.proc = subprocess.Popen(
            [binary, "--headless", "--assets", assets, "--screen", f"{width}x{height}",
             *extra, "--ads", "instant"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr, text=True)

    def send(self, *lines):
        self.proc.stdin.write("".join(line + "\n" for line in lines))
        self.proc.stdin.flush()

    def dump(self):
        self.send("dump")
        line = self.proc.stdout.readline()
        if not line:
            self.fail("the runner stopped before its dump")
        return json.loads(line)

    def close(self):
        self.send("quit")
        self.proc.stdin.close()
        if self.proc.wait(timeout=self.timeout) != 0:
            self.fail(f"the runner exited {self.proc.returncode}")


def screen_of(d, x, y):
    """A level-space point in screen pixels from the top-left (the rule the README gives for the
    runner's dump)."""
    w, h = d["screen"]["width"], d["screen"]["height"]
    cx, cy = d["camera"]["position"][0], d["camera"]["position"][1]
    half = d["camera"]["halfHeight"]
    wx, wy = x + 3.5, y + 5
    return (wx - cx) / half * h / 2 + w / 2, h - ((wy - cy) / half * h / 2 + h / 2)
