#!/usr/bin/env bash
# Makes the app's shared sounds from generated tones: a short cheerful music
# loop, a soft click pop and a gentle error sound.
#   tools/make_sounds.sh OUT_DIR
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
# Commas inside a filter argument must be escaped for the filtergraph parser.
tone() { printf 'aevalsrc=%s' "${1//,/\\,}"; }

# Music: an eight-bar tune in C major over a bouncy bass, 120 bpm, 16 s, loops cleanly.
# Each note is a sine with a soft attack and decay, summed per beat.
melody="523.25,659.25,783.99,659.25,698.46,880.00,783.99,659.25,587.33,698.46,880.00,698.46,659.25,783.99,1046.50,783.99,523.25,659.25,783.99,880.00,783.99,659.25,587.33,523.25,587.33,698.46,659.25,587.33,523.25,392.00,523.25,523.25"
bass="130.81,130.81,174.61,174.61,146.83,146.83,196.00,196.00"
expr_m="0"
i=0
IFS=, read -ra notes <<<"$melody"
for f in "${notes[@]}"; do
  t0=$(awk "BEGIN{print $i*0.5}")
  expr_m="$expr_m+between(t,$t0,$t0+0.5)*sin(2*PI*$f*t)*exp(-4*(t-$t0))*min(1,(t-$t0)*60)"
  i=$((i+1))
done
expr_b="0"
i=0
IFS=, read -ra bnotes <<<"$bass"
for f in "${bnotes[@]}"; do
  t0=$(awk "BEGIN{print $i*2}")
  expr_b="$expr_b+between(t,$t0,$t0+2)*sin(2*PI*$f*t)*(0.6+0.4*sin(2*PI*2*t))"
  i=$((i+1))
done
ff -f lavfi -i "$(tone "0.28*($expr_m)+0.12*($expr_b)"):s=44100:d=16" -c:a libvorbis -q:a 4 "$out/music.ogg"

# Click: a short, soft downward pop.
ff -f lavfi -i "$(tone "0.6*sin(2*PI*(900-3000*t)*t)*exp(-60*t)"):s=44100:d=0.08" "$out/click.wav"

# Error: two low, gentle descending notes.
ff -f lavfi -i "$(tone "0.4*(between(t,0,0.15)*sin(2*PI*392*t)+between(t,0.15,0.4)*sin(2*PI*311*t))*exp(-3*t)"):s=44100:d=0.4" "$out/error.wav"
