#!/usr/bin/env python3
"""Checks a shared library's dynamic symbol table against its declared exports.

Every defined dynamic symbol must match a declared name or shell pattern, every
declared plain name must be defined, and no --forbid name may appear. Each
--internal name must be defined in the library (its full symbol table) without
being exported.
"""
import argparse
import fnmatch
import subprocess
import sys


def defined_symbols(nm, lib, dynamic=True):
    out = subprocess.run([nm] + (["-D"] if dynamic else []) + ["--defined-only", lib],
                         check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3:
            names.add(parts[2].split("@")[0])
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("library")
    ap.add_argument("exports", help="file with one declared name or pattern a line")
    ap.add_argument("--forbid", action="append", default=[])
    ap.add_argument("--internal", action="append", default=[])
    ap.add_argument("--nm", default="nm", help="nm of the library's target")
    args = ap.parse_args()

    with open(args.exports) as f:
        declared = [l.strip() for l in f if l.strip()]
    patterns = [d for d in declared if any(c in d for c in "*?[")]
    plain = [d for d in declared if d not in patterns]
    found = defined_symbols(args.nm, args.library)

    problems = []
    for name in sorted(found):
        if name not in plain and not any(fnmatch.fnmatchcase(name, p) for p in patterns):
            problems.append("exported but not declared: " + name)
    for name in plain:
        if name not in found:
            problems.append("declared but not exported: " + name)
    for name in args.forbid:
        if name in found:
            problems.append("must not be exported: " + name)
    if args.internal:
        linked = defined_symbols(args.nm, args.library, dynamic=False)
        for name in args.internal:
            if name in found:
                problems.append("must not be exported: " + name)
            elif name not in linked:
                problems.append("not linked in: " + name)

    for p in problems:
        print(p)
    print("%s: %d exported symbols, %d declared, %d problems"
          % (args.library, len(found), len(declared), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
