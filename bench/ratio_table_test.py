#!/usr/bin/env python3
"""Runs ratio_table.py over small result directories: whole reports give their
ratio rows, and a damaged report is named on the table without stopping it."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ratio_table.py")


def report(*benchmarks):
    return json.dumps({"context": {}, "benchmarks": list(benchmarks)})


def median(name, real_time, unit="ns"):
    return {"name": name + "_median", "run_name": name, "run_type": "aggregate",
            "aggregate_name": "median", "real_time": real_time, "time_unit": unit}


GOOD = report(median("BM_Ours/8", 3.0), median("BM_Base/8", 2.0),
              median("BM_Ours/9", 1.0, "us"), median("BM_Base/9", 4000.0))


class RatioTableTest(unittest.TestCase):
    def run_table(self, files, *binaries):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "pairs.tsv"), "w") as f:
                f.write("# comment\n")
                for binary in files:
                    f.write(f"{binary}\tBM_Ours/(\\d+)\tBM_Base/\\1\n")
            for binary, text in files.items():
                with open(os.path.join(d, binary + ".json"), "w") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, SCRIPT, os.path.join(d, "pairs.tsv"), d,
                                   *binaries], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def test_ratios_of_medians_across_time_units(self):
        out = self.run_table({"a": GOOD})
        self.assertRegex(out, r"BM_Ours/8\s+vs\s+BM_Base/8\s+1\.50")
        self.assertRegex(out, r"BM_Ours/9\s+vs\s+BM_Base/9\s+0\.25")

    def test_damaged_files_are_reported_and_the_rest_still_printed(self):
        cases = {
            "truncated": GOOD[: len(GOOD) // 2],
            "empty": "",
            "not_utf8": "\xff\xfe",
            "benchmarks_not_a_list": json.dumps({"benchmarks": 3}),
            "entry_not_an_object": report(7),
            "missing_time": report({"name": "BM_Ours/8", "run_type": "iteration"}),
            "unknown_unit": report(median("BM_Ours/8", 1.0, "fortnights")),
        }
        out = self.run_table({"good": GOOD, **cases})
        for binary in cases:
            with self.subTest(binary):
                self.assertRegex(out, rf"\n  {binary}: damaged result file .*{binary}\.json")
        self.assertRegex(out, r"good\n\s+BM_Ours/8\s+vs\s+BM_Base/8\s+1\.50")

    def test_zero_baseline_gives_no_row(self):
        out = self.run_table({"a": report(median("BM_Ours/8", 3.0), median("BM_Base/8", 0.0))})
        self.assertIn("no benchmark with a baseline ran", out)

    def test_only_named_binaries_are_read(self):
        out = self.run_table({"a": GOOD, "b": GOOD[:10]}, "a")
        self.assertNotIn("damaged", out)
        self.assertIn("BM_Ours/8", out)


if __name__ == "__main__":
    unittest.main()
