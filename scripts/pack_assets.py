#!/usr/bin/env python3
"""Packs an assets folder into a zip archive laid out as an Android package's: every file as
"assets/<its path>", the layout the game's archive reader expects (--assets FILE.zip).

    scripts/pack_assets.py [ASSETS_DIR] OUT.zip     (ASSETS_DIR defaults to assets/)

As aapt does, PNG and WAV entries are stored, not deflated (they are compressed already, or are
read while the music plays); the rest is deflated. Entries are sorted and dated alike, so the
same folder always gives the same archive. The archive is written beside OUT and moved into
place, so a reader never sees half of one.
"""
import os
import sys
import zipfile

STORED = (".png", ".wav")


def pack(folder, out):
    names = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for f in files:
            path = os.path.join(root, f)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    names.sort()
    if not names:
        sys.exit(f"pack_assets: {folder}: no files to pack")
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name in names:
            info = zipfile.ZipInfo("assets/" + name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = (
                zipfile.ZIP_STORED if name.lower().endswith(STORED) else zipfile.ZIP_DEFLATED)
            info.external_attr = 0o644 << 16
            with open(os.path.join(folder, name), "rb") as src:
                z.writestr(info, src.read())
    os.replace(tmp, out)


def main(argv):
    if len(argv) == 2:
        folder, out = os.path.join(os.path.dirname(__file__), "..", "assets"), argv[1]
    elif len(argv) == 3:
        folder, out = argv[1], argv[2]
    else:
        sys.exit(__doc__)
    if not os.path.isdir(folder):
        sys.exit(f"pack_assets: {folder}: not a folder")
    pack(folder, out)


if __name__ == "__main__":
    main(sys.argv)
