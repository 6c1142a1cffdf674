"""Each episode's key picture: its subject, big and alone, drawn in the art
kit's style (thick dark outlines, flat friendly fills, one soft highlight).
It stands in the foreground of the episode's thumbnail and on its title card,
so a child who cannot read yet finds "the snail one" by its picture.

An asset the table does not know gets a subject drawn from its name, so a new
catalog entry still has one.
"""

import hashlib
import math

INK = "#2B2D42"
SIZE = 300


def _svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}">{body}</svg>')


def _line(extra=""):
    return f'stroke="{INK}" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"{extra}'


def _shine(cx, cy, rx, ry, angle=-30):
    return (f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" transform="rotate({angle} {cx} {cy})" '
            'fill="#FFFFFF" fill-opacity="0.55"/>')


def _face(cx, cy, scale=1.0, sleepy=False):
    s = scale
    if sleepy:
        eyes = (f'<path d="M {cx - 26 * s} {cy} q 10 {8 * s} 20 0" fill="none" {_line()}/>'
                f'<path d="M {cx + 6 * s} {cy} q 10 {8 * s} 20 0" fill="none" {_line()}/>')
    else:
        eyes = (f'<circle cx="{cx - 16 * s}" cy="{cy}" r="{6 * s}" fill="{INK}"/>'
                f'<circle cx="{cx + 16 * s}" cy="{cy}" r="{6 * s}" fill="{INK}"/>')
    return (eyes + f'<path d="M {cx - 14 * s} {cy + 16 * s} Q {cx} {cy + 30 * s} {cx + 14 * s} {cy + 16 * s}" '
            f'fill="none" {_line()}/>'
            f'<ellipse cx="{cx - 30 * s}" cy="{cy + 16 * s}" rx="{8 * s}" ry="{5 * s}" fill="#FF9F6B" fill-opacity="0.7"/>'
            f'<ellipse cx="{cx + 30 * s}" cy="{cy + 16 * s}" rx="{8 * s}" ry="{5 * s}" fill="#FF9F6B" fill-opacity="0.7"/>')


def _star_points(cx, cy, r, inner=0.45, turn=0.0):
    points = []
    for k in range(10):
        radius = r if k % 2 == 0 else r * inner
        angle = math.pi / 2 + k * math.pi / 5 + turn
        points.append(f"{cx + radius * math.cos(angle):.1f},{cy - radius * math.sin(angle):.1f}")
    return " ".join(points)


def rainbow():
    colours = ["#FF6B6B", "#FFA94D", "#FFD23F", "#7BC950", "#4CC9F0", "#9B72CF"]
    arcs = []
    for i, c in enumerate(colours):
        r = 130 - i * 16
        arcs.append(f'<path d="M {150 - r} 220 A {r} {r} 0 0 1 {150 + r} 220" fill="none" '
                    f'stroke="{c}" stroke-width="17"/>')
    outline = (f'<path d="M 11 220 A 139 139 0 0 1 289 220" fill="none" {_line()}/>'
               f'<path d="M 61 220 A 89 89 0 0 1 239 220" fill="none" {_line()}/>')
    clouds = "".join(
        f'<g fill="#FFFFFF" {_line()}><circle cx="{x - 22}" cy="228" r="24"/><circle cx="{x + 22}" cy="228" r="24"/>'
        f'<circle cx="{x}" cy="212" r="30"/></g>' for x in (40, 260))
    return _svg("".join(arcs) + outline + clouds)


def numbers():
    blocks = []
    for i, (colour, dots) in enumerate([("#FFD23F", 1), ("#4CC9F0", 2), ("#FF6B9A", 3)]):
        x, y = 20 + i * 90, 180 - i * 55
        blocks.append(f'<rect x="{x}" y="{y}" width="90" height="90" rx="16" fill="{colour}" {_line()}/>')
        blocks.append(_shine(x + 26, y + 20, 16, 7))
        spots = {1: [(45, 45)], 2: [(28, 28), (62, 62)], 3: [(24, 24), (45, 45), (66, 66)]}[dots]
        blocks += [f'<circle cx="{x + dx}" cy="{y + dy}" r="10" fill="#FFFFFF" {_line()}/>' for dx, dy in spots]
    return _svg("".join(blocks))


def train():
    wheels = "".join(f'<circle cx="{x}" cy="236" r="24" fill="{INK}"/><circle cx="{x}" cy="236" r="9" fill="#FFD23F"/>'
                     for x in (70, 150, 230))
    return _svg(
        f'<rect x="190" y="150" width="90" height="76" rx="12" fill="#7BC950" {_line()}/>'
        f'<rect x="20" y="120" width="160" height="106" rx="14" fill="#FF6B6B" {_line()}/>'
        f'<rect x="100" y="70" width="80" height="70" rx="10" fill="#FF6B6B" {_line()}/>'
        f'<rect x="116" y="86" width="48" height="36" rx="6" fill="#D6F0FF" {_line()}/>'
        f'<rect x="40" y="80" width="30" height="44" rx="6" fill="{INK}"/>'
        f'<circle cx="55" cy="52" r="16" fill="#FFFFFF" {_line()}/><circle cx="80" cy="32" r="11" fill="#FFFFFF" {_line()}/>'
        f'<line x1="180" y1="190" x2="190" y2="190" {_line()}/>'
        + _shine(60, 140, 22, 8) + wheels)


def moon():
    stars = "".join(f'<polygon points="{_star_points(x, y, r)}" fill="#FFE27A" {_line()}/>'
                    for x, y, r in ((240, 60, 26), (262, 170, 18), (200, 250, 16)))
    return _svg(
        f'<path d="M 150 30 A 120 120 0 1 0 200 250 A 95 95 0 1 1 150 30 Z" fill="#FFF6C8" {_line()}/>'
        f'<path d="M 96 136 q 12 10 24 0" fill="none" {_line()}/>'
        f'<path d="M 98 176 q 14 12 28 0" fill="none" {_line()}/>'
        + _shine(90, 80, 20, 8) + stars)


def raindrop():
    return _svg(
        f'<path d="M 150 20 C 190 90 245 140 245 195 A 95 95 0 0 1 55 195 C 55 140 110 90 150 20 Z" '
        f'fill="#4CC9F0" {_line()}/>' + _shine(110, 150, 24, 11, -60) + _face(150, 195, 1.3))


def umbrella():
    drops = "".join(f'<path d="M {x} {y} c 6 10 10 15 10 20 a 10 10 0 0 1 -20 0 c 0 -5 4 -10 10 -20 z" '
                    f'fill="#4CC9F0" {_line()}/>' for x, y in ((40, 40), (260, 60), (30, 170), (270, 190)))
    return _svg(
        drops + f'<path d="M 150 160 L 150 250 Q 150 275 128 275 Q 108 275 108 256" fill="none" {_line()}/>'
        f'<path d="M 40 160 A 110 110 0 0 1 260 160 Q 232 140 205 160 Q 178 140 150 160 Q 122 140 95 160 '
        f'Q 68 140 40 160 Z" fill="#FF6B9A" {_line()}/>'
        f'<path d="M 150 50 Q 110 100 95 160 M 150 50 Q 190 100 205 160" fill="none" {_line()}/>'
        + _shine(100, 95, 22, 9, -40))


def snail():
    spiral = "M 175 150 " + " ".join(
        f"L {175 + (8 + t * 5.2) * math.cos(t):.1f} {150 + (8 + t * 5.2) * math.sin(t):.1f}"
        for t in [i * 0.35 for i in range(1, 36)])
    return _svg(
        f'<path d="M 30 240 Q 30 200 70 200 L 250 200 Q 280 200 280 240 Z" fill="#FFD99A" {_line()}/>'
        f'<path d="M 60 205 L 60 120 Q 60 95 80 95" fill="none" {_line()}/>'
        f'<path d="M 70 205 Q 50 150 50 120" fill="none"/>'
        f'<line x1="62" y1="118" x2="44" y2="62" {_line()}/><line x1="78" y1="118" x2="92" y2="62" {_line()}/>'
        f'<circle cx="44" cy="58" r="10" fill="#FFFFFF" {_line()}/><circle cx="92" cy="58" r="10" fill="#FFFFFF" {_line()}/>'
        f'<circle cx="175" cy="150" r="86" fill="#E07A5F" {_line()}/>'
        f'<path d="{spiral}" fill="none" {_line()}/>'
        f'<path d="M 48 150 q 10 8 20 0" fill="none" {_line()}/>'
        + _shine(140, 95, 24, 10))


def basket():
    checks = "".join(f'<rect x="{60 + i * 36}" y="118" width="18" height="30" fill="#FF6B6B"/>' for i in range(5))
    return _svg(
        f'<path d="M 70 130 A 80 80 0 0 1 230 130" fill="none" stroke="#8D5524" stroke-width="16"/>'
        f'<path d="M 70 130 A 80 80 0 0 1 230 130" fill="none" {_line()}/>'
        f'<path d="M 40 140 L 260 140 L 235 260 L 65 260 Z" fill="#C98A4B" {_line()}/>'
        f'<path d="M 55 180 L 245 180 M 50 220 L 250 220 M 110 140 L 115 260 M 190 140 L 185 260" '
        f'fill="none" stroke="#8D5524" stroke-width="5"/>'
        f'<path d="M 48 116 L 252 116 L 244 150 L 56 150 Z" fill="#FFFFFF" {_line()}/>' + checks
        + f'<path d="M 48 116 L 252 116 L 244 150 L 56 150 Z" fill="none" {_line()}/>'
        f'<circle cx="230" cy="96" r="22" fill="#FF6B6B" {_line()}/>')


def star():
    return _svg(f'<polygon points="{_star_points(150, 160, 135)}" fill="#FFD23F" {_line()}/>'
                + _shine(110, 110, 18, 8) + _face(150, 165, 1.1)
                + f'<path d="M 40 40 l 20 20 M 260 40 l -20 20" {_line()}/>')


def sun():
    rays = "".join(
        f'<line x1="{150 + 100 * math.cos(a):.1f}" y1="{150 + 100 * math.sin(a):.1f}" '
        f'x2="{150 + 138 * math.cos(a):.1f}" y2="{150 + 138 * math.sin(a):.1f}" stroke="#FFB703" '
        f'stroke-width="16" stroke-linecap="round"/>' for a in [i * math.pi / 6 for i in range(12)])
    return _svg(rays + f'<circle cx="150" cy="150" r="88" fill="#FFD23F" {_line()}/>'
                + _shine(118, 110, 24, 11) + _face(150, 150, 1.4))


def notes():
    def note(x, y, colour):
        return (f'<ellipse cx="{x}" cy="{y}" rx="34" ry="26" transform="rotate(-20 {x} {y})" fill="{colour}" {_line()}/>'
                f'<line x1="{x + 30}" y1="{y - 6}" x2="{x + 30}" y2="{y - 150}" {_line()}/>')
    return _svg(note(70, 240, "#9B72CF") + note(190, 210, "#FF6B9A")
                + f'<path d="M 100 90 L 220 60 L 220 90 L 100 120 Z" fill="{INK}" {_line()}/>'
                + _shine(58, 232, 12, 6))


def drum():
    return _svg(
        f'<line x1="60" y1="30" x2="140" y2="110" stroke="#C98A4B" stroke-width="14" stroke-linecap="round"/>'
        f'<line x1="240" y1="30" x2="160" y2="110" stroke="#C98A4B" stroke-width="14" stroke-linecap="round"/>'
        f'<circle cx="60" cy="30" r="16" fill="#FFFFFF" {_line()}/><circle cx="240" cy="30" r="16" fill="#FFFFFF" {_line()}/>'
        f'<path d="M 40 130 L 40 240 A 110 34 0 0 0 260 240 L 260 130 Z" fill="#FF6B6B" {_line()}/>'
        f'<path d="M 40 150 L 80 240 L 120 150 L 160 250 L 200 150 L 240 242 L 260 170" fill="none" '
        f'stroke="#FFD23F" stroke-width="8" stroke-linejoin="round"/>'
        f'<ellipse cx="150" cy="130" rx="110" ry="34" fill="#FFF8E7" {_line()}/>' + _shine(110, 124, 30, 8, 0))


def leaf(colour="#7BC950", with_note=False):
    extra = ""
    if with_note:
        extra = (f'<ellipse cx="236" cy="86" rx="22" ry="17" transform="rotate(-20 236 86)" fill="{INK}"/>'
                 f'<line x1="256" y1="82" x2="256" y2="20" {_line()}/>')
    return _svg(
        f'<path d="M 40 260 Q 30 120 130 60 Q 200 20 270 30 Q 280 120 220 190 Q 150 270 40 260 Z" '
        f'fill="{colour}" {_line()}/>'
        f'<path d="M 40 260 Q 140 160 240 60" fill="none" {_line()}/>'
        f'<path d="M 100 200 L 90 130 M 140 160 L 150 90 M 130 170 L 200 170 M 90 215 L 160 225" fill="none" {_line()}/>'
        + _shine(120, 100, 26, 10, -40) + extra)


def tambourine():
    jingles = "".join(
        f'<circle cx="{150 + 112 * math.cos(a):.1f}" cy="{150 + 112 * math.sin(a):.1f}" r="16" fill="#FFD23F" {_line()}/>'
        for a in [i * math.pi / 3 + 0.3 for i in range(6)])
    return _svg(f'<circle cx="150" cy="150" r="112" fill="#C98A4B" {_line()}/>'
                f'<circle cx="150" cy="150" r="88" fill="#FFF8E7" {_line()}/>' + jingles
                + f'<polygon points="{_star_points(150, 150, 40)}" fill="#FF6B9A" {_line()}/>' + _shine(115, 110, 22, 9))


def ball():
    return _svg(
        f'<path d="M 30 260 Q 60 120 90 260 Q 120 160 150 260" fill="none" stroke="{INK}" stroke-width="5" '
        f'stroke-dasharray="4 14" stroke-linecap="round"/>'
        f'<circle cx="200" cy="140" r="80" fill="#4CC9F0" {_line()}/>'
        f'<path d="M 122 130 Q 200 170 278 130" fill="none" stroke="#FFD23F" stroke-width="22"/>'
        f'<path d="M 200 60 Q 160 140 200 220" fill="none" stroke="#FF6B6B" stroke-width="18"/>'
        f'<circle cx="200" cy="140" r="80" fill="none" {_line()}/>' + _shine(172, 100, 22, 10))


def ladybug():
    spots = "".join(f'<circle cx="{x}" cy="{y}" r="17" fill="{INK}"/>'
                    for x, y in ((110, 150), (190, 150), (120, 215), (180, 215)))
    return _svg(
        f'<line x1="130" y1="70" x2="100" y2="20" {_line()}/><line x1="170" y1="70" x2="200" y2="20" {_line()}/>'
        f'<circle cx="100" cy="20" r="10" fill="{INK}"/><circle cx="200" cy="20" r="10" fill="{INK}"/>'
        f'<circle cx="150" cy="95" r="46" fill="{INK}"/>'
        f'<circle cx="150" cy="180" r="100" fill="#FF4D4D" {_line()}/>'
        f'<line x1="150" y1="82" x2="150" y2="280" {_line()}/>' + spots
        + f'<circle cx="133" cy="88" r="10" fill="#FFFFFF"/><circle cx="167" cy="88" r="10" fill="#FFFFFF"/>'
        + _shine(105, 120, 22, 9))


def bee():
    return _svg(
        f'<ellipse cx="120" cy="80" rx="46" ry="34" transform="rotate(-20 120 80)" fill="#D6F0FF" {_line()}/>'
        f'<ellipse cx="190" cy="80" rx="46" ry="34" transform="rotate(20 190 80)" fill="#D6F0FF" {_line()}/>'
        f'<ellipse cx="150" cy="170" rx="120" ry="86" fill="#FFD23F" {_line()}/>'
        f'<path d="M 120 88 Q 100 170 120 252 M 180 88 Q 200 170 180 252" fill="none" stroke="{INK}" stroke-width="26"/>'
        f'<ellipse cx="150" cy="170" rx="120" ry="86" fill="none" {_line()}/>'
        f'<path d="M 270 170 L 292 170" {_line()}/>' + _shine(70, 130, 22, 9) + _face(70, 170, 0.9))


def flower():
    petals = "".join(
        f'<circle cx="{150 + 72 * math.cos(a):.1f}" cy="{140 + 72 * math.sin(a):.1f}" r="46" fill="#FF6B9A" {_line()}/>'
        for a in [i * 2 * math.pi / 6 for i in range(6)])
    return _svg(f'<path d="M 150 200 Q 140 250 150 296" fill="none" stroke="#4FA83D" stroke-width="14"/>'
                + petals + f'<circle cx="150" cy="140" r="48" fill="#FFD23F" {_line()}/>' + _face(150, 136, 0.9))


def duck():
    return _svg(
        f'<path d="M 40 170 Q 40 260 150 260 Q 260 260 265 170 Q 220 190 170 170 Q 120 150 40 170 Z" '
        f'fill="#FFD23F" {_line()}/>'
        f'<circle cx="110" cy="110" r="62" fill="#FFD23F" {_line()}/>'
        f'<path d="M 40 110 Q 10 120 30 135 Q 55 140 62 122 Z" fill="#FFA94D" {_line()}/>'
        f'<circle cx="96" cy="96" r="9" fill="{INK}"/>'
        f'<path d="M 150 200 Q 190 230 225 190" fill="none" {_line()}/>' + _shine(120, 72, 20, 8)
        + "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#D6F0FF" {_line()}/>'
                  for x, y, r in ((230, 60, 22), (265, 110, 14), (200, 30, 12))))


def cookie():
    chips = "".join(f'<circle cx="{x}" cy="{y}" r="12" fill="#6B3E1E"/>'
                    for x, y in ((110, 110), (180, 100), (140, 160), (200, 180), (100, 190), (160, 220)))
    return _svg(f'<path d="M 150 30 A 120 120 0 1 0 268 130 L 232 136 L 240 100 L 205 98 Z" fill="#E0A45A" {_line()}/>'
                + chips + _shine(100, 80, 22, 9)
                + "".join(f'<circle cx="{x}" cy="{y}" r="8" fill="#E0A45A" {_line()}/>' for x, y in ((262, 80), (282, 112))))


def bridge():
    planks = "".join(
        f'<rect x="{30 + i * 40}" y="{140 - 50 * math.sin(math.pi * (i + 0.5) / 6):.0f}" width="34" height="30" rx="6" '
        f'fill="#C98A4B" {_line()}/>' for i in range(6))
    return _svg(f'<path d="M 0 250 Q 150 200 300 250 L 300 300 L 0 300 Z" fill="#4CC9F0" {_line()}/>'
                f'<path d="M 20 160 Q 150 40 280 160" fill="none" stroke="#8D5524" stroke-width="12" stroke-linecap="round"/>'
                + planks + f'<line x1="30" y1="170" x2="30" y2="260" {_line()}/><line x1="270" y1="170" x2="270" y2="260" {_line()}/>')


def heart():
    return _svg(f'<path d="M 150 270 C 40 190 20 130 40 90 C 65 40 130 40 150 95 C 170 40 235 40 260 90 '
                f'C 280 130 260 190 150 270 Z" fill="#FF6B6B" {_line()}/>' + _shine(90, 90, 24, 11) + _face(150, 150, 1.1))


def cup():
    return _svg(
        f'<path d="M 70 60 Q 20 60 30 110 Q 40 150 90 150" fill="none" {_line()}/>'
        f'<path d="M 230 60 Q 280 60 270 110 Q 260 150 210 150" fill="none" {_line()}/>'
        f'<path d="M 70 40 L 230 40 Q 230 170 150 180 Q 70 170 70 40 Z" fill="#FFD23F" {_line()}/>'
        f'<rect x="135" y="178" width="30" height="44" fill="#FFD23F" {_line()}/>'
        f'<rect x="90" y="220" width="120" height="40" rx="10" fill="#8D5524" {_line()}/>'
        f'<polygon points="{_star_points(150, 100, 34)}" fill="#FFFFFF" {_line()}/>' + _shine(100, 70, 14, 8))


SUBJECTS = {
    "rainbow": rainbow,
    "counting": numbers,
    "ant_train": train,
    "goodnight": moon,
    "raindrop_trip": raindrop,
    "raindrops": umbrella,
    "sleepy_snail": snail,
    "ant_picnic": basket,
    "fallen_star": star,
    "sun_song": sun,
    "ant_dance": notes,
    "drum_beat": drum,
    "leaf_song": lambda: leaf(with_note=True),
    "giant_leaf": lambda: leaf("#4FA83D"),
    "clap_along": tambourine,
    "hop_hop": ball,
    "antennae": ladybug,
    "good_morning_bee": bee,
    "garden_circle": flower,
    "bath_song": duck,
    "lost_crumb": cookie,
    "twig_bridge": bridge,
    "new_friend": heart,
    "garden_race": cup,
}

_FALLBACK = [sun, flower, heart, star, ball, ladybug, notes, leaf]


def key_svg(asset):
    """The key picture of an asset, as SVG text."""
    if asset in SUBJECTS:
        return SUBJECTS[asset]()
    pick = int(hashlib.sha256(asset.encode()).hexdigest()[:8], 16)
    return _FALLBACK[pick % len(_FALLBACK)]()
