#!/usr/bin/env python3
"""Checks of the catalog tool on small fixtures written by the test."""

import gzip
import hashlib
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_catalogs  # noqa: E402


class BuildCatalogsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def build(self, manifest, sources, defaults="5\tnorth\n6\teast\n7\n"):
        for name, text in sources.items():
            self.write(name, text)
        return (self.write("catalogs.txt", manifest), self.write("defaults.tsv", defaults))

    def test_members_order_and_digests(self):
        m, d = self.build("zz_ALL z.tsv\nes_MX es.tsv\nes_AR es.tsv\nde_ALL de.tsv\n",
                          {"z.tsv": "", "es.tsv": "# comment\n6\teste\n5\tnorte\n",
                           "de.tsv": "5\tnörd\n"})
        _, table, members = build_catalogs.collect(m, d)
        names = [n for n, _ in table]
        self.assertEqual(sorted(names), names)
        self.assertEqual(b"offline/routing/localization/de_ALL/messages.offline_catalog", names[0])
        es = members["es.tsv"]
        self.assertEqual(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", es[:10])
        self.assertEqual("6 este\0" "5 norte\0".encode(), gzip.decompress(es))
        self.assertEqual("5 nörd\0".encode(), gzip.decompress(members["de.tsv"]))
        self.assertEqual(b"", gzip.decompress(members["z.tsv"]))
        cc, header = build_catalogs.build(m, d)
        # es_AR and es_MX share one array, each entry carries its MD5
        digest = ", ".join("0x%02x" % b for b in hashlib.md5(es).digest())
        self.assertEqual(2, cc.count(digest))
        self.assertIn("kBuiltInResourceCount = 4;", cc)
        self.assertLess(cc.index("es_AR"), cc.index("es_MX"))
        self.assertIn('{5, "north"}', header)
        self.assertNotIn("{7,", header)  # a catalog id the code never shows
        m2, d2 = self.build("de_ALL de2.tsv\n", {"de2.tsv": "7\tsieben\n"})
        build_catalogs.build(m2, d2)
        self.assertEqual('"n\\303\\266rd\\077\\""', build_catalogs.c_string('nörd?"'))

    def test_refusals(self):
        cases = [
            ("de_ALL de.tsv\n", {"de.tsv": "8\tacht\n"}, "id 8 has no English default"),
            ("de_ALL de.tsv\n", {"de.tsv": "5\n"}, "expected <id><TAB><text>"),
            ("de_ALL de.tsv\n", {"de.tsv": "5\tx\n5\ty\n"}, "id 5 given twice"),
            ("de_ALL de.tsv\n", {"de.tsv": "five\tx\n"}, "expected <id><TAB><text>"),
            ("de_ALL de.tsv\nde_ALL de.tsv\n", {"de.tsv": ""}, "named twice"),
            ("deALL de.tsv\n", {"de.tsv": ""}, "expected <language>_<region>"),
        ]
        for manifest, sources, message in cases:
            m, d = self.build(manifest, sources)
            with self.assertRaises(build_catalogs.CatalogError) as e:
                build_catalogs.build(m, d)
            self.assertIn(message, str(e.exception))


class BuiltInCatalogsTest(unittest.TestCase):
    """The checked-in catalogs as the build compiles them."""

    def test_table(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        catalogs = os.path.join(root, "libvzd-jni", "offline", "routing", "describer", "catalogs")
        manifest = os.path.join(catalogs, "catalogs.txt")
        defaults = os.path.join(catalogs, "english_defaults.tsv")
        _, table, members = build_catalogs.collect(manifest, defaults)
        self.assertEqual(81, len(table))
        names = [n for n, _ in table]
        self.assertEqual(sorted(names), names)
        cc, _ = build_catalogs.build(manifest, defaults)
        for name, source in table:
            member = members[source]
            self.assertEqual(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", member[:10])
            gzip.decompress(member)
            digest = ", ".join("0x%02x" % b for b in hashlib.md5(member).digest())
            self.assertIn('%s, %s, %d, {%s}},' % (build_catalogs.c_string(name.decode()),
                                                   "kCatalog%d" % sorted(members).index(source),
                                                   len(member), digest), cc)
        by_name = {n.decode().split("/")[3]: s for n, s in table}
        for group in (["es_419", "es_AR", "es_CL", "es_MX", "es_US"], ["pt_ALL", "pt-PT_ALL"],
                      ["zh_ALL", "zh-CN_ALL"], ["he_ALL", "iw_ALL"], ["fil_ALL", "tl_ALL"]):
            self.assertEqual({by_name[group[0]]}, {by_name[g] for g in group})
        self.assertEqual(73, len(members))
        # the 711 ids the catalogs use, texts or not, and the code's own
        ids = {i for i, _ in build_catalogs.read_table(defaults, bare_ids=True)}
        self.assertEqual(714, len(ids))


if __name__ == "__main__":
    unittest.main()
