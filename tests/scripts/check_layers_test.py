#!/usr/bin/env python3
"""scripts/check_layers.py over a small tree of its own: each include out of order, however it is
written, fails the check with a line naming it; includes in order, and includes in comments, pass.

Usage: check_layers_test.py [path of check_layers.py]
"""

import pathlib
import subprocess
import sys
import tempfile

CHECKER = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py")

# The tree every case starts from: one header per folder, each file including what it may.
TREE = {
    "shared/util/strings.h": "#pragma once\n",
    "shared/gui/base/events.h": "#pragma once\n#include \"util/strings.h\"\n",
    "shared/gui/loader/loader.h": "#pragma once\n#include \"gui/base/events.h\"\n",
    "shared/gui/items/panel_item.h": "#pragma once\n#include \"gui/loader/loader.h\"\n",
    "shared/gui/items/panel_item.cpp": "#include \"gui/items/panel_item.h\"\n#include \"../base/events.h\"\n"
                                       "#include <gui/loader/loader.h>\n#include <string>\n",
    "tools/tindrove/engine/status.h": "#pragma once\n#include \"util/strings.h\"\n",
    "tools/tindrove/engine/status.cpp": "#include \"engine/status.h\"\n#include \"status.h\"\n",
    "tools/tindrove/cli/main.cpp": "#include \"engine/status.h\"\n",
    "tools/tindrove/window/app.h": "#pragma once\n#include \"engine/status.h\"\n#include \"gui/items/panel_item.h\"\n",
}

# (what, file, its text, faulty line or 0 when the tree must pass)
CASES = [
    ("the tree as it is", None, None, 0),
    ("relative include of a later gui layer", "shared/gui/base/draw_helper.cpp",
     "#include \"gui/base/events.h\"\n#include \"../items/panel_item.h\"\n", 2),
    ("relative include of a later layer's header not written yet", "shared/gui/base/draw_helper.cpp",
     "#include \"../items/not_yet.h\"\n", 1),
    ("a later gui layer in angle brackets", "shared/gui/loader/reader.cpp",
     "#include <string>\n#include <gui/items/panel_item.h>\n", 2),
    ("a later layer through a round trip", "shared/gui/loader/reader.cpp",
     "#include \"../../gui/loader/../items/panel_item.h\"\n", 1),
    ("an include spelt with blanks", "shared/gui/base/draw_helper.h",
     "#pragma once\n  #  include\"gui/items/panel_item.h\"\n", 2),
    ("the engine including gui/", "tools/tindrove/engine/check.cpp",
     "#include \"engine/status.h\"\n#include \"gui/base/events.h\"\n", 2),
    ("the engine including gui/ in angle brackets", "tools/tindrove/engine/check.cpp",
     "#include <gui/loader/loader.h>\n", 1),
    ("the engine including window/", "tools/tindrove/engine/check.cpp", "#include \"window/app.h\"\n", 1),
    ("the engine including window/ relatively", "tools/tindrove/engine/check.cpp",
     "#include \"../window/app.h\"\n", 1),
    ("the engine reaching gui/ from the repository's root", "tools/tindrove/engine/check.h",
     "#pragma once\n#include \"../../../shared/gui/base/events.h\"\n", 2),
    ("the program's main including gui/", "tools/tindrove/cli/main.cpp",
     "#include \"engine/status.h\"\n#include <gui/items/panel_item.h>\n", 2),
    ("includes in comments", "tools/tindrove/engine/check.cpp",
     "// #include \"gui/base/events.h\"\n/* #include \"window/app.h\"\n#include <gui/items/panel_item.h> */\n"
     "const char* text = \"/*\";\n#include \"engine/status.h\"\n", 0),
]


def run_case(what, planted, text, line):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, content in TREE.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(content)
        if planted:
            (root / planted).parent.mkdir(parents=True, exist_ok=True)
            (root / planted).write_text(text)
        result = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)
        lines = result.stdout.splitlines()
        if line == 0:
            if result.returncode != 0 or lines != ["every include follows the order"]:
                return f"{what}: expected to pass, got {result.returncode}: {result.stdout}{result.stderr}"
            return None
        expected = f"{planted}:{line}: includes "
        if result.returncode != 1 or len(lines) != 1 or not lines[0].startswith(expected):
            return f"{what}: expected one fault at {planted}:{line}, got {result.returncode}: " \
                   f"{result.stdout}{result.stderr}"
        return None


def main():
    failures = [f for f in (run_case(*case) for case in CASES) if f]
    for failure in failures:
        print("FAIL " + failure)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
