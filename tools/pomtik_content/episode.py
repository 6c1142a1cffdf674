"""One episode video: Pomtik dancing (songs) or walking (adventures) through
a scene of the art kit, with the title on a card at the start and the
episode's own little tune.

Everything is one ffmpeg filter graph over still pictures: the background
(panned when it is wider than the frame), the friends flying around, Pomtik's
poses switched by time and moved by expressions, the card sliding in and out.
"""

import math
import shutil

import common
import keys
import music
import scenes

WIDTH, HEIGHT = 854, 480
FPS = 30
POMTIK_HEIGHT = 196
FEET = 0.985  # where the feet are in the pose pictures, from the top
CARD_WIDTH, CARD_HEIGHT = 640, 132
CARD_TOP = 34
CARD_OUT = 3.0  # the card starts leaving at this time
CARD_GONE = 3.6
OUTRO = 3.0  # Pomtik waves goodbye for the last seconds


def card_svg(width, height):
    """The title card, in the style of the kit's panels."""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">'
            f'<rect x="10" y="14" width="{width - 16}" height="{height - 18}" rx="24" fill="#2B2D42" '
            'fill-opacity="0.22"/>'
            f'<rect x="4" y="4" width="{width - 16}" height="{height - 18}" rx="24" fill="#FFF8E7" '
            'stroke="#2B2D42" stroke-width="4"/>'
            f'<rect x="16" y="16" width="{width - 40}" height="{height - 42}" rx="14" fill="none" '
            'stroke="#F0E2C0" stroke-width="3" stroke-dasharray="2 10" stroke-linecap="round"/></svg>')


def stars_svg(width, height, seed):
    """A night sky: a round moon and a few five-pointed stars."""
    import random

    rng = random.Random(seed)
    shapes = [f'<circle cx="{width * 0.83}" cy="{height * 0.22}" r="{height * 0.11}" fill="#FFF6C8" '
              'stroke="#2B2D42" stroke-width="3"/>']
    for _ in range(16):
        x, y, r = rng.uniform(0.03, 0.97) * width, rng.uniform(0.05, 0.8) * height, rng.uniform(4, 8)
        points = []
        for k in range(10):
            radius = r if k % 2 == 0 else r * 0.45
            angle = math.pi / 2 + k * math.pi / 5
            points.append(f"{x + radius * math.cos(angle):.1f},{y - radius * math.sin(angle):.1f}")
        shapes.append(f'<polygon points="{" ".join(points)}" fill="#FFE27A"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{"".join(shapes)}</svg>')


def split_title(title, limit=22):
    """One line when it fits, else two lines broken at the space nearest the middle."""
    if len(title) <= limit or " " not in title:
        return [title]
    spaces = [i for i, c in enumerate(title) if c == " "]
    cut = min(spaces, key=lambda i: abs(i - len(title) / 2))
    return [title[:cut], title[cut + 1:]]


def flap_frames(src, work, name):
    """Two frames of flapping wings: the picture and a narrower copy centred
    on a canvas of the same size (an image sequence keeps one size)."""
    w, h = common.png_size(src)
    shutil.copy(src, work / f"{name}_1.png")
    narrow = max(2, int(w * 0.62) // 2 * 2)
    common.ffmpeg("-i", src, "-vf", f"format=rgba,scale={narrow}:{h},pad={w}:{h}:(ow-iw)/2:0:color=black@0",
                  "-frames:v", "1", work / f"{name}_2.png")
    return work / f"{name}_%d.png"


class Graph:
    """Builds the filter graph layer by layer, numbering the inputs."""

    def __init__(self):
        self.inputs = []
        self.filters = []
        self.last = None
        self.count = 0

    def add_input(self, *args):
        self.inputs.extend(args)
        index = len([a for a in self.inputs if a == "-i"]) - 1
        return f"[{index}:v]"

    def label(self):
        self.count += 1
        return f"[l{self.count}]"

    def chain(self, source, text):
        out = self.label()
        self.filters.append(f"{source}{text}{out}")
        self.last = out

    def overlay(self, layer, x, y, enable=None):
        out = self.label()
        options = f"overlay=x='{x}':y='{y}':eof_action=repeat"
        if enable:
            options += f":enable='{enable}'"
        self.filters.append(f"{self.last}{layer}{options}{out}")
        self.last = out


def still(path, duration):
    """A picture that stays: one frame, which overlay repeats to the end."""
    return ["-framerate", str(FPS), "-i", str(path)]


def sequence(pattern, rate, duration):
    return ["-loop", "1", "-framerate", f"{rate:.4f}", "-t", f"{duration:.3f}", "-i", str(pattern)]


def prepare_background(layout, work, background, mood, friends):
    art, ground, wide = scenes.BACKGROUNDS[background]
    png = common.render_art(layout, art, height=HEIGHT)
    width, height = common.png_size(png)
    if not wide or width < WIDTH * 1.3:
        fit = f"scale={WIDTH}:{HEIGHT}:force_original_aspect_ratio=increase,crop={WIDTH}:{HEIGHT}"
        wide = False
    else:
        fit = "scale=trunc(iw/2)*2:ih"
    chain = fit + (f",{scenes.MOODS[mood]}" if scenes.MOODS[mood] else "") + ",format=rgb24"
    out = work / "background.png"
    common.ffmpeg("-i", png, "-vf", chain, "-frames:v", "1", out)
    return out, ground, wide


def add_friends(graph, layout, work, friends, duration, seed):
    for i, name in enumerate(friends):
        phase = (seed >> (i * 4)) % 16 / 16 * 2 * math.pi
        if name == "stars":
            svg = work / "stars.svg"
            svg.write_text(stars_svg(WIDTH, HEIGHT // 2, seed))
            png = work / "stars.png"
            common.run(["rsvg-convert", "-o", png, svg])
            graph.overlay(graph.add_input(*still(png, duration)), 0, 0)
        elif name.startswith("cloud"):
            png = common.render_art(layout, name, height=int(HEIGHT * (0.14 + 0.03 * (i % 2))))
            cw, _ = common.png_size(png)
            start = (seed >> (i * 5)) % WIDTH
            y = int(HEIGHT * (0.04 + 0.09 * (i % 3)))
            speed = 9 + 4 * (i % 3)
            graph.overlay(graph.add_input(*still(png, duration)),
                          f"mod({start}+{speed}*t,{WIDTH + cw})-{cw}", y)
        elif name == "butterfly":
            png = common.render_art(layout, "butterfly", height=58)
            pattern = flap_frames(png, work, f"butterfly{i}")
            graph.overlay(graph.add_input(*sequence(pattern, 8, duration)),
                          f"{WIDTH // 2 - 35}+{WIDTH * 0.38:.0f}*sin(0.42*t+{phase:.2f})",
                          f"{HEIGHT * 0.2:.0f}+{HEIGHT * 0.08:.0f}*sin(1.3*t+{phase:.2f})")
        elif name.startswith("bee"):
            png = common.render_art(layout, name, height=64)
            bw, _ = common.png_size(png)
            start = (seed >> (i * 3)) % WIDTH
            graph.overlay(graph.add_input(*still(png, duration)),
                          f"mod({start}+46*t,{WIDTH + bw + 120})-{bw + 60}",
                          f"{HEIGHT * (0.28 + 0.06 * (i % 2)):.0f}+18*sin(3.2*t+{phase:.2f})")


def key_picture(work, asset, height):
    """The episode's key picture (keys.py) as a PNG of the given height."""
    svg = work / "key.svg"
    svg.write_text(keys.key_svg(asset))
    png = work / f"key_{height}.png"
    common.run(["rsvg-convert", "-h", str(height), "-o", png, svg])
    return png


def pose(layout, name):
    return common.render_art(layout, name, height=POMTIK_HEIGHT)


def mirrored(src, work, name):
    out = work / name
    common.ffmpeg("-i", src, "-vf", "hflip,format=rgba", "-frames:v", "1", out)
    return out


def add_pomtik(graph, layout, work, group, duration, ground, panning, beat):
    """Idle under the card, then dancing or walking, then waving goodbye."""
    base_y = int(HEIGHT * ground - FEET * POMTIK_HEIGHT)
    start, end = CARD_GONE, duration - OUTRO
    span = end - start
    centre = (WIDTH - POMTIK_HEIGHT) // 2
    if group == "songs":
        x_idle = centre
        sway = WIDTH * 0.27
        period = 8 * beat
        x_end = centre + sway * math.sin(2 * math.pi * span / period)
        for i in (1, 2):
            shutil.copy(pose(layout, f"pomtik_dance_{i}"), work / f"dance_{i}.png")
        moves = [(work / "dance_%d.png", 1 / beat, start, end,
                  f"{centre}+{sway:.1f}*sin(2*PI*(t-{start})/{period:.4f})",
                  f"{base_y}-30*abs(sin(PI*(t-{start})/{beat:.4f}))")]
    else:
        for i in (1, 2):
            walk = pose(layout, f"pomtik_walk_{i}")
            shutil.copy(walk, work / f"walk_{i}.png")
            if not panning:
                shutil.copy(mirrored(walk, work, f"back{i}.png"), work / f"back_{i}.png")
        bob = f"{base_y}-7*abs(sin(2*PI*1.5*(t-{start})))"
        if panning:
            x_idle, x_end = int(WIDTH * 0.16), int(WIDTH * 0.52)
            moves = [(work / "walk_%d.png", 6, start, end,
                      f"{x_idle}+{x_end - x_idle}*(t-{start})/{span:.3f}", bob)]
        else:
            x_idle, x_far = int(WIDTH * 0.06), int(WIDTH * 0.72)
            x_end = int(WIDTH * 0.40)
            turn = start + span * 0.6
            moves = [(work / "walk_%d.png", 6, start, turn,
                      f"{x_idle}+{x_far - x_idle}*(t-{start})/{turn - start:.3f}", bob),
                     (work / "back_%d.png", 6, turn, end,
                      f"{x_far}-{x_far - x_end}*(t-{turn:.3f})/{end - turn:.3f}", bob)]
    idle = graph.add_input(*still(pose(layout, "pomtik_idle"), duration))
    graph.overlay(idle, x_idle, base_y, f"lt(t,{start})")
    for pattern, rate, a, b, x, y in moves:
        graph.overlay(graph.add_input(*sequence(pattern, rate, duration)), x, y, f"between(t,{a:.3f},{b:.3f})")
    wave = graph.add_input(*still(pose(layout, "pomtik_wave"), duration))
    graph.overlay(wave, f"{x_end:.0f}", f"{base_y}-10*abs(sin(PI*(t-{end:.3f})*1.5))", f"gt(t,{end:.3f})")


def add_title(graph, layout, work, title, font, duration, asset):
    card_x = (WIDTH - CARD_WIDTH) // 2
    svg = work / "card.svg"
    svg.write_text(card_svg(CARD_WIDTH, CARD_HEIGHT))
    card = work / "card_plain.png"
    common.run(["rsvg-convert", "-o", card, svg])
    # the card shows what the episode is about beside its name
    face = key_picture(work, asset, CARD_HEIGHT - 34)
    card_full = work / "card.png"
    common.ffmpeg("-i", card, "-i", face, "-filter_complex", "[0][1]overlay=x=22:y=13,format=rgba",
                  "-frames:v", "1", card_full)
    fall = CARD_TOP + CARD_HEIGHT + 10
    y = (f"if(lt(t,{CARD_OUT}),{CARD_TOP}-{fall}*pow(max(0,1-t/0.45),2),"
         f"{CARD_TOP}-{fall}*pow((t-{CARD_OUT})/{CARD_GONE - CARD_OUT:.2f},2))")
    graph.overlay(graph.add_input(*still(card_full, duration)), card_x, y, f"lt(t,{CARD_GONE})")
    lines = split_title(title)
    size = 44 if len(lines) == 1 else 36
    text_left = card_x + CARD_HEIGHT - 10
    text_width = CARD_WIDTH - (CARD_HEIGHT - 10) - 28
    block = size * 1.15 * len(lines)
    for i, line in enumerate(lines):
        path = work / f"title_{i}.txt"
        path.write_text(line, encoding="utf-8")
        top = (CARD_HEIGHT - 8 - block) / 2 + i * size * 1.15
        graph.chain(graph.last,
                    f"drawtext=fontfile='{font}':textfile='{path}':expansion=none:fontsize={size}:"
                    f"fontcolor=0x2B2D42:x='{text_left}+({text_width}-text_w)/2':"
                    f"y='({y})+{top:.1f}':enable='lt(t,{CARD_GONE})'")


def compose(layout, work, job, duration):
    """The picture's filter graph for one episode; returns it with the label
    of its last layer, before the fades."""
    background, mood, friends = scenes.scene_for(job["asset"], job["group"])
    seed = int(common.sha256_bytes(job["asset"].encode())[:8], 16)
    beat = music.beat_period(job["asset"], job["group"])
    graph = Graph()
    bg, ground, panning = prepare_background(layout, work, background, mood, friends)
    source = graph.add_input(*still(bg, duration))
    # decode the background once and repeat it, rather than once a frame
    frames = int(round(duration * FPS))
    graph.chain(source, f"loop=loop={frames - 1}:size=1:start=0,setpts=N/{FPS}/TB")
    source = graph.last
    if panning:
        bw, _ = common.png_size(bg)
        p = f"clip((t-{CARD_GONE})/{duration - OUTRO - CARD_GONE:.3f},0,1)"
        graph.chain(source, f"crop={WIDTH}:{HEIGHT}:x='{bw - WIDTH}*{p}*{p}*(3-2*{p})':y=0")
    else:
        graph.chain(source, "null")
    add_friends(graph, layout, work, friends, duration, seed)
    add_pomtik(graph, layout, work, job["group"], duration, ground, panning, beat)
    return graph


def build(layout, job):
    work = common.work_dir(layout, job["id"])
    try:
        duration = job["duration"]
        tune = work / "tune.wav"
        music.render_loop(tune, job["asset"], job["group"], common.ffmpeg)

        graph = compose(layout, work, job, duration)
        add_title(graph, layout, work, job["title"], common.title_font(), duration, job["asset"])
        graph.chain(graph.last, f"fade=t=in:st=0:d=0.4,fade=t=out:st={duration - 0.6:.3f}:d=0.6,"
                    "format=yuv420p")
        video_out = graph.last

        audio_index = len([a for a in graph.inputs if a == "-i"])
        graph.inputs += ["-stream_loop", "-1", "-i", str(tune)]
        graph.filters.append(f"[{audio_index}:a]atrim=0:{duration:.3f},aresample=44100,"
                             f"afade=t=in:d=0.3,afade=t=out:st={duration - 1.8:.3f}:d=1.8[aout]")
        script = work / "graph.txt"
        script.write_text(";\n".join(graph.filters))
        tmp = work / "episode.m4v"
        common.ffmpeg("-filter_threads", "1", *graph.inputs, "-filter_complex_script", script,
                      "-map", video_out, "-map", "[aout]",
                      "-t", f"{duration:.3f}", "-r", str(FPS),
                      "-c:v", "libx264", "-preset", "veryfast", "-tune", "animation", "-crf", "27",
                      "-maxrate", "700k", "-bufsize", "1400k", "-profile:v", "main", "-g", str(FPS * 2),
                      "-pix_fmt", "yuv420p", "-threads", "1",
                      "-c:a", "aac", "-b:a", "64k", "-ac", "1",
                      "-movflags", "+faststart", "-f", "mp4", tmp)
        return tmp, work
    except BaseException:
        common.remove_tree(work)
        raise


THUMB_WIDTH, THUMB_HEIGHT = 512, 288


def thumbnail(layout, job, out_path):
    """A still of the episode's scene with Pomtik in mid-move and the
    episode's key picture big in the foreground, no title."""
    work = common.work_dir(layout, f"thumb-{job['asset']}")
    try:
        at = CARD_GONE + 3.3
        # the moves are laid out over the whole episode, so the still uses its length
        graph = compose(layout, work, dict(job, duration=job["duration"]), job["duration"])
        height = int(HEIGHT * 0.66)
        key = graph.add_input(*still(key_picture(work, job["asset"], height), job["duration"]))
        graph.overlay(key, f"{WIDTH - 40}-overlay_w", f"{HEIGHT - 24}-overlay_h")
        graph.chain(graph.last, f"trim=start={at:.3f},scale={THUMB_WIDTH}:{THUMB_HEIGHT}:flags=lanczos,format=rgb24")
        script = work / "graph.txt"
        script.write_text(";\n".join(graph.filters))
        tmp = work / "thumb.png"
        common.ffmpeg("-filter_threads", "1", *graph.inputs, "-filter_complex_script", script,
                      "-map", graph.last, "-frames:v", "1", tmp)
        common.install(tmp, out_path)
    finally:
        common.remove_tree(work)


def outputs(layout, job):
    if job["embedded"]:
        return [layout.embedded_video(job["bundle"])]
    return [layout.video_zip(job["bundle"])]


def run(layout, job):
    tmp, work = build(layout, job)
    try:
        bundle = job["bundle"]
        if job["embedded"]:
            common.install(tmp, layout.embedded_video(bundle))
        else:
            folder = work / "zip" / bundle
            folder.mkdir(parents=True)
            shutil.move(tmp, folder / f"{bundle}_video.m4v")
            archive = work / f"{bundle}.zip"
            # stored, not deflated: the video is compressed already
            common.run(["zip", "-q", "-X", "-D", "-0", archive, f"{bundle}/{bundle}_video.m4v"], cwd=work / "zip")
            common.install(archive, layout.video_zip(bundle))
    finally:
        common.remove_tree(work)


def art(job):
    names = set(scenes.art_names(job["asset"], job["group"]))
    names.update(["pomtik_idle", "pomtik_wave", "pomtik_face"])
    kind = "dance" if job["group"] == "songs" else "walk"
    names.update([f"pomtik_{kind}_1", f"pomtik_{kind}_2"])
    return sorted(names)

