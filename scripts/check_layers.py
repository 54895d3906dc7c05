#!/usr/bin/env python3
"""Checks the include order that docs/conventions.md states for the layered folders.

A file in a layer includes only headers of its own layer and of the layers before it:
  shared/gui:     base -> draw -> loader -> controls -> forms -> list -> combo -> items
  tools/tindrove: engine -> cli -> window
Includes are written from the layer's root ("gui/loader/loader.h", "engine/status.h").

Usage: check_layers.py [repository root]. Prints "every include follows the order" and exits 0,
or prints one line per include out of order and exits 1.
"""

import pathlib
import re
import sys

# (folder of the files, the prefix their includes are written with, the layers in order)
LAYERED = [
    ("shared/gui", "gui/", ["base", "draw", "loader", "controls", "forms", "list", "combo", "items"]),
    ("tools/tindrove", "", ["engine", "cli", "window"]),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".cpp", ".in"}


def check(root):
    faults = []
    checked = 0
    for folder, prefix, layers in LAYERED:
        base = root / folder
        if not base.is_dir():
            faults.append(f"{folder}: no such folder")
            continue
        rank = {layer: i for i, layer in enumerate(layers)}
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            own = path.relative_to(base).parts[0]
            if own not in rank:
                continue
            checked += 1
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or not match.group(1).startswith(prefix):
                    continue
                parts = match.group(1)[len(prefix):].split("/")
                if len(parts) < 2 or parts[0] not in rank:
                    continue
                if rank[parts[0]] > rank[own]:
                    faults.append(f"{path.relative_to(root)}:{number}: includes \"{match.group(1)}\" of layer "
                                  f"{parts[0]}, which comes after its own layer {own}")
    return checked, faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    checked, faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    if checked == 0:
        print("no layered files found below " + str(root))
        return 1
    print("every include follows the order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
