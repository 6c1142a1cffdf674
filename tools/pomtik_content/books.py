"""The storybook bundles: page pictures from the art kit and read-aloud pages.

The texts come from the subtitle table the app compiles and the book titles
from the app's string table, so what is heard always matches what is shown.
Page pictures are the same in every language and are made once per story;
the narration is made per language.
"""

import json
import re
import shutil

import common

SUBTITLES = common.SUBTITLES_DIR / "book_subtitles.json"

# story prefix -> number of its art in the kit and its title key in the string table
STORIES = {
    "os3porquinhos": 1,
    "achapeuzinhovermelho": 2,
    "agalinharuiva": 3,
    "acigarraeaformiga": 4,
    "opatinhofeio": 5,
}

VOICES = {"pt": "pt-br", "en": "en-us", "es": "es-419"}
# column of each language in the string table's rows
TITLE_COLUMNS = {"pt": 0, "es": 1, "en": 2}
ENDINGS = {
    "pt": "E assim termina a nossa história. Até a próxima, amiguinho!",
    "en": "And that is the end of our story. See you next time, little friend!",
    "es": "Y así termina nuestro cuento. ¡Hasta la próxima, amiguito!",
}
SPEED = 140  # words a minute: unhurried, for small listeners

# Colour washes for pages set at another time of day or year.
MOODS = {
    "dusk": "drawbox=x=0:y=0:w=iw:h=ih:color=0xFF8C42@0.15:t=fill",
    "autumn": "drawbox=x=0:y=0:w=iw:h=ih:color=0xE8A33D@0.2:t=fill",
    "winter": "drawbox=x=0:y=0:w=iw:h=ih:color=0xCFE4FF@0.3:t=fill",
}

# How each story page is drawn: (scene letter, zoom, centre x, centre y, mood),
# the centre in the scene's own 800x600 coordinates. The cover and the closing
# page are drawn apart.
F = None  # whole scene, no zoom
PAGES = {
    "os3porquinhos": [
        ("a", 1.0, 400, 300, F), ("a", 1.35, 400, 330, F), ("a", 1.6, 170, 400, F),
        ("a", 1.6, 400, 400, F), ("a", 1.6, 640, 400, F), ("c", 1.5, 560, 250, F),
        ("b", 1.0, 400, 300, F), ("b", 1.6, 620, 380, F), ("b", 1.6, 260, 320, F),
        ("c", 1.0, 400, 300, F), ("c", 1.7, 660, 220, F), ("c", 2.0, 650, 170, F),
        ("c", 1.35, 520, 300, F), ("c", 1.6, 300, 400, F), ("c", 1.0, 400, 300, "dusk"),
    ],
    "achapeuzinhovermelho": [
        ("a", 1.0, 400, 300, F), ("a", 1.6, 520, 350, F), ("a", 1.9, 480, 420, F),
        ("b", 1.4, 300, 330, F), ("b", 1.7, 560, 330, F), ("b", 1.0, 400, 300, F),
        ("b", 1.6, 620, 380, F), ("b", 1.7, 180, 400, F), ("a", 1.7, 200, 320, F),
        ("c", 1.6, 300, 300, F), ("a", 2.0, 160, 330, "dusk"), ("c", 1.0, 400, 300, F),
        ("c", 1.9, 300, 210, F), ("c", 2.0, 330, 250, F), ("c", 1.45, 450, 330, F),
        ("b", 1.5, 560, 330, F), ("a", 1.7, 170, 380, F), ("a", 1.0, 400, 300, "dusk"),
    ],
    "agalinharuiva": [
        ("a", 1.0, 400, 300, F), ("a", 1.8, 180, 420, F), ("a", 1.6, 440, 400, F),
        ("b", 1.7, 300, 420, F), ("a", 1.8, 420, 430, F), ("b", 1.0, 400, 300, F),
        ("b", 1.6, 560, 350, F), ("b", 1.7, 620, 250, F), ("a", 1.45, 400, 400, F),
        ("b", 2.0, 640, 200, F), ("c", 1.5, 300, 400, F), ("c", 1.0, 400, 300, F),
        ("c", 1.6, 520, 300, F), ("c", 1.7, 560, 450, F), ("a", 1.0, 400, 300, "dusk"),
        ("c", 1.3, 400, 330, F),
    ],
    "acigarraeaformiga": [
        ("a", 1.0, 400, 300, F), ("a", 1.6, 620, 280, F), ("a", 1.4, 450, 320, F),
        ("a", 1.6, 320, 400, F), ("a", 1.5, 560, 330, F), ("a", 1.0, 400, 300, "autumn"),
        ("b", 1.0, 400, 300, F), ("b", 1.8, 540, 380, F), ("b", 1.6, 320, 380, F),
        ("c", 1.0, 400, 300, F), ("c", 1.6, 580, 350, F), ("a", 1.35, 480, 330, F),
        ("c", 1.25, 420, 380, F),
    ],
    "opatinhofeio": [
        ("a", 1.0, 400, 300, F), ("a", 1.8, 330, 470, F), ("a", 1.9, 480, 460, F),
        ("a", 1.5, 300, 430, F), ("a", 1.0, 400, 300, "dusk"), ("a", 1.6, 500, 420, F),
        ("b", 1.4, 400, 420, F), ("b", 1.0, 400, 300, F), ("b", 1.8, 450, 430, F),
        ("c", 1.5, 450, 380, "autumn"), ("b", 1.6, 400, 400, "winter"), ("b", 2.0, 450, 420, "winter"),
        ("c", 1.3, 400, 300, F), ("c", 1.6, 560, 400, F), ("c", 1.0, 400, 300, F),
        ("c", 1.5, 500, 380, "dusk"),
    ],
}

PAGE_W, PAGE_H = 800, 600
SCALE = 2  # scenes are drawn at twice the page size so zoomed pages stay sharp


def load_subtitles():
    with open(SUBTITLES, encoding="utf-8") as f:
        return json.load(f)


def load_titles():
    """Book titles per story and language, read from the string table's rows
    {StringEnum::bookN, "pt", "es", "en"}."""
    text = common.STRINGS_CPP.read_text(encoding="utf-8")
    titles = {}
    for number, pt, es, en in re.findall(
            r'\{\s*StringEnum::book(\d)\s*,\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\}',
            text):
        titles[int(number)] = (pt, es, en)
    missing = [n for n in STORIES.values() if n not in titles]
    if missing:
        raise SystemExit(f"book titles {missing} not found in {common.STRINGS_CPP}")
    return titles


def split_bundle(bundle):
    return bundle[:-2], bundle[-2:]


def page_plan(prefix, page_count):
    """What each page of a story shows: "cover", a scene framing, or "closing"."""
    story = PAGES[prefix]
    inner = page_count - 2
    if len(story) < inner:
        raise SystemExit(f"{prefix}: {page_count} pages but only {len(story)} page pictures are planned")
    return ["cover"] + story[:inner] + ["closing"]


def picture_art(prefix, plan_entry):
    number = STORIES[prefix]
    if plan_entry == "cover":
        return [f"book_cover_{number}", "splash_background"]
    if plan_entry == "closing":
        return ["splash_background", "pomtik_wave", "flower_pink", "flower_white", "butterfly"]
    return [f"book_{number}_scene_{plan_entry[0]}"]


def _scene(layout, prefix, letter):
    return common.render_art(layout, f"book_{STORIES[prefix]}_scene_{letter}", PAGE_W * SCALE, PAGE_H * SCALE)


def _backdrop():
    """The sunny backdrop of the cover and closing pages, a little softened so
    the picture in front stands out."""
    return f"[0:v]scale={PAGE_W}:{PAGE_H},drawbox=x=0:y=0:w=iw:h=ih:color=0xFFF8E7@0.3:t=fill[bg]"


def _sunny(layout):
    return common.render_art(layout, "splash_background", width=PAGE_W, height=PAGE_H)


def make_picture(layout, prefix, plan_entry, out_path):
    work = common.work_dir(layout, f"page-{out_path.stem}")
    try:
        tmp = work / "page.jpg"
        jpeg = ["-frames:v", "1", "-q:v", "3", "-pix_fmt", "yuvj420p", tmp]
        number = STORIES[prefix]
        if plan_entry == "cover":
            cover = common.render_art(layout, f"book_cover_{number}", height=540)
            cw, ch = common.png_size(cover)
            x, y = (PAGE_W - cw) // 2, (PAGE_H - ch) // 2
            graph = (_backdrop() + ";"
                     f"[bg]drawbox=x={x + 10}:y={y + 12}:w={cw}:h={ch}:color=0x2B2D42@0.22:t=fill[sh];"
                     f"[sh][1:v]overlay={x}:{y},format=yuvj420p")
            common.ffmpeg("-i", _sunny(layout), "-i", cover, "-filter_complex", graph, *jpeg)
        elif plan_entry == "closing":
            hero = common.render_art(layout, "pomtik_wave", height=430)
            pink = common.render_art(layout, "flower_pink", height=190)
            white = common.render_art(layout, "flower_white", height=160)
            fly = common.render_art(layout, "butterfly", height=90)
            hw, hh = common.png_size(hero)
            graph = (_backdrop() + ";"
                     f"[bg][2:v]overlay=70:{PAGE_H - 200}[a];"
                     f"[a][3:v]overlay={PAGE_W - 190}:{PAGE_H - 175}[b];"
                     f"[b][4:v]overlay={PAGE_W - 250}:70[c];"
                     f"[c][1:v]overlay={(PAGE_W - hw) // 2}:{PAGE_H - hh - 40},format=yuvj420p")
            common.ffmpeg("-i", _sunny(layout), "-i", hero, "-i", pink, "-i", white, "-i", fly,
                          "-filter_complex", graph, *jpeg)
        else:
            letter, zoom, cx, cy, mood = plan_entry
            w = int(PAGE_W * SCALE / zoom) // 2 * 2
            h = int(PAGE_H * SCALE / zoom) // 2 * 2
            x = min(max(0, int(cx * SCALE - w / 2)), PAGE_W * SCALE - w)
            y = min(max(0, int(cy * SCALE - h / 2)), PAGE_H * SCALE - h)
            chain = f"crop={w}:{h}:{x}:{y},scale={PAGE_W}:{PAGE_H}:flags=lanczos"
            if mood:
                chain += "," + MOODS[mood]
            chain += ",format=yuvj420p"
            common.ffmpeg("-i", _scene(layout, prefix, letter), "-vf", chain, *jpeg)
        common.install(tmp, out_path)
    finally:
        common.remove_tree(work)


def narration_text(prefix, language, page, subtitles, titles):
    if page == 0:
        return titles[STORIES[prefix]][TITLE_COLUMNS[language]]
    if page == len(subtitles) - 1:
        return ENDINGS[language]
    # dialogue lines are read as one flowing paragraph
    return subtitles[page].replace("\n", " ")


WORD_TIMES_SOURCE = common.ROOT / "tools" / "word_times" / "main.cpp"


def word_times_tool(layout):
    tool = layout.out / "pomtik-word-times"
    if not tool.is_file():
        raise SystemExit(f"no {tool}: build it first (cmake --build {layout.out} --target pomtik_word_times; "
                         "it needs libespeak-ng-dev)")
    return tool


def is_word_letter(ch):
    """Letters and digits of the books' languages; quotes, dashes and the
    other punctuation are not. The reader splits subtitles by the same rule."""
    return ch.isascii() and ch.isalnum() or "\u00c0" <= ch <= "\u024f" and ch not in "\u00d7\u00f7"


def subtitle_words(text):
    """(first, end) code point offsets of each word of a subtitle as the reader
    splits it: whitespace-separated pieces holding at least one letter or digit."""
    words = []
    for match in re.finditer(r"[^ \t\r\n]+", text):
        if any(is_word_letter(ch) for ch in match.group()):
            words.append((match.start(), match.end()))
    return words


def word_spans(subtitle, events, delay, length):
    """[start, end] seconds of each word of the subtitle in the MP3 as decoded
    (`delay` later than the speech, `length` long). espeak-ng may hear one
    written word as several (a hyphenated pair), taken together, or several
    as one ("out of"), whose stretch they then share by their lengths."""
    words = subtitle_words(subtitle)
    spans = [None] * len(words)
    # espeak-ng reports a few words with no length (one closing a quotation);
    # such a report counts only where it points at a word's first letter, as
    # others point into the middle of words already reported.
    letters = [a + next(k for k, ch in enumerate(subtitle[a:b]) if is_word_letter(ch)) for a, b in words]
    for first, size, start, end in events:
        for i, (a, b) in enumerate(words):
            if a <= first < b and (size > 0 or first <= letters[i]):
                spans[i] = [start, end] if spans[i] is None else [min(spans[i][0], start), max(spans[i][1], end)]
                break
    i = 0
    while i < len(words):
        if spans[i] is None:  # a word before any espeak-ng reported
            spans[i] = [0.0, 0.0]
        j = i + 1
        while j < len(words) and spans[j] is None:
            j += 1
        if j > i + 1:
            start, end = spans[i]
            sizes = [words[k][1] - words[k][0] + 1 for k in range(i, j)]
            at = start
            for k, size in zip(range(i, j), sizes):
                share = (end - start) * size / sum(sizes)
                spans[k] = [at, at + share]
                at += share
        i = j
    return [[round(min(a + delay, length), 3), round(min(b + delay, length), 3)] for a, b in spans]


def make_narration(layout, work, text, subtitle, language, out_path, times_path):
    """The page's MP3 and the timing of each subtitle word in it. The text
    spoken is the subtitle with its line breaks as spaces, so character
    offsets in the one are offsets in the other."""
    tool = word_times_tool(layout)
    text_file = work / f"{out_path.stem}.txt"
    text_file.write_text(text, encoding="utf-8")
    wav = work / f"{out_path.stem}.wav"
    events = json.loads(common.run([tool, "speak", VOICES[language], SPEED, text_file, wav]).stdout)
    common.run(["lame", "--quiet", "-m", "m", "-b", "48", wav, out_path])
    spans = []
    if subtitle_words(subtitle):
        if text != subtitle.replace("\n", " "):
            raise SystemExit(f"{out_path.name}: the narration does not read the subtitle")
        delay, length = map(float, common.run([tool, "delay", wav, out_path]).stdout.split())
        spans = word_spans(subtitle, events, delay, length)
    times_path.write_text(json.dumps(spans, separators=(",", ":")) + "\n", encoding="utf-8")


def make_bundle(layout, bundle, subtitles, titles, pictures):
    """Narrates every page and packs the pictures and narration as the book's
    archive: BUNDLE/ holding PREFIX_NN.jpg, PREFIX_NN.mp3 and PREFIX_NN.json,
    the timing of the page's subtitle words in its narration."""
    prefix, language = split_bundle(bundle)
    work = common.work_dir(layout, f"book-{bundle}")
    try:
        folder = work / "zip" / bundle
        folder.mkdir(parents=True)
        for page in range(len(subtitles)):
            name = f"{prefix}_{page:02d}"
            shutil.copy(pictures[page], folder / f"{name}.jpg")
            make_narration(layout, work, narration_text(prefix, language, page, subtitles, titles),
                           subtitles[page], language, folder / f"{name}.mp3", folder / f"{name}.json")
        archive = work / f"{bundle}.zip"
        # stored, not deflated: pictures and narration are compressed already
        entries = [f"{bundle}/"] + sorted(f"{bundle}/{p.name}" for p in folder.iterdir())
        common.run(["zip", "-q", "-X", "-0", archive, *entries], cwd=work / "zip")
        common.install(archive, layout.book_zip(bundle))
    finally:
        common.remove_tree(work)
