#!/usr/bin/env python3
"""Writes the name -> code point maps of the installed icon fonts into assets/icons/.

Material Icons: read from the Debian package's SCSS code point map.
Font Awesome Free 6: read from its metadata (free styles only).
The fonts themselves are fetched by scripts/setup (Font Awesome into .deps/) and never committed.
"""
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MATERIAL_SCSS = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"
FA_DIR = os.path.join(ROOT, ".deps", "fontawesome", "node_modules", "@fortawesome", "fontawesome-free")


def material():
    entries = re.findall(r'^\s*"([a-z0-9_]+)":\s*([0-9a-f]+),?\s*$', open(MATERIAL_SCSS).read(), re.M)
    return sorted((name, code) for name, code in entries)


def fontawesome():
    icons = json.load(open(FA_DIR + "/metadata/icon-families.json"))
    rows = []
    for name, icon in icons.items():
        styles = sorted(
            s["style"] for s in icon.get("familyStylesByLicense", {}).get("free", []) if s["family"] in ("classic", "brands")
        )
        if styles:
            rows.append((name, icon["unicode"], ",".join(styles)))
    return sorted(rows)


def write(path, rows):
    with open(path, "w") as out:
        for row in rows:
            out.write("\t".join(row) + "\n")


def main():
    out = os.path.join(ROOT, "assets", "icons")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "material-icons.tsv"), material())
    write(os.path.join(out, "fontawesome.tsv"), fontawesome())
    return 0


if __name__ == "__main__":
    sys.exit(main())
