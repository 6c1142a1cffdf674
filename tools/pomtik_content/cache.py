"""The cache beside the build tree.

It lives outside the tree (BUILD_DIR-content-cache unless told), so deleting
the tree leaves it. Beside the rendered art and the book pages it keeps a copy
of every output under the fingerprint it was made for, and a tree that lacks
an output takes it back from there instead of making it again. The tree keeps
its own record (stamps and the list of outputs) in BUILD_DIR/content-record.

A module of its own, outside the tools' fingerprint: how outputs are kept says
nothing about what they are, so changing it remakes nothing.
"""

import os
import shutil
import tempfile
from pathlib import Path

import common
from common import remove_tree


class Layout(common.Layout):
    """The tools' layout with the cache moved beside the tree."""

    def __init__(self, out_dir, cache_dir=None):
        super().__init__(out_dir)
        # Where trees kept their stamps and cache before it moved out.
        self.former_cache = self.cache
        out = self.out
        self.cache = Path(cache_dir).resolve() if cache_dir else out.parent / f"{out.name}-content-cache"
        self.art = self.cache / "art"
        self.pictures = self.cache / "pictures"
        self.made = self.cache / "made"
        self.record = out / "content-record"
        self.stamps = self.record / "stamps"
        self.manifest = self.record / "outputs.json"


def made_entry(layout, job_id, print_):
    return layout.made / job_id / print_


def stored_copy(entry, index, output):
    return entry / f"{index}-{Path(output).name}"


def store(layout, job_id, print_, outputs):
    """Keeps a copy of a job's outputs in the cache, under its fingerprint;
    older fingerprints of the job are of no more use and go."""
    entry = made_entry(layout, job_id, print_)
    if entry.is_dir():
        return
    entry.parent.mkdir(parents=True, exist_ok=True)
    tmp = Path(tempfile.mkdtemp(prefix=".storing-", dir=entry.parent))
    try:
        for i, output in enumerate(outputs):
            shutil.copyfile(output, stored_copy(tmp, i, output))
        for older in entry.parent.iterdir():
            if older.is_dir() and not older.name.startswith("."):
                remove_tree(older)
        os.replace(tmp, entry)
    except OSError:
        # another run stored the same outputs first
        if not entry.is_dir():
            raise
    finally:
        remove_tree(tmp)


def restore(layout, job_id, print_, outputs):
    """Puts a job's outputs in place from the cache; False when it has none."""
    entry = made_entry(layout, job_id, print_)
    copies = [stored_copy(entry, i, o) for i, o in enumerate(outputs)]
    if not all(c.is_file() for c in copies):
        return False
    for copy, output in zip(copies, outputs):
        output = Path(output)
        output.parent.mkdir(parents=True, exist_ok=True)
        tmp = output.with_name(f".{output.name}.restoring")
        shutil.copyfile(copy, tmp)
        os.replace(tmp, output)
    return True


def adopt_former(layout, job_id, print_, outputs):
    """A tree made before the cache moved out vouches for its outputs with
    stamps of its own: what they vouch for goes into the cache as it is."""
    stamp = layout.former_cache / "stamps" / f"{job_id}.sha256"
    if not stamp.is_file() or stamp.read_text().strip() != print_:
        return False
    if not all(Path(o).is_file() for o in outputs):
        return False
    store(layout, job_id, print_, outputs)
    return True
