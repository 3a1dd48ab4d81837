#!/usr/bin/env python3
"""The Android package as far as it can be made without the SDK: the app's own manifest and
resources (android/app/src/main) and the tree's assets/ packed with Debian's aapt against Debian's
framework resources (API 29: newer attributes than that fail here, as they would on an Android 10
phone), aligned by zipalign, signed with a debug key made now by apksigner and verified; then the
badging checked against android/app/build.gradle.kts, and the first run played by the headless
runner from the APK's own assets/ with the source tree's folder hidden.

Gradle's manifest merger puts the package, the version and the SDK levels into the manifest; here
they are read from build.gradle.kts and handed to aapt. The APK has no code (no classes.dex, no
native libraries): those need the SDK and the NDK (scripts/android.sh).

usage: apk_package_test.py PLUGBOARD_BINARY
Exits 77 (skipped) when a tool is missing; ./test installs them (scripts/deps.sh).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
APP = os.path.join(ROOT, "android", "app")
MAIN = os.path.join(APP, "src", "main")
FRAMEWORK = "/usr/share/android-framework-res/framework-res.apk"
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "app"))
import real_client  # noqa: E402
from archive_first_run import hidden  # noqa: E402


def fail(why):
    print(f"apk package: FAILED: {why}", flush=True)
    sys.exit(1)


real_client.fail = fail


def run(*args, **kw):
    r = subprocess.run(args, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        fail(f"{' '.join(args)} exited {r.returncode}:\n{r.stdout}{r.stderr}")
    return r.stdout


def gradle_settings():
    """The values Gradle's manifest merger would write, from the app module's build file."""
    with open(os.path.join(APP, "build.gradle.kts")) as f:
        text = f.read()
    want = {"applicationId": r'"([^"]+)"', "minSdk": r"(\d+)", "targetSdk": r"(\d+)",
            "compileSdk": r"(\d+)", "versionCode": r"(\d+)", "versionName": r'"([^"]+)"'}
    got = {}
    for key, value in want.items():
        m = re.search(rf"^\s*{key}\s*=\s*{value}", text, re.M)
        if not m:
            fail(f"android/app/build.gradle.kts sets no {key}")
        got[key] = m.group(1)
    return got


def package(work, s):
    # Gradle's merged manifest: the source one with the package added (the namespace stays out
    # of the source manifest, as the current plugin requires).
    with open(os.path.join(MAIN, "AndroidManifest.xml")) as f:
        manifest = f.read()
    if re.search(r"<manifest[^>]*\spackage=", manifest):
        fail("the source manifest names a package; the Android Gradle plugin takes it from "
             "namespace and refuses one here")
    merged_dir = os.path.join(work, "merged")
    os.makedirs(merged_dir)
    merged = os.path.join(merged_dir, "AndroidManifest.xml")
    with open(merged, "w") as f:
        f.write(manifest.replace("<manifest ", f'<manifest package="{s["applicationId"]}" ', 1))
    unaligned = os.path.join(work, "unaligned.apk")
    run("aapt", "package", "-f", "-M", merged, "-S", os.path.join(MAIN, "res"),
        "-A", os.path.join(ROOT, "assets"), "-I", FRAMEWORK,
        "--min-sdk-version", s["minSdk"], "--target-sdk-version", s["targetSdk"],
        "--version-code", s["versionCode"], "--version-name", s["versionName"],
        "-F", unaligned)
    aligned = os.path.join(work, "aligned.apk")
    run("zipalign", "-p", "-f", "4", unaligned, aligned)
    run("zipalign", "-c", "-p", "4", aligned)
    # A debug key of the usual shape, made for this run only.
    keystore = os.path.join(work, "debug.keystore")
    run("keytool", "-genkeypair", "-keystore", keystore, "-storepass", "android",
        "-keypass", "android", "-alias", "androiddebugkey", "-keyalg", "RSA", "-keysize", "2048",
        "-validity", "10000", "-dname", "CN=Android Debug,O=Android,C=US", "-noprompt")
    apk = os.path.join(work, "plugboard-debug.apk")
    run("apksigner", "sign", "--ks", keystore, "--ks-pass", "pass:android",
        "--key-pass", "pass:android", "--ks-key-alias", "androiddebugkey",
        "--out", apk, aligned)
    verified = run("apksigner", "verify", "--verbose", apk)
    print("apk package: apksigner verify:\n" + verified.strip(), flush=True)
    if not re.search(r"^Verifies$", verified, re.M):
        fail("apksigner did not say the APK verifies")
    # From minSdk 24 on the APK scheme alone is enough (no JAR signature is needed or made).
    if not re.search(r"^Verified using v2 scheme \([^)]*\): true$", verified, re.M):
        fail("the APK is not signed with the v2 scheme")
    return apk


def check_badging(apk, s):
    badging = run("aapt", "dump", "badging", apk)
    print("apk package: aapt dump badging:\n" + badging.strip(), flush=True)
    head = re.search(r"^package: name='([^']+)' versionCode='(\d+)' versionName='([^']+)'",
                     badging, re.M)
    if not head or head.groups() != (s["applicationId"], s["versionCode"], s["versionName"]):
        fail(f"package line {head.group(0) if head else None!r} is not {s}")
    for key, value in (("sdkVersion", s["minSdk"]), ("targetSdkVersion", s["targetSdk"])):
        if f"{key}:'{value}'" not in badging:
            fail(f"badging has no {key}:'{value}'")
    if s["targetSdk"] != "35" or s["compileSdk"] != "35":
        fail(f"compileSdk {s['compileSdk']} and targetSdk {s['targetSdk']}: the store wants 35")
    permissions = sorted(re.findall(r"^uses-permission: name='([^']+)'", badging, re.M))
    if permissions != ["android.permission.ACCESS_NETWORK_STATE", "android.permission.INTERNET"]:
        fail(f"permissions {permissions}: only what the ad network needs may be asked for")
    activities = re.findall(r"^launchable-activity: name='([^']+)'", badging, re.M)
    if activities != ["com.plugboard.game.PlugboardActivity"]:
        fail(f"launchable activities {activities}")
    java = os.path.join(MAIN, "java", *activities[0].split(".")) + ".java"
    if not os.path.isfile(java):
        fail(f"the launched activity has no source: {java}")
    with open(java) as f:
        if not re.search(r"class PlugboardActivity extends (org\.libsdl\.app\.)?SDLActivity", f.read()):
            fail("PlugboardActivity is not SDL's activity")
    if "uses-implied-feature: name='android.hardware.screen.portrait'" not in badging or \
       "android.hardware.screen.landscape" in badging:
        fail("the activity is not portrait only")
    # One activity; the cut-out mode on the Android 9 theme, and the activity on that theme.
    tree = run("aapt", "dump", "xmltree", apk, "AndroidManifest.xml")
    if tree.count("E: activity") != 1:
        fail("the manifest has more than one activity")
    # The cut-out mode's attribute by its id in the framework, then the app's Android 9 style
    # setting it to 1 (shortEdges).
    attr = re.search(r"\bresource (0x[0-9a-f]+) android:attr/windowLayoutInDisplayCutoutMode",
                     run("aapt", "dump", "resources", FRAMEWORK))
    resources = run("aapt", "dump", "--values", "resources", apk)
    v28 = re.search(r"config v28:\n\s*resource \S+ [\w.]+:style/Plugboard: <bag>\n(.*?)(?:\n\s*config|\Z)",
                    resources, re.S)
    if not attr or not v28 or not re.search(
            rf"\(Key={attr.group(1)}\): \(\w+\) #?0*1$", v28.group(1), re.M):
        fail("the Android 9 theme does not draw into the short edges' cut-out")
    if "android:theme" not in tree or "Plugboard" not in resources:
        fail("the app is not on the Plugboard theme")
    print(f"apk package: one activity, portrait, permissions {permissions}", flush=True)


def check_assets(apk):
    shipped = set()
    for base, dirs, files in os.walk(os.path.join(ROOT, "assets")):
        for name in files:
            shipped.add(os.path.relpath(os.path.join(base, name), ROOT).replace(os.sep, "/"))
    with zipfile.ZipFile(apk) as z:
        entries = {i.filename: i for i in z.infolist()}
    packed = {n for n in entries if n.startswith("assets/")}
    if packed != shipped:
        fail(f"assets/ in the APK differs from the tree: missing {sorted(shipped - packed)[:5]}, "
             f"extra {sorted(packed - shipped)[:5]}")
    # The music streams from the APK and images are read in place: stored, 4-byte aligned.
    for name in packed:
        info = entries[name]
        if name.endswith((".png", ".wav")):
            if info.compress_type != zipfile.ZIP_STORED:
                fail(f"{name} is compressed in the APK")
            with open(apk, "rb") as f:
                f.seek(info.header_offset + 26)
                lengths = f.read(4)
            data = info.header_offset + 30 + int.from_bytes(lengths[:2], "little") + \
                int.from_bytes(lengths[2:], "little")
            if data % 4:
                fail(f"{name}'s data is not 4-byte aligned ({data})")
    print(f"apk package: {len(packed)} entries under assets/, the tree's assets/ exactly; "
          "PNG and WAV stored and aligned", flush=True)


def play(binary, apk, work):
    hide = hidden(os.path.realpath(os.path.join(ROOT, "assets")))
    game = binary
    if hide is not None:
        game = os.path.join(work, "plugboard-without-assets")
        with open(game, "w") as f:
            f.write("#!/bin/sh\nexec " + " ".join(f"'{w}'" for w in hide) + f" '{binary}' \"$@\"\n")
        os.chmod(game, 0o755)
    # Splash, level 0 won, next, level 1 won, each checked as it is played: all from the APK.
    real_client.plan(game, apk)
    print("apk package: the first run (splash, levels 0 and 1 won) played from the APK's "
          "assets/" + (" with the tree's assets/ hidden" if hide else
                       "; no mount namespace here, so the tree's folder stayed (not named)"),
          flush=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tools = ["aapt", "zipalign", "apksigner", "keytool"]
    missing = [t for t in tools if shutil.which(t) is None]
    if not os.path.isfile(FRAMEWORK):
        missing.append(f"{FRAMEWORK} (android-framework-res)")
    if missing:
        print(f"apk package: skipped: missing {', '.join(missing)} (Debian's aapt, zipalign, "
              "apksigner, android-framework-res and a JDK; ./test installs them)", flush=True)
        sys.exit(77)
    s = gradle_settings()
    with tempfile.TemporaryDirectory(prefix="plugboard-apk-") as work:
        apk = package(work, s)
        check_badging(apk, s)
        check_assets(apk)
        play(sys.argv[1], apk, work)


if __name__ == "__main__":
    main()
