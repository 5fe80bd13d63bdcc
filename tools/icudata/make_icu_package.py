#!/usr/bin/env python3
"""Builds the ICU locale-data package that libvzd-jni carries.

    make_icu_package.py --archive libicudata.a --icupkg icupkg --version 72 --output out.dat
    make_icu_package.py --empty --icupkg icupkg --version 72 --output out.dat

Reads the common-data package of the installed ICU (the icudtNN_dat symbol of
the object in ICU's static data archive), keeps the bundles that number,
plural and message formatting read, and writes them as a new package with
ICU's icupkg. With --empty it writes a package without entries (the data of
the tests' stand-in for ICU's data library).

Kept: "root", every locale bundle of the main tree (language, script, region
and variant subtags), and the supporting bundles below. Nothing of the other
trees (collation, break iteration, conversion, names, units, zones) beyond
the currency tree's root and pool, without which ICU cannot make a number
format, and the time zone type table that keyword conversion reads.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SUPPORTING = [
    "root.res", "genderList.res", "keyTypeData.res", "likelySubtags.res",
    "metadata.res", "numberingSystems.res", "plurals.res", "pool.res",
    "supplementalData.res",
    # Read by this ICU's plural rules and number formatting.
    "pluralRanges.res", "curr/root.res", "curr/pool.res",
    # Read when a locale ID is made from a language tag with keywords
    # ("de-u-co-phonebk"): the keyword table aliases its time zone types here.
    "timezoneTypes.res",
]

# A locale ID: a language, then script, region (letters or digits) and
# variant subtags. Supporting bundles (camel case, "pool", "res_index") do not
# match.
LOCALE_BUNDLE = re.compile(
    r"^[a-z]{2,3}(_([A-Z][a-z]{3}|[A-Z]{2}|[0-9]{3}|[A-Z0-9]{4,}))*\.res$")


class Error(Exception):
    pass


def archive_members(data):
    """Yields (name, bytes) of each member of a System V / GNU ar archive."""
    if not data.startswith(b"!<arch>\n"):
        raise Error("not an ar archive")
    pos = 8
    long_names = b""
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode("ascii").rstrip()
        size = int(header[48:58].decode("ascii").strip())
        body = data[pos + 60:pos + 60 + size]
        if len(body) != size:
            raise Error("archive member cut short")
        pos += 60 + size + (size & 1)
        if name == "//":
            long_names = body
            continue
        if name in ("/", "/SYM64/"):
            continue
        if name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            name = long_names[start:long_names.index(b"/\n", start)].decode("ascii")
        yield name.rstrip("/"), body


def elf_symbol_bytes(obj, symbol):
    """The bytes of a defined symbol of an ELF relocatable object."""
    if obj[:4] != b"\x7fELF":
        raise Error("not an ELF object")
    wide = obj[4] == 2
    order = "<" if obj[5] == 1 else ">"
    if wide:
        shoff, = struct.unpack_from(order + "Q", obj, 0x28)
        shentsize, shnum = struct.unpack_from(order + "HH", obj, 0x3A)
    else:
        shoff, = struct.unpack_from(order + "I", obj, 0x20)
        shentsize, shnum = struct.unpack_from(order + "HH", obj, 0x2E)

    def section(i):
        at = shoff + i * shentsize
        if wide:
            _, kind, _, _, offset, size, link, _, _, entsize = struct.unpack_from(
                order + "IIQQQQIIQQ", obj, at)
        else:
            _, kind, _, _, offset, size, link, _, _, entsize = struct.unpack_from(
                order + "IIIIIIIIII", obj, at)
        return kind, offset, size, link, entsize

    for i in range(shnum):
        kind, offset, size, link, entsize = section(i)
        if kind != 2:  # SHT_SYMTAB
            continue
        _, str_offset, _, _, _ = section(link)
        for at in range(offset, offset + size, entsize):
            if wide:
                name, _, _, shndx, value, length = struct.unpack_from(order + "IBBHQQ", obj, at)
            else:
                name, value, length, _, _, shndx = struct.unpack_from(order + "IIIBBH", obj, at)
            end = obj.index(b"\0", str_offset + name)
            if obj[str_offset + name:end].decode("ascii") != symbol:
                continue
            if shndx == 0 or shndx >= shnum:
                raise Error("%s is not defined in a section" % symbol)
            _, data_offset, data_size, _, _ = section(shndx)
            if value + length > data_size:
                raise Error("%s runs past its section" % symbol)
            return obj[data_offset + value:data_offset + value + length]
    raise Error("no symbol " + symbol)


def installed_package(archive, version):
    symbol = "icudt%s_dat" % version
    with open(archive, "rb") as f:
        members = list(archive_members(f.read()))
    for name, body in members:
        if name.endswith(".o"):
            try:
                return elf_symbol_bytes(body, symbol)
            except Error:
                continue
    raise Error("%s: no object defines %s" % (archive, symbol))


def check_package(data, prefix):
    """Checks the common-data header and that entries are named prefix/..."""
    if len(data) < 32:
        raise Error("package too short")
    header_size, magic1, magic2 = struct.unpack_from("<HBB", data, 0)
    is_big_endian, charset = data[8], data[9]
    if (magic1, magic2) != (0xDA, 0x27) or is_big_endian or charset:
        raise Error("not a little-endian ASCII ICU data file")
    if data[12:16] != b"CmnD" or data[16] != 1:
        raise Error("not a common-data package of format version 1")
    count, = struct.unpack_from("<I", data, header_size)
    if count:
        name_offset, = struct.unpack_from("<I", data, header_size + 4)
        at = header_size + name_offset
        first = data[at:data.index(b"\0", at)].decode("ascii")
        if not first.startswith(prefix + "/"):
            raise Error("entry %s is not in %s" % (first, prefix))
    return count


def icupkg(tool, *args):
    subprocess.run([tool] + list(args), check=True, stdout=subprocess.DEVNULL)


def kept_entries(items):
    missing = [s for s in SUPPORTING if s not in items]
    if missing:
        raise Error("the installed package lacks " + ", ".join(missing))
    locales = sorted(i for i in items if LOCALE_BUNDLE.match(i))
    return SUPPORTING + locales, len(locales)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--archive", help="ICU's static data archive (libicudata.a)")
    ap.add_argument("--empty", action="store_true", help="write a package without entries")
    ap.add_argument("--icupkg", required=True)
    ap.add_argument("--version", required=True, help="ICU's major version")
    ap.add_argument("--output", required=True)
    args = ap.parse_args()
    if not args.empty and not args.archive:
        ap.error("--archive is needed unless --empty")

    prefix = "icudt%sl" % args.version
    with tempfile.TemporaryDirectory() as work:
        # icupkg wants each package's file named after its entries' prefix.
        source = os.path.join(work, "in", prefix + ".dat")
        made = os.path.join(work, "out", prefix + ".dat")
        os.makedirs(os.path.dirname(source))
        os.makedirs(os.path.dirname(made))
        if args.empty:
            icupkg(args.icupkg, "new", made)
            kept, locales = [], 0
        else:
            package = installed_package(args.archive, args.version)
            check_package(package, prefix)
            with open(source, "wb") as f:
                f.write(package)
            listing = subprocess.run([args.icupkg, "-l", source], check=True,
                                     capture_output=True, text=True).stdout
            items = set(listing.split())
            kept, locales = kept_entries(items)
            removed = os.path.join(work, "removed.txt")
            with open(removed, "w") as f:
                f.write("".join(i + "\n" for i in sorted(items - set(kept))))
            icupkg(args.icupkg, "-r", removed, source, made)
        with open(made, "rb") as f:
            data = f.read()
        count = check_package(data, prefix)
        if count != len(kept):
            raise Error("icupkg wrote %d entries, %d kept" % (count, len(kept)))
        partial = args.output + ".part"
        shutil.copyfile(made, partial)
        os.replace(partial, args.output)
    print("ICU data package %s: %d entries (%d locale bundles), %d bytes"
          % (prefix, count, locales, len(data)))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (Error, OSError, subprocess.CalledProcessError, ValueError, struct.error) as e:
        print("make_icu_package.py: %s" % e, file=sys.stderr)
        sys.exit(1)
