#!/usr/bin/env python3
"""Builds the describer's built-in message catalogs.

    build_catalogs.py --manifest catalogs.txt --defaults english_defaults.tsv \
        --resources out.cc --header english_defaults.h

The manifest names every built-in catalog ("<language>_<region> <source>"),
each source holds "<id><TAB><text>" lines (UTF-8; blank lines and lines
starting with "#" are skipped). Entries sharing a source are byte-identical
and share one array. Every catalog becomes the records "<id> <text>" + NUL in
source order, compressed as one gzip member with modification time 0, extra
flags 2 and operating system 3; the resource table lists the entries sorted
by the byte-wise order of their names, each with the MD5 of its bytes.

The English defaults table holds every message id of the catalogs, with its
text where the code shows it (an id alone on its line has none); the texts
become a header of constants the code takes its defaults from, and no catalog
may carry an id missing from the table.
"""

import argparse
import hashlib
import os
import struct
import sys
import zlib

CATALOG_PREFIX = "offline/routing/localization/"
CATALOG_SUFFIX = "/messages.offline_catalog"


class CatalogError(Exception):
    pass


def read_table(path, bare_ids=False):
    """The (id, text) rows of a source, in file order. With bare_ids a line may
    hold an id alone; its text is None."""
    rows = []
    seen = set()
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise CatalogError("%s: not UTF-8 (%s)" % (path, e))
    for number, line in enumerate(text.split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        key, tab, message = line.partition("\t")
        if not tab and bare_ids:
            message = None
        elif not tab:
            key = ""
        if not key.isdigit() or not key.isascii():
            raise CatalogError("%s:%d: expected <id><TAB><text>" % (path, number))
        if message is not None and ("\0" in message or "\r" in message):
            raise CatalogError("%s:%d: control character in the text" % (path, number))
        message_id = int(key)
        if message_id > 0x7FFFFFFF:
            raise CatalogError("%s:%d: id %d out of range" % (path, number, message_id))
        if message_id in seen:
            raise CatalogError("%s:%d: id %d given twice" % (path, number, message_id))
        seen.add(message_id)
        rows.append((message_id, message))
    return rows


def catalog_records(rows):
    return b"".join(b"%d " % i + t.encode("utf-8") + b"\0" for i, t in rows)


def gzip_member(data):
    """One gzip member: no name, mtime 0, XFL 2 (best compression), OS 3."""
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    body = deflate.compress(data) + deflate.flush()
    header = b"\x1f\x8b\x08\x00" + struct.pack("<I", 0) + b"\x02\x03"
    trailer = struct.pack("<II", zlib.crc32(data) & 0xFFFFFFFF, len(data) & 0xFFFFFFFF)
    return header + body + trailer


def read_manifest(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 2 or "_" not in parts[0]:
                raise CatalogError("%s:%d: expected <language>_<region> <source>" % (path, number))
            entries.append((parts[0], parts[1]))
    names = [CATALOG_PREFIX + e[0] + CATALOG_SUFFIX for e in entries]
    if len(set(names)) != len(names):
        raise CatalogError("%s: a catalog is named twice" % path)
    return entries


def c_bytes(data):
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    return "\n".join(lines) if lines else "    0,"


def c_string(text):
    out = []
    for b in text.encode("utf-8"):
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F and b != 0x3F:  # "?" is escaped: no trigraphs
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def collect(manifest_path, defaults_path):
    """The defaults, the table [(name bytes, source)] in name order and the
    compressed member of each source."""
    defaults = read_table(defaults_path, bare_ids=True)
    known = {i for i, _ in defaults}
    base = os.path.dirname(manifest_path)
    entries = read_manifest(manifest_path)
    members = {}  # source -> compressed bytes
    for _, source in entries:
        if source in members:
            continue
        rows = read_table(os.path.join(base, source))
        unknown = [i for i, _ in rows if i not in known]
        if unknown:
            raise CatalogError("%s: id %d has no English default" % (source, unknown[0]))
        members[source] = gzip_member(catalog_records(rows))
    table = sorted(((CATALOG_PREFIX + lr + CATALOG_SUFFIX).encode("utf-8"), src)
                   for lr, src in entries)
    return defaults, table, members


def build(manifest_path, defaults_path):
    """The resources source and the defaults header, as texts."""
    defaults, table, members = collect(manifest_path, defaults_path)
    sources = sorted(members)
    symbol = {s: "kCatalog%d" % n for n, s in enumerate(sources)}

    cc = ["// Generated by tools/describer_catalogs/build_catalogs.py; do not edit.",
          '#include "offline/routing/describer/resource_loader.h"', "",
          "namespace carmo_vzd_offline {", "namespace common {", "namespace {", ""]
    for s in sources:
        cc.append("// %s" % s)
        cc.append("const uint8_t %s[] = {\n%s\n};" % (symbol[s], c_bytes(members[s])))
    cc += ["", "}  // namespace", "",
           "const BuiltInResource BuiltInResources[] = {"]
    for name, s in table:
        digest = ", ".join("0x%02x" % b for b in hashlib.md5(members[s]).digest())
        cc.append("    {%s, %s, %d, {%s}}," % (c_string(name.decode("utf-8")), symbol[s],
                                                  len(members[s]), digest))
    cc += ["};", "const size_t kBuiltInResourceCount = %d;" % len(table), "",
           "}  // namespace common", "}  // namespace carmo_vzd_offline", ""]

    h = ["// Generated by tools/describer_catalogs/build_catalogs.py; do not edit.",
         "// Every message id of the describer with its English default.",
         "#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_ENGLISH_DEFAULTS_H_",
         "#define VZD_OFFLINE_ROUTING_DESCRIBER_ENGLISH_DEFAULTS_H_", "",
         "#include <stddef.h>", "#include <stdint.h>", "",
         "namespace wendric {", "",
         "struct DescriberMessage {", "  int32_t id;", "  const char* text;", "};", "",
         "constexpr DescriberMessage kEnglishDefaults[] = {"]
    for i, t in sorted(defaults):
        if t is not None:
            h.append("    {%d, %s}," % (i, c_string(t)))
    h += ["};", "",
          "// The id with its default; an id without one does not compile where",
          "// the result initialises a constexpr.",
          "constexpr DescriberMessage Message(int32_t id) {",
          "  size_t lo = 0, hi = sizeof(kEnglishDefaults) / sizeof(kEnglishDefaults[0]);",
          "  while (lo < hi) {",
          "    const size_t mid = lo + (hi - lo) / 2;",
          "    if (kEnglishDefaults[mid].id < id) {",
          "      lo = mid + 1;",
          "    } else {",
          "      hi = mid;",
          "    }",
          "  }",
          "  return lo < sizeof(kEnglishDefaults) / sizeof(kEnglishDefaults[0]) &&",
          "                 kEnglishDefaults[lo].id == id",
          "             ? kEnglishDefaults[lo]",
          "             : throw \"message id without an English default\";",
          "}", "",
          "}  // namespace wendric", "",
          "#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_ENGLISH_DEFAULTS_H_", ""]
    return "\n".join(cc), "\n".join(h)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--manifest", required=True)
    p.add_argument("--defaults", required=True)
    p.add_argument("--resources", required=True)
    p.add_argument("--header", required=True)
    a = p.parse_args(argv)
    try:
        cc, h = build(a.manifest, a.defaults)
    except CatalogError as e:
        print("build_catalogs: %s" % e, file=sys.stderr)
        return 1
    write_if_changed(a.resources, cc)
    write_if_changed(a.header, h)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
