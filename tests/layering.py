#!/usr/bin/env python3
"""The layers' rule over the source tree: engine < game < scene < app < tools, each including
only itself and the layers below it. Every quoted include of a layer folder in engine/, game/,
scene/, app/ and tools/ is checked (naming the file and line of each one that reaches up), and
the build's include roots are probed with the compiler: a game header does not compile from the
engine's root, an engine header does."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LAYERS = ["engine", "game", "scene", "app", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inc", ".in")


def upward_includes(root):
    """(path, line number, included layer, own layer) of each include that reaches up."""
    found = []
    for rank, layer in enumerate(LAYERS):
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in LAYERS and LAYERS.index(m.group(1)) > rank:
                            found.append((os.path.relpath(path, root), number, m.group(1), layer))
    return found


def compiles(compiler, include_root, header):
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as probe:
        probe.write(f'#include "{header}"\n')
    try:
        run = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-I", include_root,
                              probe.name], capture_output=True, text=True)
        return run.returncode == 0, run.stderr
    finally:
        os.unlink(probe.name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--layers", required=True, help="the build's layers/ folder")
    ap.add_argument("--compiler", required=True)
    args = ap.parse_args()

    failed = False
    for path, number, included, own in upward_includes(args.source):
        print(f"{path}:{number}: the {own} layer includes from {included}, a layer above it")
        failed = True

    engine_root = os.path.join(args.layers, "engine")
    for layer in LAYERS:
        seen = sorted(os.listdir(os.path.join(args.layers, layer)))
        wanted = sorted(LAYERS[: LAYERS.index(layer) + 1])
        if seen != wanted:
            print(f"the {layer} layer's include root holds {seen}, not {wanted}")
            failed = True
    ok, why = compiles(args.compiler, engine_root, "engine/core/Scene.h")
    if not ok:
        print(f"an engine header does not compile from the engine's include root:\n{why}")
        failed = True
    ok, _ = compiles(args.compiler, engine_root, "game/flow/GameManager.h")
    if ok:
        print("a game header compiles from the engine's include root")
        failed = True
    if failed:
        return 1
    print("layering: every include reaches only down, and the include roots hold to it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
