#!/usr/bin/env python3
"""Checks the include order that docs/conventions.md states for the layered folders.

A file in a layer includes only headers of its own layer and of the layers before it:
  shared/gui:     base -> draw -> loader -> controls -> forms -> list -> combo -> items
  tools/tindrove: engine -> cli -> window
and the program's own code (engine, cli) includes nothing of the windows: neither window/ nor
shared/gui.

Every include is resolved to the project file it names, however it is written: in quotes or in
angle brackets, from the include roots (shared/, tools/tindrove/) or relative to the including
file ("../items/x.h"), as the compiler searches them.

Usage: check_layers.py [repository root]. Prints "every include follows the order" and exits 0,
or prints one line per include out of order and exits 1.
"""

import os
import pathlib
import re
import sys

# The folders the build puts on the include path, in the compiler's order.
INCLUDE_ROOTS = ["shared", "tools/tindrove"]

# (folder of the files, the layers in order)
LAYERED = [
    ("shared/gui", ["base", "draw", "loader", "controls", "forms", "list", "combo", "items"]),
    ("tools/tindrove", ["engine", "cli", "window"]),
]

# Layers that must include nothing of these folders, whatever their rank.
WINDOWLESS = {
    ("tools/tindrove", "engine"): ["shared/gui", "tools/tindrove/window"],
    ("tools/tindrove", "cli"): ["shared/gui", "tools/tindrove/window"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc", ".in"}


def code_lines(text):
    """The lines of a source file with its comments blanked, so that a commented-out include
    counts for nothing; line numbers stay."""
    out, i, n = [], 0, len(text)
    in_block = False
    line = []
    while i < n:
        c = text[i]
        if in_block:
            if text.startswith("*/", i):
                in_block = False
                i += 2
                continue
            if c == "\n":
                out.append("".join(line))
                line = []
            i += 1
            continue
        if text.startswith("/*", i):
            in_block = True
            i += 2
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if c == '"':
            # A string literal, so that "//" or "/*" in it starts no comment.
            end = i + 1
            while end < n and text[end] not in '"\n':
                end += 2 if text[end] == "\\" else 1
            line.append(text[i:end + 1])
            i = end + 1
            continue
        if c == "\n":
            out.append("".join(line))
            line = []
        else:
            line.append(c)
        i += 1
    out.append("".join(line))
    return out


def inside(path, folder):
    return path == folder or folder in path.parents


def resolve(root, including, name, quoted):
    """The project file (relative to root) that an include names, or None for a header from
    outside the project."""
    candidates = []
    if quoted:
        candidates.append(including.parent)
    candidates += [root / r for r in INCLUDE_ROOTS]
    for folder in candidates:
        path = pathlib.Path(os.path.normpath(folder / name))
        if inside(path, root) and path.is_file():
            return path.relative_to(root)
    # A header not written yet: the first reading that lands in an existing project folder, so
    # that a missing file cannot hide an include out of order.
    for folder in candidates:
        path = pathlib.Path(os.path.normpath(folder / name))
        if inside(path, root) and path.parent.is_dir():
            return path.relative_to(root)
    return None


def layer_of(rel):
    """(layered folder, layer) of a path relative to the root, or None."""
    for folder, layers in LAYERED:
        base = pathlib.Path(folder)
        if inside(rel, base) and rel != base:
            first = rel.relative_to(base).parts[0]
            if first in layers:
                return folder, first
    return None


def check(root):
    faults = []
    checked = 0
    for folder, layers in LAYERED:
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
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(code_lines(text), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1) or match.group(2)
                target = resolve(root, path, name, match.group(1) is not None)
                if target is None:
                    continue
                where = f"{path.relative_to(root)}:{number}: includes \"{name}\" ({target})"
                forbidden = [f for f in WINDOWLESS.get((folder, own), []) if inside(target, pathlib.Path(f))]
                if forbidden:
                    faults.append(f"{where}, of {forbidden[0]}, which layer {own} never includes")
                    continue
                other = layer_of(target)
                if other and other[0] == folder and rank[other[1]] > rank[own]:
                    faults.append(f"{where} of layer {other[1]}, which comes after its own layer {own}")
    return checked, faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    root = root.resolve()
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
