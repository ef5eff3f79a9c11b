#!/usr/bin/env python3
"""Zips a folder for Windows users of a Japanese host:

    python3 scripts/zip-dist.py ZIP FOLDER

and makes the contents tables of the guides from the same folder:

    python3 scripts/zip-dist.py --contents [--check] FOLDER DOC.md...

Each DOC's table between the lines "<!-- contents -->" and
"<!-- /contents -->" is rewritten with one row per file of FOLDER, in the
order and with the words of packaging/contents.tsv (Japanese for a DOC
whose name ends in ".ja.md"). A file without a row there, or a row without
its file, fails. With --check nothing is written, and a DOC whose table
differs fails, so that the tables cannot drift from what the zip holds.

Every name is stored in code page 932, which Explorer and the usual
archivers of a Japanese Windows read without any flag, from Windows 7 on;
an Info-ZIP Unicode Path field (0x7075) beside it carries the same name in
UTF-8 for archivers that read it (7-Zip, Info-ZIP unzip). Entries are
sorted by name.
"""
import os
import struct
import sys
import zipfile
import zlib


class Cp932Info(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode("cp932"), self.flag_bits


def unicode_path_field(name):
    stored = name.encode("cp932")
    utf8 = name.encode("utf-8")
    body = struct.pack("<BI", 1, zlib.crc32(stored) & 0xFFFFFFFF) + utf8
    return struct.pack("<HH", 0x7075, len(body)) + body


def zip_names(folder):
    """The names the zip stores for the folder's files, sorted."""
    base = os.path.dirname(os.path.abspath(folder))
    paths = []
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames.sort()
        paths += [os.path.join(dirpath, f) for f in sorted(filenames)]
    return paths, [os.path.relpath(p, base).replace(os.sep, "/") for p in paths]


def contents_rows(folder):
    """(file, English, Japanese) for every file of the folder, in the
    described order; an error text when files and rows differ."""
    described = []
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "contents.tsv")
    with open(here, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                described.append(tuple(line.split("\t")))
    files = [n.split("/", 1)[1] for n in zip_names(folder)[1]]
    missing = [f for f in files if f not in [d[0] for d in described]]
    extra = [d[0] for d in described if d[0] not in files]
    errors = [f"{f}: in the zip, but packaging/contents.tsv has no row for it" for f in missing]
    errors += [f"{f}: a row of packaging/contents.tsv, but not in the zip" for f in extra]
    return [d for d in described if d[0] in files], errors


def contents_table(rows, japanese):
    head = ["| ファイル | 内容 |", "|---|---|"] if japanese else ["| file | what it is |", "|---|---|"]
    return head + [f"| `{name}` | {ja if japanese else en} |" for name, en, ja in rows]


def contents(args):
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    folder, docs = args[0], args[1:]
    rows, errors = contents_rows(folder)
    for doc in docs:
        with open(doc, encoding="utf-8") as f:
            lines = f.read().split("\n")
        try:
            start, end = lines.index("<!-- contents -->"), lines.index("<!-- /contents -->")
        except ValueError:
            errors.append(f"{doc}: no <!-- contents --> ... <!-- /contents --> lines")
            continue
        table = contents_table(rows, doc.endswith(".ja.md"))
        if lines[start + 1:end] == table:
            continue
        if check:
            errors.append(f"{doc}: its contents table is not the zip's (python3 scripts/zip-dist.py --contents "
                          f"{folder} {doc} writes it)")
            continue
        with open(doc, "w", encoding="utf-8", newline="") as f:
            f.write("\n".join(lines[:start + 1] + table + lines[end:]))
    for e in errors:
        print(f"zip-dist.py: {e}", file=sys.stderr)
    sys.exit(1 if errors else 0)


def main():
    if sys.argv[1:2] == ["--contents"]:
        contents(sys.argv[2:])
    target, folder = sys.argv[1:3]
    base = os.path.dirname(os.path.abspath(folder))
    paths = []
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames.sort()
        paths += [os.path.join(dirpath, f) for f in sorted(filenames)]
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for path in paths:
            name = os.path.relpath(path, base).replace(os.sep, "/")
            info = Cp932Info.from_file(path, name)
            info.__class__ = Cp932Info
            info.compress_type = zipfile.ZIP_DEFLATED
            if any(ord(c) > 127 for c in name):
                info.extra = unicode_path_field(name)
            with open(path, "rb") as f:
                z.writestr(info, f.read())


if __name__ == "__main__":
    main()
