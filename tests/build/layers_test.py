#!/usr/bin/env python3
"""The layers link and include only downward: for each layer, a planted source
compiled exactly as the layer's own sources are (their command from
compile_commands.json) must build with an include of every layer below it and
fail with an include of every layer above it, because that path is not reachable
from the layer's include folders.

Usage: layers_test.py BUILD_DIR"""
import json
import os
import subprocess
import sys
import tempfile

# Each layer with one header of its own and the layers it may include.
LAYERS = {
    "platform": ("platform/dos.h", []),
    "formats": ("formats/types.h", []),
    "tiled": ("tiled/tiled_map.h", ["formats"]),
    "model": ("model/state.h", ["formats"]),
    "ui": ("ui/func.h", ["model", "formats", "platform"]),
    "app": ("app/args.h", ["ui", "model", "formats", "platform", "tiled"]),
    "screens": ("screens/frm1.h", ["app", "ui", "model", "formats", "platform", "tiled"]),
    "convert": ("convert/convert.h", ["formats", "tiled"]),
}


def command_for(entries, layer):
    for e in entries:
        if f"/src/{layer}/" in e["file"] and "platform_live" not in e["file"]:
            return e
    sys.exit(f"no compile command for a source of src/{layer}")


def compiles(entry, header, scratch):
    planted = os.path.join(scratch, "planted.cpp")
    with open(planted, "w") as f:
        f.write(f'#include "{header}"\n')
    args = entry.get("arguments") or entry["command"].split()
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = a == "-o"
            continue
        if a == entry["file"] or a.endswith(os.path.basename(entry["file"])):
            continue
        out.append(a)
    out += ["-fsyntax-only", planted]
    r = subprocess.run(out, cwd=entry["directory"], capture_output=True, text=True)
    return r.returncode == 0


def main():
    build = sys.argv[1]
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for layer, (_, below) in LAYERS.items():
            entry = command_for(entries, layer)
            for other, (header, _) in LAYERS.items():
                want = other == layer or other in below
                if compiles(entry, header, scratch) != want:
                    failures.append(f"{layer}: include of {header} "
                                    f"{'fails' if want else 'builds'}")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


main()
