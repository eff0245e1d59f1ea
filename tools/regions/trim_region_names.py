#!/usr/bin/env python3
"""Trims the CLDR territory names to the tables the app ships (run by hand, not by the build).

    npm install --prefix /tmp/cldr cldr-localenames-full@46
    tools/regions/trim_region_names.py /tmp/cldr/node_modules/cldr-localenames-full app/l10n/data/regions

Writes one file per table: code -> name, or code -> {"name", "short", "variant"} where CLDR has
those forms. Simplified Chinese comes from the CLDR locale zh, Traditional from zh_Hant.
"""
import json
import sys
from pathlib import Path

TABLES = {lang: lang for lang in ["ar", "bn", "de", "en", "es", "fa", "fil", "fr", "hi", "id", "it", "ja", "jv",
                                   "km", "ko", "ms", "my", "pt", "ru", "ta", "te", "th", "tr", "ur", "vi"]}
TABLES.update({"zh_Hans": "zh", "zh_Hant": "zh-Hant"})
EXPECTED_ENGLISH = {"001": "world", "CZ": "Czechia", "MK": "North Macedonia", "HK": "Hong Kong SAR China"}


def territories(cldr, locale):
    path = cldr / "main" / locale / "territories.json"
    data = json.loads(path.read_text(encoding="utf-8"))
    return data["main"][locale]["localeDisplayNames"]["territories"]


def trim(names):
    table = {}
    for key in sorted(k for k in names if "-alt-" not in k):
        short, variant = names.get(f"{key}-alt-short"), names.get(f"{key}-alt-variant")
        if short is None and variant is None:
            table[key] = names[key]
        else:
            entry = {"name": names[key]}
            if short is not None:
                entry["short"] = short
            if variant is not None:
                entry["variant"] = variant
            table[key] = entry
    return table


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    cldr, out = Path(sys.argv[1]), Path(sys.argv[2])
    version = json.loads((cldr / "package.json").read_text(encoding="utf-8"))["version"]
    if not version.startswith("46."):
        print(f"CLDR {version}: the tables are taken from release 46", file=sys.stderr)
        return 1
    out.mkdir(parents=True, exist_ok=True)
    for name, locale in TABLES.items():
        table = trim(territories(cldr, locale))
        if name == "en":
            wrong = {code: text for code, text in EXPECTED_ENGLISH.items()
                     if (table[code]["name"] if isinstance(table[code], dict) else table[code]) != text}
            if wrong:
                print(f"unexpected English names: {wrong}", file=sys.stderr)
                return 1
        text = json.dumps(table, ensure_ascii=False, indent=1)
        (out / f"{name}.json").write_text(text + "\n", encoding="utf-8")
        print(f"{name}: {len(table)} entries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
