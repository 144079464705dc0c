#!/usr/bin/env python3
# The folders' layers, as the README's layout section states them: every #include "X/..." in
# src/ names a folder of the same layer as the including file or of a lower one. Prints each
# include that runs upward and exits 1 when there is one.
# Usage: include_layers.py SRC_DIR
import pathlib
import re
import sys

# Lowest first; folders on one line are of one layer and do not include each other.
LAYERS = [
    ["shared"],
    ["album", "preview", "options"],
    ["folder"],
    ["shared/ui"],
    ["preview/ui", "options/ui"],
    ["main_window/ui"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(relative):
    """The layer folder of a path relative to src/: its longest known leading folder."""
    parts = pathlib.PurePosixPath(relative).parts[:-1]
    for length in (2, 1):
        candidate = "/".join(parts[:length])
        if len(parts) >= length and candidate in RANK:
            return candidate
    return None


def main(src):
    root = pathlib.Path(src)
    upward = []
    unknown = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        own = folder_of(relative)
        if own is None:
            unknown.append(relative)
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = folder_of(included)
            if target is None:
                continue  # generated headers and the file's own neighbours without a folder
            if RANK[target] > RANK[own] or (RANK[target] == RANK[own] and target != own):
                upward.append(f"{relative}: includes {included}")
    for line in unknown:
        print(f"{line}: in no folder of the layers")
    for line in upward:
        print(line)
    return 1 if upward or unknown else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
