#!/usr/bin/env python3
"""Plays the web build in headless Chromium: a fresh player's page opens on level 0, which is won
with synthetic mouse and touch events (the first piece by mouse, the next by touch, and so on),
as is level 1 (guided too); then the ads answer: level 2 is won by its free hint, level 3 by a
hint paid with a rewarded video, and an interstitial goes out and comes back (the instant
stand-in, `?ads=instant`). Hiding the page saves; after a reload the progress is still there, read back
through the page. A reload issued in the very task of a win (level 4), and of a switch change,
keeps it; leaving the page for another in the task of a win (level 5) and coming back keeps the
win and the switches; with either storage's write failing the newer copy is the one read back.
Last, on a page with the default ads, an interstitial's card shows and its close button closes it.

Where to press comes from the headless runner: it plays the same actions at the same screen size
and its dumps give every piece's screen point and solution place, as scripts/smoke_win_level0.py
reads them. Prints the page load to the first drawn frame and the build's sizes.

usage: browser_test.py --web-dir build/web --runner build/test/app/plugboard [--assets assets]
                       [--chromium chromium] [--screenshot FILE (the level select at the end)]
"""
import argparse
import base64
import contextlib
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Cdp, CdpError  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from runner_client import RunnerClient, screen_of  # noqa: E402

WIDTH, HEIGHT = 1080, 1920


def fail(message):
    sys.exit(f"web test: FAILED: {message}")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        # A reload must fetch the build again, not a cached copy.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium(binary, profile):
    args = [binary, "--headless=new", "--no-sandbox", "--remote-debugging-port=0",
            f"--user-data-dir={profile}", f"--window-size={WIDTH},{HEIGHT}",
            "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
            "--no-default-browser-check", "--mute-audio", "about:blank"]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 30
    for line in proc.stderr:
        if "DevTools listening on" in line:
            port = int(line.split("ws://", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])
            threading.Thread(target=lambda: proc.stderr.read(), daemon=True).start()
            return proc, port
        if time.time() > deadline:
            break
    proc.kill()
    fail("chromium did not open its DevTools port")


def page_socket(port):
    for _ in range(50):
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as r:
            pages = [t for t in json.load(r) if t["type"] == "page"]
        if pages:
            return pages[0]["webSocketDebuggerUrl"]
        time.sleep(0.1)
    fail("chromium shows no page")


@contextlib.contextmanager
def fresh_page(chromium, settle):
    """A new browser on a profile of its own, its page at the phone's size, `settle` seconds after
    the browser started (the measuring scripts' fresh loads); gone afterwards."""
    profile = tempfile.mkdtemp(prefix="plugboard-chromium-")
    browser, port = start_chromium(chromium, profile)
    cdp = None
    try:
        cdp = Cdp(page_socket(port))
        cdp.call("Page.enable")
        cdp.call("Runtime.enable")
        cdp.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                 deviceScaleFactor=1, mobile=False)
        time.sleep(settle)
        yield cdp, Page(cdp)
    finally:
        if cdp:
            cdp.close()
        browser.kill()
        browser.wait()
        shutil.rmtree(profile, ignore_errors=True)


class Page:
    def __init__(self, cdp):
        self.cdp = cdp
        self.held = False  # the mouse's left button

    def state(self):
        return self.cdp.evaluate(
            "typeof Module !== 'undefined' && Module.plugboardState && Module.calledRun"
            " ? Module.plugboardState() : null")

    def screens(self):
        return self.cdp.evaluate("Module.plugboardScreens()")

    def press(self, name, timeout=10):
        """Clicks the centre of the control NAME once it shows (or level entry N, an int)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            sc = self.screens() or {}
            if isinstance(name, int):
                boxes = [e["box"] for e in sc.get("levelEntries") or [] if e["number"] == name]
            else:
                boxes = [c["box"] for c in sc.get("controls") or [] if c["name"] == name]
            if boxes:
                x, y, w, h = boxes[0]
                self.drag(False, [(x + w / 2, y + h / 2)])
                return
            time.sleep(0.1)
        fail(f"no control {name!r} on the page's screen: {self.screens()}")

    def wait_for(self, what, test, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.cdp.evaluate("typeof Module !== 'undefined' && !!Module.startFailed"):
                fail("the game in the page did not start (see the page's console)")
            s = self.state()
            if s is not None and test(s):
                return s
            time.sleep(0.1)
        fail(f"timed out waiting for {what}; the page's state: {self.state()}\n"
             f"the page's console:\n{self.console()}")

    def console(self):
        lines = []
        for e in self.cdp.events:
            if e["method"] == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", "")))
                                      for a in e["params"]["args"]))
            elif e["method"] == "Runtime.exceptionThrown":
                d = e["params"]["exceptionDetails"]
                lines.append("exception: " + d.get("exception", {}).get("description", d["text"]))
        return "\n".join(lines[-40:])

    def frame(self):
        return self.cdp.evaluate("Module.plugboardState().frame")

    def next_frame(self, seen):
        """Waits until the page drew a frame after SEEN (at least 50 ms)."""
        time.sleep(0.05)
        deadline = time.time() + 5
        while self.frame() <= seen and time.time() < deadline:
            time.sleep(0.01)

    def wait_game_seconds(self, seconds):
        """Waits until the game's clock moved on by SECONDS, however slow the page's frames."""
        until = self.state()["time"] + seconds
        self.wait_for(f"{seconds} s of the game's time", lambda s: s["time"] >= until, timeout=60)

    # One phase of the pointer a frame: the game, like the runner, sees each change on its own.
    def mouse(self, kind, x, y):
        held = kind == "mousePressed" or (kind == "mouseMoved" and self.held)
        self.held = held
        seen = self.frame()
        self.cdp.call("Input.dispatchMouseEvent", type=kind, x=x, y=y,
                      button="left" if kind != "mouseMoved" or held else "none",
                      buttons=1 if held else 0, clickCount=1)
        self.next_frame(seen)

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        seen = self.frame()
        self.cdp.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)
        self.next_frame(seen)

    def drag(self, by_touch, path):
        (fx, fy), rest = path[0], path[1:]
        if by_touch:
            self.touch("touchStart", fx, fy)
            for x, y in rest:
                self.touch("touchMove", x, y)
            self.touch("touchEnd", *path[-1])
        else:
            # A real mouse travels to where it presses; SDL takes a button's place from the
            # latest move, not from the press.
            self.mouse("mouseMoved", fx, fy)
            self.mouse("mousePressed", fx, fy)
            for x, y in rest:
                self.mouse("mouseMoved", x, y)
            self.mouse("mouseReleased", *path[-1])

    # WebGL calls that make the page wait for the GPU process to catch up with all it was sent
    # (in Chromium a round trip; behind a software GPU's frame, tens of milliseconds).
    WAITING_GL = ("checkFramebufferStatus", "readPixels", "finish", "getError", "getParameter",
                  "getShaderParameter", "getProgramParameter", "getUniformLocation",
                  "getAttribLocation", "getBufferSubData", "clientWaitSync")

    def count_gl_waits(self):
        """From now on counts the page's WebGL calls that wait for the GPU process."""
        self.cdp.evaluate("""(() => {
            window.plugboardGlWaits = {};
            for (const proto of [WebGLRenderingContext.prototype,
                                 WebGL2RenderingContext.prototype]) {
              for (const name of %s) {
                const f = proto[name];
                if (typeof f !== 'function' || f.plugboardCounted) continue;
                const counted = function (...args) {
                  window.plugboardGlWaits[name] = (window.plugboardGlWaits[name] || 0) + 1;
                  return f.apply(this, args);
                };
                counted.plugboardCounted = true;
                proto[name] = counted;
              }
            }
            return true;
          })()""" % json.dumps(self.WAITING_GL))

    def gl_waits(self):
        """The calls counted since count_gl_waits, by name."""
        return self.cdp.evaluate("window.plugboardGlWaits || {}")

    def open(self, url):
        """Loads the page; returns milliseconds from navigation start to the first drawn frame."""
        self.cdp.call("Page.navigate", url=url)
        self.wait_for("the first frame", lambda s: s["presented"] > 0)
        return self.cdp.evaluate("Module.firstFrameMs")

    def load_steps(self):
        """When the page's files arrived and the runtime (assets, saved data) was ready, in ms."""
        return self.cdp.evaluate("""(() => {
            const end = n => { const e = performance.getEntriesByName(new URL(n, location).href);
                               return e.length ? Math.round(e[0].responseEnd) : null; };
            return {js: end('index.js'), wasm: end('index.wasm'), data: end('index.data'),
                    runtime: Math.round(Module.runtimeReadyMs), build: Math.round(Module.buildMs),
                    firstFrameCost: Math.round(Module.firstFrameCostMs),
                    startSteps: Module.startSteps, firstFrameSteps: Module.firstFrameSteps,
                    frame: Math.round(Module.firstFrameMs)};
          })()""")

    def hide(self):
        """The page goes hidden, as when the phone switches to another app."""
        self.cdp.evaluate(
            "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
            "Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange')); true")

    def stored_record(self):
        """The save as IndexedDB holds it ({gen, files}, one record), or None."""
        return self.cdp.evaluate("""new Promise((done, failed) => {
            const open = indexedDB.open('plugboard');
            open.onerror = () => failed(String(open.error));
            open.onsuccess = () => {
              const db = open.result;
              if (!db.objectStoreNames.contains('saves')) { db.close(); done(null); return; }
              const get = db.transaction('saves').objectStore('saves').get('plugboard-save');
              get.onerror = () => failed(String(get.error));
              get.onsuccess = () => { db.close(); done(get.result || null); };
            };
          })""", await_promise=True)

    def local_record(self):
        """The save as localStorage holds it, or None."""
        return self.cdp.evaluate("JSON.parse(localStorage.getItem('plugboard-save') || 'null')")

    def sync(self):
        """What the page's storage did (storage.js's Module.plugboardSync, without its database)."""
        return self.cdp.evaluate(
            "(({db, ...s}) => s)(Module.plugboardSync)")

    def gone_in_the_task_of(self, change, leave, act, what, timeout=40):
        """Leaves the page (LEAVE, JavaScript: `location.reload()`, say) in the very task of the
        animation frame in which the game's state first meets CHANGE (JavaScript over `s`, the
        state): no wait and no hide between the game's change and the page going. ACT then
        does what makes the change. Returns what localStorage held at that moment (its
        prefs.json); the caller checks the page that comes next."""
        self.cdp.evaluate("""(() => {
            sessionStorage.removeItem('plugboard-test-gone');
            window.plugboardArmed = true;
            const raf = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = cb => raf(t => {
              cb(t);
              const s = Module.plugboardState();
              if (!window.plugboardArmed || !s || !(%s)) return;
              window.plugboardArmed = false;
              const kept = JSON.parse(localStorage.getItem('plugboard-save') || 'null');
              try {  // (a case may have broken Storage's writes on purpose)
                sessionStorage.setItem('plugboard-test-gone', JSON.stringify(
                    {prefs: kept && kept.files['prefs.json'], gen: kept && kept.gen}));
              } catch (e) {}
              %s;
            });
            return true;
          })()""" % (change, leave))
        try:
            act()
        except CdpError:
            pass  # the page went while ACT was still reading it: the wait below tells
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.cdp.evaluate("typeof window.plugboardArmed === 'undefined'"):
                    break
            except CdpError:
                pass  # the page is being replaced
            time.sleep(0.1)
        else:
            fail(f"the page did not go at {what}: {self.state()}\n{self.console()}")

    def gone_record(self):
        """What localStorage held as the last page went (see gone_in_the_task_of), parsed."""
        at = json.loads(self.cdp.evaluate("sessionStorage.getItem('plugboard-test-gone')")
                        or "null")
        if not at or not at["prefs"]:
            fail(f"nothing was in localStorage as the page went: {at}")
        return json.loads(at["prefs"])["strings"]


# ---- The page's sound ----
def check_sound(cdp, timeout=10):
    """After the page's first press or key (browsers start its audio context suspended until
    then): the audio context runs, the browser's audio processing calls the game's mixer and
    some of the mixed buffers are heard, not silence. Needs the music on (a fresh player has it
    on). Returns what the page showed before and after; fails naming what was missing."""
    read = """(() => {
        const a = Module.SDL2 && Module.SDL2.audioContext;
        const s = JSON.parse(Module.UTF8ToString(Module._plugboard_audio()));
        return s && Object.assign(s, {context: a ? a.state : 'none'});
      })()"""
    first = cdp.evaluate(read)
    if first is None:
        fail("the page plays through no audio device")
    deadline = time.time() + timeout
    now = first
    while time.time() < deadline:
        now = cdp.evaluate(read)
        if now["context"] == "running" and now["heard"] > first["heard"]:
            return {"before": first, "after": now}
        time.sleep(0.1)
    fail(f"no sound from the page: the audio context is {now['context']}, the mixer was "
         f"called {now['mixes'] - first['mixes']} times, {now['heard'] - first['heard']} of "
         f"them heard, in {timeout} s (before: {first}, after: {now})")


def play_level(page, runner, index):
    """Wins the guided level INDEX (0, or 1 from level 0 won) on the page and in the runner with
    the same presses; returns the pieces and what the page's frames took during the first drag
    (ms)."""
    if index == 0:
        runner.send("start-level 0", "wait 2000")
    else:
        runner.send("click nextBtn", "wait 2000")
        page.press("nextBtn")
        page.wait_for(f"level {index} in play",
                      lambda s: s["levelInPlay"] and s["now_Level_Index"] == index)
    d = runner.dump()
    pieces = d["pieces"]
    if d["now_Level_Index"] != index or not pieces:
        fail(f"the runner is not on level {index} with pieces: {d['now_Level_Index']}, {pieces}")
    page.wait_game_seconds(2.5)  # the level's opening sequence on the page
    drag_ms = []
    for k in range(len(pieces)):
        by_touch = k % 2 == 1
        want = d["solution"]["answerDirection"][k] % 360
        for _ in range(4):  # a tap turns a tray piece a quarter turn
            now = runner.dump()["pieces"][k]
            if round(now["angle"]) % 360 == want:
                break
            sx, sy = now["screen"]
            runner.send(f"touch-down {sx} {sy}", "frames 1", f"touch-up {sx} {sy}", "frames 1",
                        "wait 400")
            page.drag(by_touch, [(sx, sy)])
            page.wait_game_seconds(0.6)
        fx, fy = runner.dump()["pieces"][k]["screen"]
        tx, ty = screen_of(d, *d["solution"]["answerPosition"][k])
        path = [(fx + (tx - fx) * i / 4, fy + (ty - fy) * i / 4) for i in range(5)]
        runner.send(f"touch-down {fx} {fy}", "frames 1",
                    *[f"touch-move {x} {y}\nframes 1" for x, y in path[1:]],
                    f"touch-up {tx} {ty}", "frames 1", "wait 400")
        before = page.state()["frame"]
        page.count_gl_waits()
        page.drag(by_touch, path)
        if not drag_ms:
            s = page.state()
            drag_ms = s["tickMs"][-(s["frame"] - before):]
        # A frame that waits for the GPU process takes as long as the GPU's last frame.
        if page.gl_waits():
            fail(f"piece {k} of level {index}: the page's WebGL waited for the GPU process while "
                 f"it was dragged: {page.gl_waits()}")
        page.wait_game_seconds(0.6)
    runner.send("wait 3000")
    final = runner.dump()
    if index not in final["progress"]["unlocked"]:
        fail(f"the runner did not win level {index} with these presses: {final['progress']}")
    return pieces, drag_ms


def play_ads(page):
    """From level 1 won: level 2 by its free hint, then on level 3 an interstitial (the settings
    button asks for one) and a hint paid with a rewarded video. The page's ads are the instant
    stand-in."""
    page.press("nextBtn")
    for index in (2, 3):
        page.wait_for(f"level {index} in play", lambda s: s["levelInPlay"] and
                      s["now_Level_Index"] == index and not s["Is_Game_Over"])
        before = page.state()["ads"]
        if index == 3:
            # The win before may have sent one: the button asks only once the gate is open.
            before = page.wait_for("the interstitial gate open",
                                   lambda s: s["ads"]["gate"] == "open")["ads"]
            page.press("settingBtn")
            s = page.wait_for("the interstitial's answer",
                              lambda s: s["ads"]["shows"] > before["shows"])
            if s["ads"]["requests"]["interstitial"] != before["requests"]["interstitial"] + 1:
                fail(f"the settings button did not ask for one interstitial: {s['ads']}")
            page.press("Close")
            before = s["ads"]
        # The button does nothing while the level's opening sequence runs: pressed until it asks.
        deadline = time.time() + 20
        while not page.state()["Is_Game_Over"]:
            s = page.state()
            if index == 3 and s["ads"]["requests"]["rewarded"] > before["requests"]["rewarded"]:
                break
            if time.time() > deadline:
                fail(f"the hint button of level {index} did nothing: {s}")
            page.press("HintBtn")
            time.sleep(0.5)
        won = page.wait_for(f"level {index} won by the hint", lambda s: s["Is_Game_Over"])
        if index < 3 and won["ads"]["requests"]["rewarded"] != before["requests"]["rewarded"]:
            fail(f"level {index}'s hint is free, yet a video was asked for: {won['ads']}")
        if index == 3:
            if (won["ads"]["requests"]["rewarded"], won["ads"]["rewards"]) != (
                    before["requests"]["rewarded"] + 1, before["rewards"] + 1):
                fail(f"level 3's hint did not come from one rewarded video: {won['ads']}")
            if 3 not in won["progress"]["unlocked"]:
                fail(f"level 3 was not won: {won['progress']}")
        else:
            page.press("nextBtn")
    print(f"web test: level 2 won by its free hint, level 3 by a hint after a rewarded "
          f"video; an interstitial answered ({won['ads']})")


def close_a_card(page):
    """On a page with the default ads: the level select's gear asks for an interstitial, whose
    card shows, becomes closable and is closed by its button."""
    page.wait_for("the level select", lambda s: s["top"] == "LevelView")
    page.press("Settings")
    s = page.wait_for("the interstitial's card",
                      lambda s: (s["ads"]["card"] or {}).get("closable"), timeout=10)
    if s["ads"]["mode"] != "card" or s["ads"]["card"]["kind"] != "interstitial":
        fail(f"not an interstitial card: {s['ads']}")
    page.press("AdClose")
    page.wait_for("the card closed", lambda s: s["ads"]["card"] is None, timeout=5)
    page.press("Close")  # the settings panel the gear opened beneath the card
    deadline = time.time() + 5
    while page.screens()["settings"]["shown"]:
        if time.time() > deadline:
            fail("the settings panel did not close after the card")
        time.sleep(0.1)
    print("web test: an interstitial's card showed and its close button closed it")


LEVELDATA = "LEVELDATAONE_com.Quarnvelle.MORVELTASKIN"
GAMESETTING = "GAMESETTINGJSONONE_com.Quarnvelle.MORVELTASKIN"


def won_in_prefs(strings, index):
    levels = json.loads(strings.get(LEVELDATA) or "null")
    return bool(levels) and levels["levelDataList"][index]["unlock"] is True


def win_by_paid_hint(page, index):
    """From the level select: starts level INDEX and presses its hint button until it asks for
    a rewarded video (the instant stand-in pays at once and the hint plays the level out).
    Presses nothing more after that: the page may go at the win."""
    page.press(index + 1)
    page.wait_for(f"level {index} in play", lambda s: s["levelInPlay"] and
                  s["now_Level_Index"] == index and not s["Is_Game_Over"])
    asked = page.state()["ads"]["requests"]["rewarded"]
    deadline = time.time() + 20
    while True:
        try:
            s = page.state()
        except CdpError:
            return  # the page is going
        if s is None or s["ads"]["requests"]["rewarded"] != asked:
            return
        if time.time() > deadline:
            fail(f"the hint button of level {index} did nothing: {s}")
        page.press("HintBtn")  # nothing while the level's opening sequence runs
        time.sleep(0.5)


def changes_survive_the_page_going(page, url):
    """A win and a switch change reach the browser's storage in the task that makes them: a
    reload issued in that same task (no wait, no hide) keeps each, and so does leaving the page
    for another and coming back."""
    page.wait_for("the level select", lambda s: s["top"] == "LevelView")
    page.gone_in_the_task_of("s.progress && s.progress.unlocked.includes(4)",
                             "location.reload()", lambda: win_by_paid_hint(page, 4),
                             "the win of level 4")
    if not won_in_prefs(page.gone_record(), 4):
        fail("localStorage did not hold the win of level 4 in the task of the win")
    s = page.wait_for("the page after the reload", lambda s: s["progress"] is not None)
    if 4 not in s["progress"]["unlocked"]:
        fail(f"a reload in the task of the win lost it: {s['progress']}\n{page.console()}")
    print("web test: a reload in the very task of a win keeps the win")

    page.wait_for("the level select", lambda s: s["top"] == "LevelView")
    page.press("Settings")
    page.gone_in_the_task_of("s.settings && !s.settings.soundState", "location.reload()",
                             lambda: page.press("SoundSwitch"), "the sound switched off")
    if json.loads(page.gone_record()[GAMESETTING])["soundState"] is not False:
        fail("localStorage did not hold the sound switched off in the task of the switch")
    s = page.wait_for("the page after the reload", lambda s: s["settings"] is not None)
    if s["settings"]["soundState"] is not False:
        fail(f"a reload in the task of a switch change lost it: {s['settings']}")
    print("web test: a reload in the very task of a switch change keeps the switch")

    # Away to another page (not this game's) in the task of the win, after a switch change.
    away = url.split("index.html", 1)[0] + "away.html"
    page.wait_for("the level select", lambda s: s["top"] == "LevelView")
    page.press("Settings")
    page.press("MusicSwitch")
    page.wait_for("the music off", lambda s: s["settings"]["bgmState"] is False)
    page.press("Close")
    page.gone_in_the_task_of("s.progress && s.progress.unlocked.includes(5)",
                             f"location.href = {json.dumps(away)}",
                             lambda: win_by_paid_hint(page, 5), "the win of level 5")
    page.open(url)
    s = page.wait_for("the progress back", lambda s: s["progress"] is not None)
    if not {0, 1, 2, 3, 4, 5} <= set(s["progress"]["unlocked"]) or s["settings"] != {
            "soundState": False, "bgmState": False}:
        fail(f"leaving the page and coming back lost a change: {s['progress']}, {s['settings']}")
    print("web test: leaving the page in the task of a win and coming back keeps the win and "
          "the switches")


def newest_copy_wins(page):
    """Each save is written to localStorage and in one IndexedDB transaction, and a start takes
    the newer copy: with either write failing on a page, a reload in the task of a switch change
    still brings the change back, from the copy that got it, and no older one wins."""
    cases = [
        # (what fails on the page, the switch, its control, the copy the next start reads)
        ("IDBObjectStore.prototype.put", "soundState", "SoundSwitch", "localStorage"),
        ("Storage.prototype.setItem", "bgmState", "MusicSwitch", "indexedDB"),
    ]
    for broken, flag, control, source in cases:
        page.wait_for("the level select", lambda s: s["top"] == "LevelView")
        # The copies agree first (a save as the page is left goes to both), so one of them is
        # older after the change.
        page.cdp.evaluate("Module._plugboard_save(); true")
        page.wait_for("both copies written", lambda s: page.sync()["stored"] == page.sync()["gen"])
        page.cdp.evaluate("%s = function () { throw new DOMException('simulated', 'QuotaExceededError'); };"
                          " true" % broken)
        page.press("Settings")
        was = page.state()["settings"][flag]
        if source == "indexedDB":
            # IndexedDB's copy is the only one: the page stays until it is written.
            page.press(control)
            page.wait_for("the switch", lambda s: s["settings"][flag] != was)
            page.wait_for("IndexedDB's copy", lambda s: page.sync()["stored"] == page.sync()["gen"])
            page.gone_in_the_task_of("true", "location.reload()", lambda: None, "a reload")
        else:
            page.gone_in_the_task_of(f"s.settings && s.settings.{flag} !== {json.dumps(was)}",
                                     "location.reload()", lambda: page.press(control),
                                     f"{flag} switched")
        s = page.wait_for("the page after the reload", lambda s: s["settings"] is not None)
        read = page.sync()
        if s["settings"][flag] == was or read["source"] != source:
            fail(f"with {broken} failing, the start took an older copy: {s['settings']} from "
                 f"{read['source']}, not {source} ({read})")
        print(f"web test: with {broken} failing the switch came back from {source}")


def an_older_pages_save_is_read_once(page, url):
    """A player whose save the page kept through IDBFS before (one record a path in the
    database "/data") and who has no record of the page's own yet: the next start reads that
    save, and its own saves go on from there."""
    page.wait_for("the page", lambda s: s["progress"] is not None)
    progress = page.state()["progress"]["unlocked"]
    prefs = page.cdp.evaluate("FS.readFile('/data/prefs.json', {encoding: 'utf8'})")
    page.cdp.evaluate("""new Promise((done, failed) => {
        localStorage.removeItem('plugboard-save');
        const gone = indexedDB.deleteDatabase('plugboard');  // the page's connection gives way
        gone.onerror = () => failed(String(gone.error));
        gone.onsuccess = () => {
          const open = indexedDB.open('/data', 21);
          open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
          open.onerror = () => failed(String(open.error));
          open.onsuccess = () => {
            const tx = open.result.transaction('FILE_DATA', 'readwrite');
            tx.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33188,
                contents: new TextEncoder().encode(%s)}, '/data/prefs.json');
            tx.oncomplete = () => { open.result.close(); done(true); };
            tx.onerror = () => failed(String(tx.error));
          };
        };
      })""" % json.dumps(prefs), await_promise=True)
    # Saved no more on the way out: the pagehide save would make a record of the page's own.
    page.cdp.evaluate("Module.plugboardSync.readFailed = true; true")
    page.open(url)
    s = page.wait_for("the progress back", lambda s: s["progress"] is not None)
    read = page.sync()
    if s["progress"]["unlocked"] != progress or read["source"] != "idbfs":
        fail(f"the save kept through IDBFS was not read: {s['progress']} from {read}")
    page.cdp.evaluate("Module._plugboard_save(); true")
    if not page.local_record():
        fail("the page read the older save but does not save on its own")
    print("web test: a save kept through IDBFS by an older page was read back")


def unreadable_storage_keeps_the_save(page, url, kept):
    """A page whose first reading of IndexedDB fails plays without the saved data and does not
    write over it: once the storage reads again, the progress KEPT is still there."""
    cdp = page.cdp
    sid = cdp.call("Page.addScriptToEvaluateOnNewDocument", source="""(() => {
        let left = 1;  // the first reading only: the writes after it would work
        const get = IDBObjectStore.prototype.get;
        IDBObjectStore.prototype.get = function (...args) {
          if (left-- > 0) throw new DOMException('simulated failure', 'UnknownError');
          return get.apply(this, args);
        };
      })()""")["identifier"]
    page.open(url)
    s = page.wait_for("the game without its saved data", lambda s: s["progress"] is not None)
    if s["progress"]["unlocked"]:
        fail(f"the failed reading still found progress: {s['progress']}")
    # (Read after the load: the page before saved once more as it went.)
    before = (page.local_record(), page.stored_record())
    page.hide()  # saves, which would write the empty progress over the stored one
    time.sleep(1)
    sync = page.sync()
    if sync["saves"] or (page.local_record(), page.stored_record()) != before:
        fail(f"the page wrote over the saved data it could not read: {sync}")
    cdp.call("Page.removeScriptToEvaluateOnNewDocument", identifier=sid)
    page.open(url)
    s = page.wait_for("the progress back", lambda s: s["progress"] is not None)
    if not set(kept) <= set(s["progress"]["unlocked"]):
        fail(f"the saved progress did not survive a page that could not read it: {s['progress']}")
    print("web test: a page that could not read the saved data played without it and left it "
          "whole")


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def made_levels_match_native(page, runner_binary, assets, steps=100):
    """Endless steps 1 to 100 made in the page must be byte for byte the native tool's: the hash
    of the level table and the level files, as plugboard-generate --endless writes them."""
    tool = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(runner_binary))),
                        "tools", "plugboard-generate")
    if not os.access(tool, os.X_OK):
        fail(f"no level tool beside the runner: {tool}")
    out = tempfile.mkdtemp(prefix="plugboard-endless-")
    try:
        subprocess.run([tool, "--endless", f"1-{steps}", "--out", out, "--templates", assets],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = open(os.path.join(out, "tables", "level_config.json"), "rb").read()
        for i in range(1, steps + 1):
            data += open(os.path.join(out, "levels", f"level_{i:03d}.json"), "rb").read()
    finally:
        shutil.rmtree(out, ignore_errors=True)
    native = f"{fnv1a64(data):016x}"
    made = json.loads(page.cdp.evaluate(
        f"Module.UTF8ToString(Module._plugboard_endless_hash({steps}))"))
    if made["hash"] != native:
        fail(f"endless steps 1 to {steps} made in the page hash to {made['hash']}, "
             f"the native tool's to {native}")
    print(f"web test: endless steps 1 to {steps} made in the page match the native tool's files "
          f"(hash {native}); {made['meanMs']:.1f} ms a level on average, "
          f"{made['worstMs']:.1f} ms the slowest")


def sizes(web_dir):
    size = lambda name: os.path.getsize(os.path.join(web_dir, name))  # noqa: E731
    return {"code": size("index.wasm") + size("index.js"), "data": size("index.data")}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser()
    ap.add_argument("--web-dir", default=os.path.join(repo, "build", "web"))
    ap.add_argument("--runner", required=True, help="the native plugboard binary")
    ap.add_argument("--assets", default=os.path.join(repo, "assets"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--screenshot", help="write the page at 1080 x 1920 here (PNG)")
    args = ap.parse_args()
    for name in ("index.html", "index.js", "index.wasm", "index.data"):
        if not os.path.isfile(os.path.join(args.web_dir, name)):
            fail(f"{args.web_dir}/{name} is missing: build with scripts/web.sh first")

    if not os.access(args.runner, os.X_OK):
        fail(f"the runner {args.runner} is not an executable")
    if not shutil.which(args.chromium):
        fail(f"no browser \"{args.chromium}\" (Debian's chromium package)")
    runner = RunnerClient(args.runner, args.assets, WIDTH, HEIGHT, fail)
    server = serve(args.web_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html?ads=instant"
    try:
        with fresh_page(args.chromium, 0) as (cdp, page):

            first_ms = page.open(url)
            first_steps = page.load_steps()
            s = page.wait_for("level 0 in play", lambda s: s["levelInPlay"] and s["top"] == "GameView")
            if (s["screen"]["width"], s["screen"]["height"]) != (WIDTH, HEIGHT):
                fail(f"the game's screen is {s['screen']}, not {WIDTH} x {HEIGHT}")
            if s["now_Level_Index"] != 0 or s["progress"]["unlocked"]:
                fail(f"a fresh player's page did not open on level 0: {s}")

            pieces, drag_ms = play_level(page, runner, 0)
            page.wait_for("level 0 won", lambda s: 0 in s["progress"]["unlocked"], timeout=10)
            print(f"web test: level 0 won in the page ({len(pieces)} pieces, by mouse and touch)")
            heard = check_sound(cdp)["after"]
            print(f"web test: sound plays (audio context {heard['context']}, {heard['heard']} of "
                  f"{heard['mixes']} mixed buffers heard)")

            pieces, _ = play_level(page, runner, 1)
            page.wait_for("level 1 won", lambda s: 1 in s["progress"]["unlocked"], timeout=10)
            print(f"web test: level 1 won in the page ({len(pieces)} pieces, by mouse and touch)")
            play_ads(page)
            synced = page.state()["syncs"]
            page.hide()
            page.wait_for("the save written to the browser's storage",
                          lambda s: s["syncs"] > synced, timeout=10)
            deadline = time.time() + 10
            while page.sync()["stored"] < page.sync()["gen"]:
                if time.time() > deadline:
                    fail(f"IndexedDB was not written: {page.sync()}")
                time.sleep(0.1)
            record = page.stored_record()
            stored = record and record["files"].get("prefs.json")
            if not stored:
                fail("IndexedDB holds no prefs.json after the page was hidden")
            if page.local_record() != record:
                fail("localStorage and IndexedDB hold different saves after a hide")

            cdp.call("Page.reload", ignoreCache=True)
            time.sleep(0.2)
            again_ms = page.wait_for("the first frame after the reload",
                                     lambda s: s["presented"] > 0) and cdp.evaluate(
                                         "Module.firstFrameMs")
            again_steps = page.load_steps()
            s = page.wait_for("the progress after the reload", lambda s: s["progress"] is not None)
            if not {0, 1, 2, 3} <= set(s["progress"]["unlocked"]):
                fail(f"the progress was lost in the reload: {s['progress']}\n"
                     f"the page's console:\n{page.console()}")
            seen = cdp.evaluate("FS.readFile('/data/prefs.json', {encoding: 'utf8'})")
            if seen != stored:
                fail("the game read another prefs.json than IndexedDB holds")
            print(f"web test: progress kept after a reload (unlocked {s['progress']['unlocked']}, "
                  f"next level {s['progress']['nowLevelIndex']})")
            changes_survive_the_page_going(page, url)
            newest_copy_wins(page)
            an_older_pages_save_is_read_once(page, url)
            unreadable_storage_keeps_the_save(page, url, [0, 1, 2, 3, 4, 5])
            page.open(url.split("?", 1)[0])
            close_a_card(page)
            made_levels_match_native(page, args.runner, args.assets)
            if args.screenshot:  # the level select, levels 1 to 4 won
                time.sleep(1)
                shot = cdp.call("Page.captureScreenshot", format="png")["data"]
                with open(args.screenshot, "wb") as f:
                    f.write(base64.b64decode(shot))
            z = sizes(args.web_dir)
            print(f"web test: first frame {first_ms:.0f} ms after navigation "
                  f"({again_ms:.0f} ms on the reload); .wasm + .js {z['code'] / 1e6:.2f} MB, "
                  f"packed assets {z['data'] / 1e6:.2f} MB")
            print(f"web test: load steps (ms from navigation): first {first_steps}, "
                  f"reload {again_steps}")
            if drag_ms:
                ordered = sorted(drag_ms)
                print(f"web test: frames during a drag: median {ordered[len(ordered) // 2]:.2f} ms, "
                      f"longest {ordered[-1]:.2f} ms ({len(ordered)} frames)")
    except CdpError as e:
        fail(str(e))
    finally:
        server.shutdown()
    runner.close()
    print("web test: passed")


if __name__ == "__main__":
    main()
