"""Little tunes for the episodes, written as one ffmpeg aevalsrc expression.

A tune is eight bars of eighth-note steps, looped for the length of the
episode. Songs get a bouncy pentatonic melody over bass and drums; adventures
a gentler story tune: a music-box arpeggio, a soft melody and a slow bass.
Each episode's tune is drawn from a random source seeded by its asset name,
so the same episode sounds the same in every language and on every run.

Per-step tables (frequency and how many steps ago the note started) are
looked up with a balanced tree of if() so each sample costs a handful of
comparisons; the step index and the position inside the step are computed
once per sample and kept in the expression's variables.
"""

import random

STEPS_PER_BAR = 8
BARS = 8
STEPS = STEPS_PER_BAR * BARS
SAMPLE_RATE = 22050

PENTATONIC = [0, 2, 4, 7, 9]
MAJOR = [0, 2, 4, 5, 7, 9, 11]
# Chords as scale degrees of the major scale (0 = I, 5 = vi ...).
SONG_PROGRESSIONS = [[0, 3, 4, 0], [0, 4, 5, 3], [0, 5, 3, 4], [0, 3, 0, 4]]
STORY_PROGRESSIONS = [[0, 5, 3, 4], [0, 3, 5, 4], [0, 1, 4, 0]]
# Rhythms of one bar: x starts a note, - holds it, . is silence.
SONG_RHYTHMS = ["x-x-x-x-", "x-x-xxx-", "xxx-x-x-", "x-xxx-x-", "xx-xx-x-", "x-x-x-xx"]
SONG_ENDINGS = ["x-x-x---", "x---x---", "xxx-x---"]
STORY_RHYTHMS = ["x-x-x-x-", "x---x-x-", "x-x-x---", "x-----x-", "x---x---"]
STORY_ENDINGS = ["x-------", "x---x---"]


def midi_freq(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def chord_tones(root, degree):
    """The triad on a degree of the major scale of root, as MIDI notes."""
    tones = []
    for step in (0, 2, 4):
        index = degree + step
        tones.append(root + MAJOR[index % 7] + 12 * (index // 7))
    return tones


def scale_notes(root, intervals, low, high):
    return [n for n in range(low, high + 1) if (n - root) % 12 in intervals]


def tree(values, var):
    """A balanced if() tree returning values[var] for integer var in range."""

    def build(lo, hi):
        chunk = values[lo:hi]
        if all(v == chunk[0] for v in chunk):
            return fmt(chunk[0])
        mid = (lo + hi) // 2
        return f"if(lt({var},{mid}),{build(lo, mid)},{build(mid, hi)})"

    return build(0, len(values))


def fmt(value):
    return f"{value:.3f}".rstrip("0").rstrip(".") if value else "0"


class Voice:
    """One note per step at most: frequency and steps since the note began."""

    def __init__(self):
        self.freq = [0.0] * STEPS
        self.age = [0] * STEPS

    def play(self, step, note, length=1):
        for k in range(length):
            if step + k < STEPS:
                self.freq[step + k] = midi_freq(note) if note is not None else 0.0
                self.age[step + k] = k

    def table(self):
        # frequency + 10000 * age: one lookup gives both
        return [f + 10000 * a if f else 0.0 for f, a in zip(self.freq, self.age)]


def write_melody(rng, voice, notes, chords, root, rhythms, endings, phrase_plan):
    """Fills the melody voice bar by bar: strong beats land on chord tones,
    other notes walk through the scale; phrase ends come back home."""
    phrases = {}
    position = len(notes) // 2
    for bar in range(BARS):
        label, ending = phrase_plan[bar]
        key = (label, bar % 2)
        if key in phrases and not ending:
            pattern = phrases[key]
        else:
            rhythm = rng.choice(endings if ending else rhythms)
            pattern = []
            chord = chord_tones(root, chords[bar])
            for i, symbol in enumerate(rhythm):
                if symbol != "x":
                    pattern.append(symbol)
                    continue
                if i == 0:
                    targets = [n for n in notes if n % 12 in {c % 12 for c in chord}]
                    note = min(targets, key=lambda n: abs(notes.index(n) - position) + rng.random())
                    position = notes.index(note)
                else:
                    position = max(0, min(len(notes) - 1, position + rng.choice([-2, -1, -1, 1, 1, 2])))
                    note = notes[position]
                pattern.append(note)
            if ending:
                homes = [n for n in notes if n % 12 == root % 12]
                last = max(i for i, s in enumerate(pattern) if s not in ("-", "."))
                pattern[last] = min(homes, key=lambda n: abs(notes.index(n) - position))
            phrases.setdefault(key, pattern)
        step = bar * STEPS_PER_BAR
        for i, symbol in enumerate(pattern):
            if symbol in ("-", "."):
                continue
            length = 1
            while i + length < STEPS_PER_BAR and pattern[i + length] == "-":
                length += 1
            voice.play(step + i, symbol, length)


def song(rng, root):
    bpm = rng.randint(104, 126)
    chords = rng.choice(SONG_PROGRESSIONS) * 2
    chords[-1] = 0
    notes = scale_notes(root, PENTATONIC, root - 3, root + 16)
    melody = Voice()
    plan = [("A", False), ("A", False), ("A", False), ("A", True),
            ("B", False), ("B", False), ("A", False), ("A", True)]
    write_melody(rng, melody, notes, chords, root, SONG_RHYTHMS, SONG_ENDINGS, plan)
    bass = Voice()
    for bar, degree in enumerate(chords):
        low, _, fifth = chord_tones(root - 24, degree)
        for beat in range(4):
            bass.play(bar * STEPS_PER_BAR + beat * 2, low if beat % 2 == 0 else fifth, 2)
    return bpm, melody, bass, None


def story(rng, root):
    bpm = rng.randint(80, 94)
    chords = rng.choice(STORY_PROGRESSIONS) * 2
    chords[-1] = 0
    notes = scale_notes(root, MAJOR, root - 1, root + 14)
    melody = Voice()
    plan = [("A", False), ("A", False), ("B", False), ("A", True),
            ("A", False), ("A", False), ("C", False), ("A", True)]
    write_melody(rng, melody, notes, chords, root, STORY_RHYTHMS, STORY_ENDINGS, plan)
    bass = Voice()
    arpeggio = Voice()
    for bar, degree in enumerate(chords):
        low, third, fifth = chord_tones(root - 12, degree)
        bass.play(bar * STEPS_PER_BAR, low - 12, 4)
        bass.play(bar * STEPS_PER_BAR + 4, fifth - 12, 4)
        for i, note in enumerate([low, fifth, third + 12, fifth] * 2):
            arpeggio.play(bar * STEPS_PER_BAR + i, note + 12)
    return bpm, melody, bass, arpeggio


def voice_terms(table, slot, sps):
    """Expression that stores a voice's frequency in slot and its note age
    (seconds) in slot + 1."""
    value = tree(table, "ld(0)")
    return (f"st({slot},{value});"
            f"st({slot + 1},(floor(ld({slot})/10000)+ld(1))/{sps:.6f});"
            f"st({slot},ld({slot})-10000*floor(ld({slot})/10000))")


def expression(asset, group):
    """The aevalsrc expression of one loop of the episode's tune, mono,
    softly limited to -1..1, and the loop's length in seconds."""
    rng = random.Random(f"tune:{asset}")
    root = rng.choice([60, 62, 65, 67])
    if group == "songs":
        bpm, melody, bass, extra = song(rng, root)
    else:
        bpm, melody, bass, extra = story(rng, root)
    sps = bpm / 60.0 * 2
    parts = [f"st(0,mod(floor(t*{sps:.6f}),{STEPS}))", f"st(1,t*{sps:.6f}-floor(t*{sps:.6f}))",
             voice_terms(melody.table(), 2, sps), voice_terms(bass.table(), 4, sps)]
    step_age = f"(ld(1)/{sps:.6f})"
    if group == "songs":
        mel = ("0.30*(sin(2*PI*ld(2)*t)+0.45*sin(4*PI*ld(2)*t)+0.2*sin(6*PI*ld(2)*t))"
               "*exp(-4*ld(3))*min(1,ld(3)*120)")
        bas = "0.30*(sin(2*PI*ld(4)*t)+0.3*sin(4*PI*ld(4)*t))*exp(-3*ld(5))*min(1,ld(5)*200)"
        kick = (f"if(eq(mod(ld(0),4),0),0.45*sin(2*PI*(55*{step_age}+2.2*(1-exp(-28*{step_age}))))"
                f"*exp(-11*{step_age}),0)")
        clap = f"if(eq(mod(ld(0),4),2),0.13*(2*random(8)-1)*exp(-24*{step_age}),0)"
        hat = f"0.035*(2*random(9)-1)*exp(-70*{step_age})"
        mix = f"({mel}+{bas}+{kick}+{clap}+{hat})"
    else:
        parts.append(voice_terms(extra.table(), 6, sps))
        mel = ("0.26*(sin(2*PI*ld(2)*t+0.04*sin(2*PI*5*t)*ld(3))+0.15*sin(4*PI*ld(2)*t))"
               "*exp(-1.3*ld(3))*min(1,ld(3)*25)")
        bas = "0.26*sin(2*PI*ld(4)*t)*exp(-1.2*ld(5))*min(1,ld(5)*60)"
        bell = ("0.12*(sin(2*PI*ld(6)*t)+0.25*sin(6*PI*ld(6)*t)*exp(-8*ld(7)))"
                "*exp(-3.5*ld(7))*min(1,ld(7)*300)")
        mix = f"({mel}+{bas}+{bell})"
    parts.append(f"0.92*tanh(0.8*{mix})")
    return ";".join(parts), STEPS / sps


def render_loop(out_path, asset, group, run_ffmpeg):
    """Writes one loop of the tune as a WAV file; returns its length in
    seconds. Episodes loop it for their whole length, which keeps synthesis
    short."""
    expr, length = expression(asset, group)
    run_ffmpeg("-f", "lavfi", "-i", f"aevalsrc=exprs='{expr}':s={SAMPLE_RATE}:d={length:.4f}",
               "-c:a", "pcm_s16le", str(out_path))
    return length


def beat_period(asset, group):
    """Seconds per beat of the episode's tune, so the picture can move with it."""
    rng = random.Random(f"tune:{asset}")
    root = rng.choice([60, 62, 65, 67])
    bpm = (song if group == "songs" else story)(rng, root)[0]
    return 60.0 / bpm


if __name__ == "__main__":
    import sys

    print(expression(sys.argv[1], sys.argv[2])[0])
