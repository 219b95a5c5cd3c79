#!/usr/bin/env python3
"""Fails when a source file includes a header against the layer arrows.

    engine -> core -> game, rendering -> app

engine/platform/* (the hosts) is reached only from app/: a developer tool that runs the game goes through
app/ (app/headless/HeadlessFrames.h for fixed-step frames), never to a host itself. tests/ and bench/ may
include anything; tools/ may include engine, core, game, rendering and app. One line per bad include:
    game/view/Foo.cpp:12: game may not include "app/Bar.h"
Usage: check-layers.py [ROOT]   (default: the repository this script lives in)
"""
import os
import re
import sys

# What each layer may include, by layer name (see layer_of).
ALLOWED = {
    "engine": {"engine"},
    "platform": {"engine", "platform"},
    "core": {"engine", "core"},
    "game": {"engine", "core", "game"},
    "rendering": {"engine", "core", "rendering"},
    "app": {"engine", "platform", "core", "game", "rendering", "app"},
    "tools": {"engine", "core", "game", "rendering", "app", "tools"},
}
CHECKED = ("engine", "core", "game", "rendering", "app", "tools")
PROJECT = set(CHECKED) | {"tests", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".c", ".inl")


def layer_of(path):
    """Layer of a repository-relative path, or None for a path outside the project's folders."""
    if path.startswith("engine/platform/"):
        return "platform"
    top = path.split("/", 1)[0]
    return top if top in PROJECT else None


def check(root):
    faults = []
    for top in CHECKED:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXT):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                source_layer = layer_of(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        target_layer = layer_of(target)
                        if target_layer is None or "/" not in target:
                            continue  # a library or system header
                        if target_layer not in ALLOWED[source_layer]:
                            shown = "engine/platform" if source_layer == "platform" else source_layer
                            faults.append(f'{rel}:{number}: {shown} may not include "{target}"')
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) against the layer arrows", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
