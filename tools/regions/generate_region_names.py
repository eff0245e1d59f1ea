#!/usr/bin/env python3
"""Turns app/l10n/data/regions/*.json into constant C++ tables at build time."""
import argparse
import json
import sys
from pathlib import Path

TABLES = ["ar", "bn", "de", "en", "es", "fa", "fil", "fr", "hi", "id", "it", "ja", "jv", "km", "ko", "ms",
          "my", "pt", "ru", "ta", "te", "th", "tr", "ur", "vi", "zh_Hans", "zh_Hant"]


def literal(text):
    if not text:
        return "{}"
    if any(ord(ch) < 0x20 for ch in text):
        raise ValueError(f"control character in {text!r}")
    return 'u"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def rows(table):
    out = []
    for code in sorted(table):
        entry = table[code]
        if isinstance(entry, str):
            entry = {"name": entry}
        fields = [code, entry["name"], entry.get("short"), entry.get("variant")]
        out.append("    {" + ", ".join(literal(f) for f in fields) + "},")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args()
    lines = ["// Generated from app/l10n/data/regions by tools/regions/generate_region_names.py; do not edit.",
             '#include "app/l10n/region_name_table.h"', "", "namespace qm {", "namespace {", ""]
    try:
        for name in TABLES:
            table = json.loads((args.data / f"{name}.json").read_text(encoding="utf-8"))
            lines += [f"constexpr RegionName k{name.replace('_', '').capitalize()}[] = {{", *rows(table), "};", ""]
    except (OSError, ValueError, KeyError) as error:
        print(f"region names: {error}", file=sys.stderr)
        return 1
    lines += ["}  // namespace", "",
              "const RegionNameTable* regionNameTable(QStringView languageCode) {",
              "    static constexpr struct { char16_t code[4]; RegionNameTable table; } tables[] = {"]
    for name in TABLES[:-2]:
        lines.append(f"        {{u\"{name}\", RegionNameTable(k{name.capitalize()})}},")
    lines += ["        {u\"zh\", RegionNameTable(kZhhant)},", "    };",
              "    for (const auto& entry : tables) {",
              "        if (languageCode == QStringView(entry.code)) return &entry.table;", "    }",
              "    return nullptr;", "}", "",
              "const RegionNameTable& simplifiedChineseRegionNames() {",
              "    static constexpr RegionNameTable table(kZhhans);", "    return table;", "}", "",
              "}  // namespace qm", ""]
    args.out.mkdir(parents=True, exist_ok=True)
    target = args.out / "region_name_data.cpp"
    text = "\n".join(lines)
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
