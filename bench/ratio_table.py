#!/usr/bin/env python3
"""Prints, for every benchmark that has a baseline in the same binary, the
ratio of its median time to the baseline's median time.

Usage: ratio_table.py BASELINES.tsv RESULTS_DIR [BINARY...]
(with binaries named, only their results are read)

BASELINES.tsv holds one pair per line: binary, a regular expression that
matches whole benchmark names, and the baseline's name with \\1.. standing
for the groups of the match. Lines starting with # are comments. A benchmark
that several lines match gets a row for each baseline. A result file that
cannot be read (for example one cut short by a crashing binary) is reported
on the table and skipped.
"""
import json
import os
import re
import sys


def read_pairs(path):
    pairs = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3:
                sys.exit(f"{path}:{number}: expected 3 tab-separated fields, got {len(fields)}")
            pairs.append((fields[0], re.compile(fields[1]), fields[2]))
    return pairs


class DamagedResults(Exception):
    pass


def read_medians(path):
    """Median real time (ns) per benchmark; a run without repetitions gives
    its single iteration result instead. Raises DamagedResults when the file
    is not a whole Google Benchmark report."""
    try:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        return medians_of(report)
    except (OSError, UnicodeDecodeError, ValueError, KeyError, TypeError, AttributeError) as e:
        raise DamagedResults(f"{type(e).__name__}: {e}") from e


def medians_of(report):
    medians, singles = {}, {}
    benchmarks = report.get("benchmarks", [])
    if not isinstance(benchmarks, list):
        raise TypeError("\"benchmarks\" is not a list")
    for b in benchmarks:
        if b.get("error_occurred"):
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[b["run_name"]] = b["real_time"] * scale
        else:
            singles.setdefault(b.get("run_name", b["name"]), b["real_time"] * scale)
    for name, t in singles.items():
        medians.setdefault(name, t)
    return medians


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pairs = read_pairs(sys.argv[1])
    wanted = set(sys.argv[3:])
    rows, damaged = [], []
    for binary in sorted({p[0] for p in pairs}):
        if wanted and binary not in wanted:
            continue
        path = os.path.join(sys.argv[2], binary + ".json")
        if not os.path.exists(path):
            continue
        try:
            medians = read_medians(path)
        except DamagedResults as e:
            damaged.append((binary, path, str(e)))
            continue
        for name in sorted(medians):
            for pair_binary, pattern, replacement in pairs:
                if pair_binary != binary:
                    continue
                m = pattern.fullmatch(name)
                if not m:
                    continue
                baseline = m.expand(replacement)
                if medians.get(baseline, 0) > 0:
                    rows.append((binary, name, baseline, medians[name] / medians[baseline]))
    print()
    print("== ratio to baseline (median time of ours / median time of baseline; < 1 is faster)")
    for binary, path, reason in damaged:
        print(f"  {binary}: damaged result file {path} ({reason}), skipped")
    if not rows:
        print("  no benchmark with a baseline ran")
        return
    width = max(len(r[1]) for r in rows)
    base_width = max(len(r[2]) for r in rows)
    current = None
    for binary, name, baseline, ratio in rows:
        if binary != current:
            print(f"  {binary}")
            current = binary
        print(f"    {name:<{width}}  vs  {baseline:<{base_width}}  {ratio:7.2f}")


if __name__ == "__main__":
    main()
