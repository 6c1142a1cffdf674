#!/usr/bin/env bash
# Makes the sounds of the two games from generated tones: the puzzle's pick,
# snap and failure sounds, its victory fanfare and music, the bee game's
# music, the bee's coming out and going back, and three giggles.
#   tools/make_game_sounds.sh OUT_DIR
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
# Commas inside a filter argument must be escaped for the filtergraph parser.
tone() { printf 'aevalsrc=%s' "${1//,/\\,}"; }

# A tune: NOTES (comma-separated frequencies) played one every BEAT seconds,
# each a sine with a soft attack and decay, over a held bass of BASS notes
# that change every four beats.
tune() {
  local notes=$1 beat=$2 bass=$3 expr_m="0" expr_b="0" i=0 f t0
  IFS=, read -ra ns <<<"$notes"
  for f in "${ns[@]}"; do
    t0=$(awk "BEGIN{print $i*$beat}")
    expr_m="$expr_m+between(t,$t0,$t0+$beat)*sin(2*PI*$f*t)*exp(-5*(t-$t0))*min(1,(t-$t0)*60)"
    i=$((i+1))
  done
  i=0
  IFS=, read -ra bs <<<"$bass"
  for f in "${bs[@]}"; do
    t0=$(awk "BEGIN{print $i*$beat*4}")
    expr_b="$expr_b+between(t,$t0,$t0+$beat*4)*sin(2*PI*$f*t)*(0.6+0.4*sin(2*PI*4*t))"
    i=$((i+1))
  done
  printf '0.26*(%s)+0.1*(%s)' "$expr_m" "$expr_b"
}

# Puzzle music: a calm tune in G major, 12 s, loops cleanly.
ff -f lavfi -i "$(tone "$(tune "392.00,493.88,587.33,493.88,523.25,659.25,587.33,493.88,440.00,523.25,659.25,523.25,493.88,587.33,783.99,587.33,392.00,493.88,587.33,659.25,587.33,493.88,440.00,392.00" 0.5 "98.00,130.81,110.00,146.83,98.00,146.83")"):s=44100:d=12" -c:a libvorbis -q:a 4 "$out/puzzle_music.ogg"

# Bee game music: a bouncy tune in F major, quicker, 8 s.
ff -f lavfi -i "$(tone "$(tune "698.46,880.00,1046.50,880.00,698.46,783.99,932.33,783.99,659.25,783.99,1046.50,783.99,698.46,880.00,698.46,523.25,698.46,880.00,1046.50,1174.66,1046.50,880.00,783.99,698.46,659.25,783.99,932.33,783.99,698.46,659.25,587.33,523.25" 0.25 "174.61,233.08,130.81,174.61,174.61,233.08,130.81,174.61")"):s=44100:d=8" -c:a libvorbis -q:a 4 "$out/bee_music.ogg"

# Pick: a short rising blip. Snap: a bright two-note "ding". Failure: a soft
# low "boing" that sinks.
ff -f lavfi -i "$(tone "0.5*sin(2*PI*(500+2500*t)*t)*exp(-40*t)"):s=44100:d=0.12" "$out/puzzle_pick.wav"
ff -f lavfi -i "$(tone "0.45*(between(t,0,0.09)*sin(2*PI*1046.5*t)+between(t,0.09,0.45)*(sin(2*PI*1568*t)+0.3*sin(2*PI*3136*t)))*exp(-6*t)"):s=44100:d=0.45" "$out/puzzle_snap.wav"
ff -f lavfi -i "$(tone "0.5*sin(2*PI*(260-180*t)*t+3*sin(2*PI*9*t))*exp(-5*t)"):s=44100:d=0.5" "$out/puzzle_fail.wav"

# Victory: a rising fanfare ending on a held major chord.
ff -f lavfi -i "$(tone "0.3*(between(t,0,0.18)*sin(2*PI*523.25*t)+between(t,0.18,0.36)*sin(2*PI*659.25*t)+between(t,0.36,0.54)*sin(2*PI*783.99*t)+between(t,0.54,2.4)*(sin(2*PI*1046.5*t)+0.7*sin(2*PI*1318.5*t)+0.6*sin(2*PI*1568*t))*exp(-1.5*(t-0.54)))"):s=44100:d=2.4" -c:a libvorbis -q:a 4 "$out/victory.ogg"

# The bee comes out with a rising buzz and goes back with a falling one.
ff -f lavfi -i "$(tone "0.35*sin(2*PI*(220+300*t)*t)*(0.6+0.4*sin(2*PI*40*t))*min(1,t*30)*exp(-3*t)"):s=44100:d=0.4" "$out/bee_up.wav"
ff -f lavfi -i "$(tone "0.35*sin(2*PI*(420-300*t)*t)*(0.6+0.4*sin(2*PI*40*t))*min(1,t*30)*exp(-3*t)"):s=44100:d=0.4" "$out/bee_down.wav"

# Giggles: quick "hee-hee" bursts, each a little lower, with a wobble.
giggle() {  # PITCH BURSTS GAP
  local p=$1 n=$2 g=$3 expr="0" i t0
  for ((i = 0; i < n; i++)); do
    t0=$(awk "BEGIN{print $i*$g}")
    expr="$expr+between(t,$t0,$t0+0.11)*sin(2*PI*($p-$i*40)*(t-$t0)*(1+0.6*(t-$t0)))*(1+0.25*sin(2*PI*30*t))*exp(-14*(t-$t0))"
  done
  printf '0.45*(%s)' "$expr"
}
ff -f lavfi -i "$(tone "$(giggle 900 4 0.16)"):s=44100:d=0.75" "$out/bee_laugh_1.wav"
ff -f lavfi -i "$(tone "$(giggle 1100 3 0.2)"):s=44100:d=0.7" "$out/bee_laugh_2.wav"
ff -f lavfi -i "$(tone "$(giggle 760 5 0.13)"):s=44100:d=0.8" "$out/bee_laugh_3.wav"
