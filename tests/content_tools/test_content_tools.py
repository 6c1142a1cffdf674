"""The content tools' own logic, without making any content: what a run
removes, and how a page's words are matched to espeak-ng's reports."""

import json
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "pomtik_content"))

import books  # noqa: E402
import cache  # noqa: E402
import common  # noqa: E402
import make_content  # noqa: E402


class PruneTest(unittest.TestCase):
    def test_removes_only_its_own_leftovers(self):
        with tempfile.TemporaryDirectory() as tmp:
            ours, theirs = Path(tmp) / "build", Path(tmp) / "other"
            for folder in (ours, theirs):
                (folder / "content").mkdir(parents=True)
                (folder / "content" / "old.zip").write_text("x")
                (folder / "content" / "kept.zip").write_text("x")
            layout = cache.Layout(ours)
            layout.manifest.parent.mkdir(parents=True)
            # a cache copied from the other tree still names its files
            layout.manifest.write_text(json.dumps([str((f / "content" / n).resolve())
                                                   for f in (ours, theirs) for n in ("old.zip", "kept.zip")]))
            make_content.prune(layout, [ours / "content" / "kept.zip"])
            self.assertFalse((ours / "content" / "old.zip").exists())
            self.assertTrue((ours / "content" / "kept.zip").exists())
            self.assertTrue((theirs / "content" / "old.zip").exists())
            self.assertTrue((theirs / "content" / "kept.zip").exists())


class CacheTest(unittest.TestCase):
    """The cache beside the build tree outlives it: a new tree takes each
    output from there while its fingerprint holds, and makes it otherwise."""

    def test_a_deleted_tree_takes_its_outputs_back_until_their_sources_change(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = Path(tmp) / "build"
            made = []

            def job(print_, words):
                layout = cache.Layout(tree)
                out = layout.content / "videos" / "one.zip"

                def action():
                    made.append(words)
                    out.parent.mkdir(parents=True, exist_ok=True)
                    out.write_text(words)

                return layout, out, make_content.Job("episode-one", print_, [out], action)

            cases = [
                # (fingerprint, what the tool would make, a fresh tree?, made by the tool?)
                ("a", "first", False, True),
                ("a", "first", False, False),   # current
                ("a", "first", True, False),    # the tree deleted: from the cache
                ("b", "second", False, True),   # its sources changed
                ("b", "second", True, False),
                ("a", "first", True, True),     # the older fingerprint is gone
            ]
            for print_, words, fresh, by_tool in cases:
                with self.subTest(print_=print_, fresh=fresh):
                    if fresh:
                        common.remove_tree(tree)
                    layout, out, j = job(print_, words)
                    before = len(made)
                    make_content.run_jobs(layout, [j], 2)
                    self.assertEqual(len(made) > before, by_tool)
                    self.assertEqual(out.read_text(), words)
                    self.assertFalse(layout.cache.is_relative_to(tree))

    def test_a_tree_with_the_cache_inside_hands_it_over(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = Path(tmp) / "build"
            layout = cache.Layout(tree)
            out = layout.content / "books" / "b.zip"
            out.parent.mkdir(parents=True)
            out.write_text("made before")
            (layout.former_cache / "stamps").mkdir(parents=True)
            (layout.former_cache / "stamps" / "book-b.sha256").write_text("p\n")

            def never():
                raise AssertionError("remade what the tree's stamp vouched for")

            make_content.run_jobs(layout, [make_content.Job("book-b", "p", [out], never)], 1)
            common.remove_tree(tree)
            make_content.run_jobs(layout, [make_content.Job("book-b", "p", [out], never)], 1)
            self.assertEqual(out.read_text(), "made before")


class WordSpansTest(unittest.TestCase):
    def test_reports_fall_to_the_words_of_the_subtitle(self):
        subtitle = "«No podemos», dijo\nla out of—"
        # [first character, characters, start, end] as the timing tool prints them
        events = [[1, 2, 0.1, 0.3], [4, 0, 0.3, 0.8], [14, 4, 0.9, 1.2], [8, 0, 1.2, 1.2],
                  [19, 2, 1.3, 1.5], [22, 3, 1.6, 2.0]]
        self.assertEqual([subtitle[a:b] for a, b in books.subtitle_words(subtitle)],
                         ["«No", "podemos»,", "dijo", "la", "out", "of—"])
        spans = books.word_spans(subtitle, events, 0.05, 1.9)
        self.assertEqual(spans[:4], [[0.15, 0.35], [0.35, 0.85], [0.95, 1.25], [1.35, 1.55]])
        # "out of" heard as one word: shared by length, and none past the sound's end
        self.assertEqual(spans[4], [1.65, 1.85])
        self.assertEqual(spans[5], [1.85, 1.9])


if __name__ == "__main__":
    unittest.main()
