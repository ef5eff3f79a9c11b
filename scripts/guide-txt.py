#!/usr/bin/env python3
"""Turns a Markdown guide of packaging/ into the plain text a Windows user
opens in Notepad: UTF-8 with a signature, CR LF line ends, no markup.

    python3 scripts/guide-txt.py GUIDE.md VERSION-LINE OUT.txt

Headings are underlined, tables become aligned columns (a Japanese character
is two columns wide, as in Notepad's fixed fonts), code blocks are indented,
and backticks, emphasis and link targets are dropped; a picture becomes its
caption and file name. VERSION-LINE goes right under the title.
"""
import os
import re
import sys
import unicodedata


def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def inline(text):
    text = re.sub(r"!\[([^\]]*)\]\(([^)]*)\)", lambda m: f"{m.group(1)}: {os.path.basename(m.group(2))}", text)
    text = re.sub(r"\[([^\]]*)\]\(([^)]*)\)", r"\1", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    return text.replace("`", "")


def table(rows):
    cells = [[inline(c.strip()) for c in row.strip().strip("|").split("|")] for row in rows]
    cells = [r for r in cells if not all(re.fullmatch(r":?-+:?", c) for c in r)]
    widths = [max(width(r[i]) for r in cells) for i in range(len(cells[0]))]
    out = []
    for n, r in enumerate(cells):
        line = "  ".join(c + " " * (widths[i] - width(c)) for i, c in enumerate(r))
        out.append("  " + line.rstrip())
        if n == 0:
            out.append("  " + "  ".join("-" * w for w in widths))
    return out


def convert(lines, version):
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                out.append("    " + lines[i])
                i += 1
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i])
                i += 1
            out.extend(table(rows))
            continue
        elif line.startswith("# "):
            title = inline(line[2:])
            out += [title, "=" * width(title), version]
        elif line.startswith("## "):
            heading = inline(line[3:])
            out += [heading, "-" * width(heading)]
        else:
            out.append(inline(line))
        i += 1
    return out


def main():
    source, version, target = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    text = "\r\n".join(convert(lines, version)).rstrip() + "\r\n"
    with open(target, "w", encoding="utf-8-sig", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
