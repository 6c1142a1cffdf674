#!/usr/bin/env bash
# Makes every sound the app ships from generated tones: the shared music loop,
# click and error; the games' music, the puzzle's pick, snap, failure and
# victory, the bee's coming and going and its giggles; the goodnight lullaby.
# The sounds are data below; .ogg files are Vorbis, the others WAV.
#   tools/make_sounds.sh OUT_DIR
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"

# Writes FILE, SECONDS long, from EXPR, a sound as a function of t.
sound() {
  local file=$1 seconds=$2 expr=$3 codec=()
  [[ $file == *.ogg ]] && codec=(-c:a libvorbis -q:a 4)
  # Commas inside a filter argument must be escaped for the filtergraph parser;
  # standard input is the list being read, not ffmpeg's.
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=${expr//,/\\,}:s=44100:d=$seconds" \
    "${codec[@]}" "$out/$file" </dev/null
}

# ---- Sounds that are one expression ------------------------------------------
# Click: a short, soft downward pop. Error: two low, gentle descending notes.
# Pick: a short rising blip. Snap: a bright two-note "ding". Failure: a soft
# low "boing" that sinks. Victory: a rising fanfare ending on a held major
# chord. The bee comes out with a rising buzz and goes back with a falling one.
while read -r file seconds expr; do
  sound "$file" "$seconds" "$expr"
done <<'SOUNDS'
click.wav       0.08 0.6*sin(2*PI*(900-3000*t)*t)*exp(-60*t)
error.wav       0.4  0.4*(between(t,0,0.15)*sin(2*PI*392*t)+between(t,0.15,0.4)*sin(2*PI*311*t))*exp(-3*t)
puzzle_pick.wav 0.12 0.5*sin(2*PI*(500+2500*t)*t)*exp(-40*t)
puzzle_snap.wav 0.45 0.45*(between(t,0,0.09)*sin(2*PI*1046.5*t)+between(t,0.09,0.45)*(sin(2*PI*1568*t)+0.3*sin(2*PI*3136*t)))*exp(-6*t)
puzzle_fail.wav 0.5  0.5*sin(2*PI*(260-180*t)*t+3*sin(2*PI*9*t))*exp(-5*t)
victory.ogg     2.4  0.3*(between(t,0,0.18)*sin(2*PI*523.25*t)+between(t,0.18,0.36)*sin(2*PI*659.25*t)+between(t,0.36,0.54)*sin(2*PI*783.99*t)+between(t,0.54,2.4)*(sin(2*PI*1046.5*t)+0.7*sin(2*PI*1318.5*t)+0.6*sin(2*PI*1568*t))*exp(-1.5*(t-0.54)))
bee_up.wav      0.4  0.35*sin(2*PI*(220+300*t)*t)*(0.6+0.4*sin(2*PI*40*t))*min(1,t*30)*exp(-3*t)
bee_down.wav    0.4  0.35*sin(2*PI*(420-300*t)*t)*(0.6+0.4*sin(2*PI*40*t))*min(1,t*30)*exp(-3*t)
SOUNDS

# ---- Tunes -------------------------------------------------------------------
# A melody of notes (frequencies) one every BEAT seconds, each a sine ringing
# RING beats with a soft attack (ATTACK per second) and a decay (DECAY), over
# a bass whose notes are each held HOLD beats, either wobbling ("wobble:HZ")
# or swelling in and fading like the melody ("fade:DECAY:ATTACK").
# The shared music: an eight-bar tune in C major over a bouncy bass, 120 bpm.
# The puzzle's: a calm tune in G major. The bee game's: a bouncy tune in F
# major, quicker. The lullaby: a cradle song in C major in 3/4 over a rocking
# bass, slow and quiet. Each loops cleanly over its length.
declare -A melody bass
melody[music.ogg]=523.25,659.25,783.99,659.25,698.46,880.00,783.99,659.25,587.33,698.46,880.00,698.46,659.25,783.99,1046.50,783.99,523.25,659.25,783.99,880.00,783.99,659.25,587.33,523.25,587.33,698.46,659.25,587.33,523.25,392.00,523.25,523.25
bass[music.ogg]=130.81,130.81,174.61,174.61,146.83,146.83,196.00,196.00
melody[puzzle_music.ogg]=392.00,493.88,587.33,493.88,523.25,659.25,587.33,493.88,440.00,523.25,659.25,523.25,493.88,587.33,783.99,587.33,392.00,493.88,587.33,659.25,587.33,493.88,440.00,392.00
bass[puzzle_music.ogg]=98.00,130.81,110.00,146.83,98.00,146.83
melody[bee_music.ogg]=698.46,880.00,1046.50,880.00,698.46,783.99,932.33,783.99,659.25,783.99,1046.50,783.99,698.46,880.00,698.46,523.25,698.46,880.00,1046.50,1174.66,1046.50,880.00,783.99,698.46,659.25,783.99,932.33,783.99,698.46,659.25,587.33,523.25
bass[bee_music.ogg]=174.61,233.08,130.81,174.61,174.61,233.08,130.81,174.61
melody[lullaby.ogg]=659.25,587.33,523.25,587.33,659.25,659.25,587.33,523.25,493.88,523.25,587.33,392.00,659.25,587.33,523.25,587.33,659.25,783.99,698.46,659.25,587.33,523.25,392.00,523.25
bass[lullaby.ogg]=130.81,98.00,110.00,98.00,130.81,87.31,98.00,130.81

# A note's envelope from its start T0: ATTACK per second in, DECAY out.
envelope() { printf 'exp(-%s*(t-%s))*min(1,(t-%s)*%s)' "$2" "$1" "$1" "$3"; }

tune() {
  local file=$1 seconds=$2 beat=$3 gain=$4 ring=$5 decay=$6 attack=$7
  local bass_gain=$8 hold=$9 shape=${10} expr_m="0" expr_b="0" i f t0 length envelope
  length=$beat
  [[ $ring == 1 ]] || length="$ring*$beat"
  IFS=, read -ra notes <<<"${melody[$file]}"
  for i in "${!notes[@]}"; do
    t0=$(awk "BEGIN{print $i*$beat}")
    expr_m="$expr_m+between(t,$t0,$t0+$length)*sin(2*PI*${notes[$i]}*t)*$(envelope "$t0" "$decay" "$attack")"
  done
  IFS=, read -ra notes <<<"${bass[$file]}"
  for i in "${!notes[@]}"; do
    t0=$(awk "BEGIN{print $i*$beat*$hold}")
    IFS=: read -r kind f attack_b <<<"$shape"
    if [[ $kind == wobble ]]; then
      envelope="(0.6+0.4*sin(2*PI*$f*t))"
    else
      envelope=$(envelope "$t0" "$f" "$attack_b")
    fi
    expr_b="$expr_b+between(t,$t0,$t0+$beat*$hold)*sin(2*PI*${notes[$i]}*t)*$envelope"
  done
  sound "$file" "$seconds" "$gain*($expr_m)+$bass_gain*($expr_b)"
}

while read -r file seconds beat gain ring decay attack bass_gain hold shape; do
  tune "$file" "$seconds" "$beat" "$gain" "$ring" "$decay" "$attack" "$bass_gain" "$hold" "$shape"
done <<'TUNES'
music.ogg        16 0.5  0.28 1 4   60 0.12 4 wobble:2
puzzle_music.ogg 12 0.5  0.26 1 5   60 0.1  4 wobble:4
bee_music.ogg    8  0.25 0.26 1 5   60 0.1  4 wobble:4
lullaby.ogg      18 0.75 0.2  2 1.6 12 0.12 3 fade:0.8:8
TUNES

# ---- Giggles -----------------------------------------------------------------
# Quick "hee-hee" bursts, each a little lower, with a wobble: BURSTS of them
# from PITCH, one every GAP seconds.
while read -r file seconds pitch bursts gap; do
  expr="0"
  for ((i = 0; i < bursts; i++)); do
    t0=$(awk "BEGIN{print $i*$gap}")
    expr="$expr+between(t,$t0,$t0+0.11)*sin(2*PI*($pitch-$i*40)*(t-$t0)*(1+0.6*(t-$t0)))*(1+0.25*sin(2*PI*30*t))*exp(-14*(t-$t0))"
  done
  sound "$file" "$seconds" "0.45*($expr)"
done <<'GIGGLES'
bee_laugh_1.wav 0.75 900  4 0.16
bee_laugh_2.wav 0.7  1100 3 0.2
bee_laugh_3.wav 0.8  760  5 0.13
GIGGLES
