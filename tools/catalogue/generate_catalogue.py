#!/usr/bin/env python3
"""Turns the per-language catalogue files into C++ at build time.

en.json defines every message key: its text (or plural forms) with {name} markers and
the kinds of its values. Every other language file maps the same keys to its text, its
plural forms, or "" while the text is still missing (the class then answers in English).

Out come app/l10n/app_localizations.{h,cpp} with one operation per key, and one source per
language holding that language's texts as constant tables; markers become private-use
characters, so nothing is parsed when the app runs.
"""
import argparse
import json
import re
import sys
from pathlib import Path

LANGUAGES = ["ar", "bn", "de", "en", "es", "fa", "fil", "fr", "hi", "id", "it", "ja", "jv", "km",
             "ko", "ms", "my", "pt", "ru", "ta", "te", "th", "tr", "ur", "vi", "zh_SG", "zh"]
PLURAL_FORMS = ["zero", "one", "two", "few", "many", "other"]
CPP_TYPES = {"int": "qint64", "number": "double", "text": "const QString&", "value": "const QVariant&"}
ARGUMENT = {"int": "QString::number({})", "text": "{}", "value": "{}.toString()"}
MARKER_BASE = 0xE000
RESERVED = {"and", "continue"}
MARKER = re.compile(r"\{(\w+)\}")


class CatalogueError(Exception):
    pass


def class_name(lang):
    return "Catalogue" + "".join(part.capitalize() for part in lang.split("_"))


def method_name(key):
    return key + "_" if key in RESERVED else key


class Key:
    def __init__(self, name, entry):
        self.name = name
        if isinstance(entry, str):
            entry = {"text": entry}
        self.values = list(entry.get("values", {}).items())
        for value, kind in self.values:
            if kind not in CPP_TYPES:
                raise CatalogueError(f"{name}: unknown kind {kind!r} of {value}")
        self.plural = "plural" in entry
        if self.plural:
            if len(self.values) != 1:
                raise CatalogueError(f"{name}: a plural key takes exactly one count")
            self.english = entry["plural"]
        else:
            self.english = entry["text"]
        forms = self.english.values() if self.plural else [self.english]
        if not all(isinstance(text, str) and text for text in forms) or (self.plural and "other" not in self.english):
            raise CatalogueError(f"{name}: the English text must be given")

    def value_index(self, marker):
        for index, (value, _) in enumerate(self.values):
            if value == marker:
                return index
        return None


def encode(key, text, where):
    """The text as a C++ u"" literal, each {name} replaced by its value's marker."""
    out = []
    pos = 0
    for match in MARKER.finditer(text):
        out.append(escape(text[pos:match.start()], where))
        index = key.value_index(match.group(1))
        if index is None or (key.plural and key.values[0][1] == "number"):
            raise CatalogueError(f"{where}: {{{match.group(1)}}} is not a value of {key.name}")
        out.append("\\u%04X" % (MARKER_BASE + index))
        pos = match.end()
    out.append(escape(text[pos:], where))
    return 'u"' + "".join(out) + '"'


def escape(text, where):
    out = []
    for ch in text:
        if MARKER_BASE <= ord(ch) < MARKER_BASE + 16:
            raise CatalogueError(f"{where}: the text holds a reserved character")
        if ch == "\\" or ch == '"':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20:
            raise CatalogueError(f"{where}: control character in the text")
        else:
            out.append(ch)
    return "".join(out)


def literal(key, text, where):
    return "{}" if text in (None, "") else encode(key, text, where)


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, json.JSONDecodeError) as error:
        raise CatalogueError(f"{path}: {error}")


def read_catalogue(data_dir, codes):
    keys = [Key(name, entry) for name, entry in load(data_dir / "en.json").items()]
    by_name = {key.name: key for key in keys}
    languages = {}
    for lang in codes:
        if lang == "en":
            languages[lang] = {key.name: key.english for key in keys}
            continue
        texts = load(data_dir / f"{lang}.json")
        unknown = sorted(set(texts) - set(by_name))
        if unknown:
            raise CatalogueError(f"{lang}.json: keys unknown in English: {', '.join(unknown)}")
        for name, text in texts.items():
            key = by_name[name]
            if text == "":
                continue
            if key.plural != isinstance(text, dict):
                raise CatalogueError(f"{lang}.json: {name} must be {'plural forms' if key.plural else 'a text'}")
            if key.plural and (set(text) - set(PLURAL_FORMS) or "other" not in text):
                raise CatalogueError(f"{lang}.json: {name} needs an other form and only known forms")
        languages[lang] = texts
    return keys, languages


def signature(key):
    return ", ".join(f"{CPP_TYPES[kind]} {value}" for value, kind in key.values)


def summary(key):
    text = key.english["other"] if key.plural else key.english
    text = text.replace("\n", " ")
    return ("plural: " if key.plural else "") + (text if len(text) <= 90 else text[:87] + "...")


def write_if_changed(path, text):
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8")


HEADER = """// Generated from app/l10n/data by tools/catalogue/generate_catalogue.py; do not edit.
#pragma once

#include <QString>
#include <QVariant>

namespace qm {

struct CatalogueTexts;

// The message catalogue of one language. Screens get it from catalogueOf(widget).
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // "zh_SG" for Simplified Chinese, otherwise the language code.
    const QString& localeName() const { return m_localeName; }

%(methods)s
protected:
    AppLocalizations(QString localeName, const CatalogueTexts& texts);

private:
    const QString m_localeName;
    const CatalogueTexts& m_texts;
};

%(classes)s
}  // namespace qm
"""


def generate(keys, languages, out_dir):
    plural_index = {}
    for key in keys:
        if key.plural:
            plural_index[key.name] = len(plural_index)

    methods = "\n".join(f"    // {summary(k)}\n    QString {method_name(k.name)}({signature(k)}) const;" for k in keys)
    classes = "\n".join(f"class {class_name(lang)} final : public AppLocalizations {{\npublic:\n"
                        f"    {class_name(lang)}();\n}};\n" for lang in languages)
    header_dir = out_dir / "app" / "l10n"
    header_dir.mkdir(parents=True, exist_ok=True)
    write_if_changed(header_dir / "app_localizations.h", HEADER % {"methods": methods, "classes": classes})

    body = ["// Generated from app/l10n/data by tools/catalogue/generate_catalogue.py; do not edit.",
            '#include "app/l10n/app_localizations.h"', '#include "app/l10n/catalogue_texts.h"', "",
            "namespace qm {", "",
            "AppLocalizations::AppLocalizations(QString localeName, const CatalogueTexts& texts)",
            "    : m_localeName(std::move(localeName)), m_texts(texts) {}", ""]
    for index, key in enumerate(keys):
        head = f"QString AppLocalizations::{method_name(key.name)}({signature(key)}) const {{"
        args = ", ".join(ARGUMENT[kind].format(value) for value, kind in key.values if kind != "number")
        if key.plural:
            count = key.values[0][0]
            call = f"pluralMessage(m_texts, m_localeName, {index}, {plural_index[key.name]}, {count}, {{{args}}})"
        elif key.values:
            call = f"composedMessage(m_texts, {index}, {{{args}}})"
        else:
            call = f"constantMessage(m_texts, {index})"
        body += [head, f"    return {call};", "}", ""]
    body += ["}  // namespace qm", ""]
    write_if_changed(out_dir / "app_localizations.cpp", "\n".join(body))

    for lang, texts in languages.items():
        rows, plurals = [], []
        for key in keys:
            value = texts.get(key.name, "")
            where = f"{lang}.json: {key.name}"
            if key.plural:
                forms = value if isinstance(value, dict) else {}
                rows.append(f"    {literal(key, forms.get('other'), where)},  // {key.name}")
                plurals.append("    {" + ", ".join(literal(key, forms.get(form), where)
                                                    for form in PLURAL_FORMS[:-1]) + f"}},  // {key.name}")
            else:
                rows.append(f"    {literal(key, value, where)},  // {key.name}")
        cls = class_name(lang)
        if lang == "en":
            table, definition = "kEnglishCatalogueTexts", []
            exported = ["const CatalogueTexts kEnglishCatalogueTexts{kMessages, kPlurals};", ""]
        else:
            table, exported = "kTexts", []
            definition = ["constexpr CatalogueTexts kTexts{kMessages, kPlurals};", ""]
        source = ["// Generated from app/l10n/data by tools/catalogue/generate_catalogue.py; do not edit.",
                  '#include "app/l10n/app_localizations.h"', '#include "app/l10n/catalogue_texts.h"', "",
                  "namespace qm {", "namespace {", "",
                  f"constexpr std::u16string_view kMessages[{len(keys)}] = {{", *rows, "};", "",
                  f"constexpr PluralForms kPlurals[{len(plural_index)}] = {{", *plurals, "};", "",
                  *definition, "}  // namespace", "", *exported,
                  f'{cls}::{cls}() : AppLocalizations(QStringLiteral("{lang}"), {table}) {{}}',
                  "", "}  // namespace qm", ""]
        write_if_changed(out_dir / f"catalogue_{lang.lower()}.cpp", "\n".join(source))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    # Tests generate a small catalogue of their own; English, which the others fall back to, is always in it.
    parser.add_argument("--languages", nargs="+", default=LANGUAGES)
    args = parser.parse_args()
    codes = args.languages if "en" in args.languages else ["en", *args.languages]
    try:
        keys, languages = read_catalogue(args.data, codes)
        args.out.mkdir(parents=True, exist_ok=True)
        generate(keys, languages, args.out)
    except CatalogueError as error:
        print(f"catalogue: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
