#!/usr/bin/env python3
"""Makes the demo content of a build tree from the art kit and the texts.

    make_content.py BUILD_DIR [--jobs N] [--cache DIR]

Reads the configured episode catalog (BUILD_DIR/assets/ExternalAssets/
ondrix_inapps_android.json) and the storybook texts, and writes:
  BUILD_DIR/assets/Videos/<bundle>_video.m4v          episodes packaged with the app
  BUILD_DIR/assets/Playlist/pl_th_<asset>.png         one thumbnail per asset
  BUILD_DIR/content/videos/android/<b>/<b>.zip        the other episodes
  BUILD_DIR/content/pomtik/v4/historias/<b>/<b>.zip   the 15 books, each page's
                                                      words timed by BUILD_DIR/pomtik-word-times
  BUILD_DIR/content/pages/, BUILD_DIR/content/site/   the outside pages
  BUILD_DIR/content-sheet.png                         the art kit at a glance

Every output is remade only when what it is made from changes, and outputs
of earlier runs that the catalog no longer names are removed. The cache
(BUILD_DIR-content-cache beside the tree unless --cache says otherwise)
outlives the tree: a new tree takes what the cache holds instead of making it.
"""

import argparse
import concurrent.futures
import json
import os
import sys
import time
from pathlib import Path

# the tools run from the source tree, which must stay free of caches
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import books  # noqa: E402
import cache  # noqa: E402
import common  # noqa: E402
import episode  # noqa: E402
import pages  # noqa: E402

EMBEDDED_LIMIT = 2 * 1024 * 1024
CONTACT_SHEET_SCRIPT = common.ROOT / "tools" / "contact_sheet.sh"


class Job:
    def __init__(self, job_id, print_, outputs, action, weight=1):
        self.id = job_id
        self.print = print_
        self.outputs = [Path(o) for o in outputs]
        self.action = action
        self.weight = weight


def load_catalog(layout):
    if not layout.catalog.is_file():
        raise SystemExit(f"no configured catalog at {layout.catalog}: configure the build first "
                         f"(cmake -S . -B {layout.out})")
    with open(layout.catalog, encoding="utf-8") as f:
        collections = json.load(f)
    seen = set()
    episodes = []
    for collection in collections:
        for item in collection["items"]:
            bundle = item["bundle"]
            if bundle in seen:
                raise SystemExit(f"catalog: bundle {bundle} appears twice")
            if not bundle or "/" in bundle or bundle.startswith("."):
                raise SystemExit(f"catalog: unusable bundle name {bundle!r}")
            seen.add(bundle)
            asset = item["assets"]
            if not asset or "/" in asset or asset.startswith("."):
                raise SystemExit(f"catalog: unusable asset name {asset!r}")
            episodes.append({
                "id": bundle,
                "bundle": bundle,
                "asset": asset,
                "group": collection["group"],
                "title": item["name"],
                "embedded": bool(item.get("embedded", False)),
                "duration": episode_length(asset, collection["group"]),
            })
    return episodes


def episode_length(asset, group):
    """20 to 40 seconds: songs a little shorter than adventures; the same
    asset has the same length in every language."""
    base = 24 if group == "songs" else 28
    return float(base + int(common.sha256_bytes(asset.encode())[:4], 16) % 5)


def font_print():
    return common.sha256_file(common.title_font())


def episode_jobs(layout, episodes):
    tools = common.tools_fingerprint("episode.py", "music.py", "scenes.py", "keys.py")
    font = font_print()
    jobs = []
    for ep in episodes:
        print_ = common.fingerprint([tools, font, common.art_fingerprint(episode.art(ep)), ep])

        def action(ep=ep):
            episode.run(layout, ep)
            if ep["embedded"]:
                size = layout.embedded_video(ep["bundle"]).stat().st_size
                if size >= EMBEDDED_LIMIT:
                    raise SystemExit(f"{ep['bundle']}: packaged episode of {size} bytes is over 2 MB")

        jobs.append(Job(f"episode-{ep['bundle']}", print_, episode.outputs(layout, ep), action,
                        weight=ep["duration"]))
    return jobs


def thumbnail_jobs(layout, episodes):
    tools = common.tools_fingerprint("episode.py", "music.py", "scenes.py", "keys.py")
    firsts = {}
    for ep in episodes:
        firsts.setdefault(ep["asset"], ep)
    jobs = []
    for asset, ep in firsts.items():
        shape = {"asset": asset, "group": ep["group"], "duration": ep["duration"]}
        print_ = common.fingerprint([tools, common.art_fingerprint(episode.art(ep)), shape])
        out = layout.thumbnail(asset)
        jobs.append(Job(f"thumb-{asset}", print_, [out],
                        lambda ep=ep, out=out: episode.thumbnail(layout, ep, out), weight=2))
    return jobs


def book_jobs(layout):
    tools = common.tools_fingerprint("books.py")
    subtitles = books.load_subtitles()
    titles = books.load_titles()
    picture_jobs = []
    picture_prints = {}
    for prefix in books.STORIES:
        counts = {len(v) for k, v in subtitles.items() if books.split_bundle(k)[0] == prefix}
        if len(counts) != 1:
            raise SystemExit(f"{prefix}: the languages disagree on the page count ({sorted(counts)})")
        plan = books.page_plan(prefix, counts.pop())
        for page, entry in enumerate(plan):
            out = layout.page_picture(prefix, page)
            print_ = common.fingerprint([tools, common.art_fingerprint(books.picture_art(prefix, entry)),
                                         entry if isinstance(entry, str) else list(entry)])
            picture_prints[(prefix, page)] = print_
            picture_jobs.append(Job(f"page-{prefix}-{page:02d}", print_, [out],
                                    lambda p=prefix, e=entry, o=out: books.make_picture(layout, p, e, o)))
    bundle_jobs = []
    for bundle, lines in subtitles.items():
        prefix, language = books.split_bundle(bundle)
        if prefix not in books.STORIES or language not in books.VOICES:
            raise SystemExit(f"subtitles: no story or voice for the book {bundle}")
        pictures = [layout.page_picture(prefix, page) for page in range(len(lines))]
        spoken = [books.narration_text(prefix, language, page, lines, titles) for page in range(len(lines))]
        print_ = common.fingerprint([tools, common.sha256_file(books.WORD_TIMES_SOURCE), lines,
                                     books.VOICES[language], books.SPEED, spoken,
                                     [picture_prints[(prefix, p)] for p in range(len(lines))]])
        bundle_jobs.append(Job(f"book-{bundle}", print_, [layout.book_zip(bundle)],
                               lambda b=bundle, s=lines, p=pictures: books.make_bundle(layout, b, s, titles, p),
                               weight=len(lines) * 0.6))
    return picture_jobs, bundle_jobs


def sheet_job(layout):
    names = sorted(p.stem for p in common.ART_DIR.glob("*.svg"))
    print_ = common.fingerprint([common.sha256_file(CONTACT_SHEET_SCRIPT), common.art_fingerprint(names)])
    out = layout.contact_sheet

    def action():
        tmp = out.with_name(out.stem + ".tmp.png")
        common.run([CONTACT_SHEET_SCRIPT, tmp])
        common.install(tmp, out)

    return Job("contact-sheet", print_, [out], action, weight=3)


def take_from_cache(layout, jobs):
    """Puts in place what the cache holds of the jobs that are not current;
    returns the jobs left to run and how many were taken."""
    todo, taken = [], 0
    for j in jobs:
        if common.is_current(layout, j.id, j.print, j.outputs):
            continue
        if cache.adopt_former(layout, j.id, j.print, j.outputs) or \
                cache.restore(layout, j.id, j.print, j.outputs):
            common.write_stamp(layout, j.id, j.print)
            taken += 1
        else:
            todo.append(j)
    return todo, taken


def run_jobs(layout, jobs, workers):
    """Runs the jobs that are neither current nor in the cache, longest
    first; returns how many ran and how many came from the cache."""
    todo, taken = take_from_cache(layout, jobs)
    todo.sort(key=lambda j: -j.weight)
    failures = []

    def one(job):
        started = time.monotonic()
        job.action()
        cache.store(layout, job.id, job.print, job.outputs)
        common.write_stamp(layout, job.id, job.print)
        common.log(f"made {job.id} ({time.monotonic() - started:.1f} s)")

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = {pool.submit(one, j): j for j in todo}
        for future in concurrent.futures.as_completed(futures):
            try:
                future.result()
            except BaseException as error:  # a tool's failure ends its job, not the others
                failures.append((futures[future].id, error))
    if failures:
        for job_id, error in failures:
            common.log(f"FAILED {job_id}: {error}")
        raise SystemExit(f"{len(failures)} content job(s) failed")
    return len(todo), taken


def prune(layout, outputs):
    """Removes what an earlier run made and this one no longer makes."""
    keep = {str(Path(o).resolve()) for o in outputs}
    previous = []
    former = layout.former_cache / "outputs.json"
    if layout.manifest.is_file():
        previous = json.loads(layout.manifest.read_text())
    elif former.is_file():
        previous = json.loads(former.read_text())
    for path in previous:
        # A cache copied from another build tree names that tree's files:
        # they are not this run's to remove.
        if not Path(path).is_relative_to(layout.out):
            continue
        if path not in keep and Path(path).is_file():
            Path(path).unlink()
            common.log(f"removed {path}")
            parent = Path(path).parent
            while parent != layout.out and parent.is_dir() and not any(parent.iterdir()):
                parent.rmdir()
                parent = parent.parent
    layout.manifest.parent.mkdir(parents=True, exist_ok=True)
    tmp = layout.manifest.with_suffix(".tmp")
    tmp.write_text(json.dumps(sorted(keep), indent=1))
    os.replace(tmp, layout.manifest)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--cache", help="the cache folder (default: BUILD_DIR-content-cache beside the tree)")
    args = parser.parse_args()

    started = time.monotonic()
    layout = cache.Layout(args.build_dir, args.cache)
    episodes = load_catalog(layout)
    picture_jobs, bundle_jobs = book_jobs(layout)
    # Only the books wait for their pages' pictures; the art sheet, a long
    # job of its own, goes with the rest rather than hold the first stage up.
    first = picture_jobs
    sheet = sheet_job(layout)
    second = episode_jobs(layout, episodes) + thumbnail_jobs(layout, episodes) + bundle_jobs + [sheet]

    ran, taken = run_jobs(layout, first, args.jobs)
    ran_second, taken_second = run_jobs(layout, second, args.jobs)
    ran, taken = ran + ran_second, taken + taken_second
    written = pages.write_pages(layout)

    prune(layout, [o for j in second for o in j.outputs] + written)
    # Everything the former cache in the tree vouched for is in the new one.
    if layout.former_cache.is_dir() and layout.former_cache != layout.cache:
        common.remove_tree(layout.former_cache)
    served = sum(1 for j in second if j.outputs[0].is_relative_to(layout.content))
    common.log(f"{len(episodes)} episodes ({sum(e['embedded'] for e in episodes)} packaged), "
               f"{len(bundle_jobs)} books, {served} archives served from {layout.content}; "
               f"{ran} made, {taken} from the cache {layout.cache}, "
               f"{len(first) + len(second) - ran - taken} up to date, {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    main()
