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
            layout = common.Layout(ours)
            layout.manifest.parent.mkdir(parents=True)
            # a cache copied from the other tree still names its files
            layout.manifest.write_text(json.dumps([str((f / "content" / n).resolve())
                                                   for f in (ours, theirs) for n in ("old.zip", "kept.zip")]))
            make_content.prune(layout, [ours / "content" / "kept.zip"])
            self.assertFalse((ours / "content" / "old.zip").exists())
            self.assertTrue((ours / "content" / "kept.zip").exists())
            self.assertTrue((theirs / "content" / "old.zip").exists())
            self.assertTrue((theirs / "content" / "kept.zip").exists())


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
