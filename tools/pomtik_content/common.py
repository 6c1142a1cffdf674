"""Shared pieces of the content tools: paths, fingerprints, art rendering.

Every output is rebuilt only when the fingerprint of what it is made from
changes: its parameters, the art files it uses, the font and the tools' own
source. Fingerprints are small files under the cache folder, written after the
output is in place, so an interrupted run never leaves a stale output that
looks finished.
"""

import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

TOOLS_DIR = Path(__file__).resolve().parent
ROOT = TOOLS_DIR.parent.parent
ART_DIR = ROOT / "assets" / "art"
CATALOG_TEMPLATE = ROOT / "assets" / "ExternalAssets" / "ondrix_inapps_android.json.in"
SUBTITLES_DIR = ROOT / "src" / "books" / "subtitles"
STRINGS_CPP = ROOT / "src" / "localisation" / "Strings.cpp"

FONT_DIRS = [Path("/usr/share/fonts/truetype/quicksand"), Path("/usr/share/fonts/quicksand")]
TITLE_FONT_NAME = "Quicksand-Bold.ttf"


class Layout:
    """Where a run writes: served content, packaged resources and the cache."""

    def __init__(self, out_dir):
        out = Path(out_dir).resolve()
        self.out = out
        self.content = out / "content"
        self.assets = out / "assets"
        self.cache = out / "content-cache"
        self.stamps = self.cache / "stamps"
        self.art = self.cache / "art"
        self.pictures = self.cache / "pictures"
        self.manifest = self.cache / "outputs.json"
        self.catalog = out / "assets" / "ExternalAssets" / "ondrix_inapps_android.json"
        self.contact_sheet = out / "content-sheet.png"

    def video_zip(self, bundle):
        return self.content / "videos" / "android" / bundle / f"{bundle}.zip"

    def embedded_video(self, bundle):
        return self.assets / "Videos" / f"{bundle}_video.m4v"

    def thumbnail(self, asset):
        return self.assets / "Playlist" / f"pl_th_{asset}.png"

    def book_zip(self, bundle):
        return self.content / "pomtik" / "v4" / "historias" / bundle / f"{bundle}.zip"

    def page_picture(self, prefix, page):
        return self.pictures / prefix / f"{prefix}_{page:02d}.jpg"


def log(message):
    print(f"[content] {message}", file=sys.stderr, flush=True)


def title_font():
    for folder in FONT_DIRS:
        candidate = folder / TITLE_FONT_NAME
        if candidate.is_file():
            return candidate
    raise SystemExit(f"Quicksand Bold not found in {', '.join(map(str, FONT_DIRS))}: install fonts-quicksand")


def sha256_bytes(data):
    return hashlib.sha256(data).hexdigest()


def sha256_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def tools_fingerprint(*module_names):
    """Fingerprint of the shared modules plus the named ones."""
    names = ["common.py", *module_names]
    h = hashlib.sha256()
    for name in sorted(set(names)):
        h.update(name.encode())
        h.update((TOOLS_DIR / name).read_bytes())
    return h.hexdigest()


def art_fingerprint(names):
    """Fingerprint of art files by name."""
    h = hashlib.sha256()
    for name in sorted(set(names)):
        h.update(name.encode())
        h.update(sha256_file(art_path(name)).encode())
    return h.hexdigest()


def fingerprint(parts):
    return sha256_bytes(json.dumps(parts, sort_keys=True, ensure_ascii=False).encode())


def stamp_path(layout, job_id):
    return layout.stamps / f"{job_id}.sha256"


def is_current(layout, job_id, print_, outputs):
    stamp = stamp_path(layout, job_id)
    if not stamp.is_file() or stamp.read_text().strip() != print_:
        return False
    return all(Path(o).is_file() for o in outputs)


def write_stamp(layout, job_id, print_):
    stamp = stamp_path(layout, job_id)
    stamp.parent.mkdir(parents=True, exist_ok=True)
    tmp = stamp.with_suffix(".tmp")
    tmp.write_text(print_ + "\n")
    os.replace(tmp, stamp)


def run(args, **kwargs):
    """Runs a tool with an argument list (never through a shell)."""
    result = subprocess.run([str(a) for a in args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace")[-4000:])
        raise SystemExit(f"{Path(str(args[0])).name} failed ({result.returncode}): {' '.join(map(str, args))[:400]}")
    return result


def ffmpeg(*args):
    return run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *args])


def install(tmp_path, final_path):
    """Moves a finished file into place in one step."""
    final_path = Path(final_path)
    final_path.parent.mkdir(parents=True, exist_ok=True)
    os.replace(tmp_path, final_path)


def work_dir(layout, job_id):
    layout.cache.mkdir(parents=True, exist_ok=True)
    return Path(tempfile.mkdtemp(prefix=f"work-{job_id}-", dir=layout.cache))


def remove_tree(path):
    shutil.rmtree(path, ignore_errors=True)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


def art_path(name):
    path = ART_DIR / f"{name}.svg"
    if not path.is_file():
        raise SystemExit(f"art file missing: {path}")
    return path


def render_art(layout, name, width=None, height=None):
    """Renders assets/art/NAME.svg to a cached PNG of the given width and/or
    height (aspect kept when only one is given)."""
    data = art_path(name).read_bytes()
    key = sha256_bytes(data + f"|{width}|{height}".encode())[:16]
    out = layout.art / f"{name}_{width or 0}x{height or 0}_{key}.png"
    if out.is_file():
        return out
    layout.art.mkdir(parents=True, exist_ok=True)
    fd, tmp_png = tempfile.mkstemp(suffix=".png", dir=layout.art)
    os.close(fd)
    args = ["rsvg-convert", "-f", "png", "-o", tmp_png]
    if width:
        args += ["-w", width]
    if height:
        args += ["-h", height]
    try:
        run(args + [art_path(name)])
        os.replace(tmp_png, out)
    finally:
        Path(tmp_png).unlink(missing_ok=True)
    return out
