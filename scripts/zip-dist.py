#!/usr/bin/env python3
"""Zips a folder for Windows users of a Japanese host:

    python3 scripts/zip-dist.py ZIP FOLDER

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


def main():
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
