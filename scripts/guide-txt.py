#!/usr/bin/env python3
"""Turns a Markdown guide of packaging/ into the plain text a Windows user
opens in Notepad: UTF-8 with a signature, CR LF line ends, no markup.

    python3 scripts/guide-txt.py GUIDE.md VERSION-LINE OUT.txt

Headings are underlined, tables become aligned columns (a Japanese character
is two columns wide, as in Notepad's fixed fonts), code blocks are indented,
and backticks, emphasis and link targets are dropped; a picture becomes its
caption and file name. VERSION-LINE goes right under the title.

Paragraphs and list items are wrapped at 78 columns, so that the guide reads
in a window of 80 without a scroll bar: English between words, Japanese
between any two characters but never before closing punctuation or after an
opening bracket, and a run of ASCII letters (a file name, an option) never
split. A table too wide for 78 columns becomes one entry per row, the first
cell above the others. Any line still wider (a code block) fails the guide.
"""
import os
import re
import sys
import unicodedata


LIMIT = 78
# A line never starts with these (closing marks, small kana, the long vowel mark)
# and never ends with the opening ones.
NO_START = set("、。，．,.）」』】〕〉》）]}!?！？：；:;・ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ％%")
NO_END = set("（「『【〔〈《([{")


# A code span of the source (`Tsurane.exe`, `C:\Program Files`) is kept on one line:
# it travels between these two marks through the wrapping.
KEEP, END_KEEP = "\x01", "\x02"


def width(text):
    return sum(0 if c in KEEP + END_KEEP else 2 if unicodedata.east_asian_width(c) in "WF" else 1
               for c in text)


def tokens(text):
    """The pieces a line may break between: a run of ASCII non-space
    characters, a run of spaces, or one other character."""
    return re.findall(KEEP + "[^" + END_KEEP + "]*" + END_KEEP + r"[!-~]*|[!-~]+| +|[^ !-~]", text)


def can_break(before, after):
    if before.isspace() or after.isspace():
        return True
    if after[0] in NO_START or before[-1] in NO_END:
        return False
    # Two ASCII runs touch only through a space, which is a token of its own.
    return True


def wrap(text, first, rest):
    """text wrapped at LIMIT columns; the first line starts with first, the
    others with rest (a hanging indent)."""
    toks = tokens(text)
    lines, line, cur = [], first, width(first)
    last_break = None  # (index in toks, line text before it) of the last allowed break
    i = 0
    pending = []
    while i < len(toks):
        t = toks[i]
        if pending and not can_break(pending[-1], t):
            pending.append(t)
        else:
            if pending:
                piece = "".join(pending)
                if cur + width(piece.rstrip()) > LIMIT and line.strip():
                    lines.append(line.rstrip())
                    piece = piece.lstrip()
                    line, cur = rest, width(rest)
                line += piece
                cur += width(piece)
            pending = [t]
        i += 1
    if pending:
        piece = "".join(pending)
        if cur + width(piece.rstrip()) > LIMIT and line.strip():
            lines.append(line.rstrip())
            piece = piece.lstrip()
            line = rest
        line += piece
    lines.append(line.rstrip())
    return [l.replace(KEEP, "").replace(END_KEEP, "") for l in lines]


BOLD_LINE = re.compile(r"^\*\*[^*]+\*\*$")
LIST_ITEM = re.compile(r"^(\s*)([-*]|\d+\.) +")


def paragraph(lines):
    """One paragraph or list item of the source, joined and wrapped."""
    m = LIST_ITEM.match(lines[0])
    if m:
        first = m.group(0)
        body = lines[0][m.end():]
    else:
        indent = re.match(r"^\s*", lines[0]).group(0)
        first = indent
        body = lines[0][len(indent):]
    for more in lines[1:]:
        more = more.strip()
        if not more:
            continue
        # Japanese joins without a space, English with one.
        if body and (width(body[-1]) == 2 or width(more[0]) == 2):
            body += more
        else:
            body += " " + more
    body = re.sub(r"`([^`]*)`", KEEP + r"\1" + END_KEEP, body)
    return wrap(inline(body), first, " " * width(first))


def inline(text):
    text = re.sub(r"!\[([^\]]*)\]\(([^)]*)\)", lambda m: f"{m.group(1)}: {os.path.basename(m.group(2))}", text)
    text = re.sub(r"\[([^\]]*)\]\(([^)]*)\)", r"\1", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    return text.replace("`", "")


def table(rows):
    cells = [[inline(c.strip()) for c in row.strip().strip("|").split("|")] for row in rows]
    cells = [r for r in cells if not all(re.fullmatch(r":?-+:?", c) for c in r)]
    widths = [max(width(r[i]) for r in cells) for i in range(len(cells[0]))]
    if 2 + sum(widths) + 2 * (len(widths) - 1) > LIMIT:
        out = []
        for r in cells[1:]:
            out += wrap(r[0], "  ", "  ")
            for c in r[1:]:
                out += wrap(c, "      ", "      ")
        return out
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
            if out and out[-1]:
                out.append("")  # a heading stands apart even where the source runs on
            out += [heading, "-" * width(heading)]
        elif re.fullmatch(r"<!--.*-->", line.strip()):
            pass  # a mark for the tools (the contents table's), not for the reader
        elif not line.strip():
            out.append("")
        else:
            # A paragraph or list item runs to a blank line, a block, or the next item.
            # A line in bold alone (a question of the troubleshooting) stands by itself.
            para = [line]
            i += 1
            while (i < len(lines) and lines[i].strip() and not lines[i].startswith(("```", "|", "#"))
                   and not LIST_ITEM.match(lines[i]) and not BOLD_LINE.match(line)
                   and not BOLD_LINE.match(lines[i])):
                para.append(lines[i])
                i += 1
            out += paragraph(para)
            continue
        i += 1
    return out


def check(lines, source):
    wide = [(n + 1, width(l)) for n, l in enumerate(lines) if width(l) > LIMIT]
    for n, w in wide:
        print(f"guide-txt.py: {source}: line {n} of the text is {w} columns wide (at most {LIMIT})",
              file=sys.stderr)
    return not wide


def main():
    source, version, target = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    out = convert(lines, version)
    if not check(out, source):
        sys.exit(1)
    text = "\r\n".join(out).rstrip() + "\r\n"
    with open(target, "w", encoding="utf-8-sig", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
