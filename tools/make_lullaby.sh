#!/usr/bin/env bash
# Makes the goodnight scene's lullaby from generated tones: a slow, quiet tune
# in 3/4 over a rocking bass, each note a soft sine that swells in and fades
# long, so it loops without a bump.
#   tools/make_lullaby.sh OUT_DIR
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"

# NOTES (frequencies) one every BEAT seconds; each rings on for two beats.
lullaby() {
  local notes=$1 beat=$2 bass=$3 expr_m="0" expr_b="0" i=0 f t0
  IFS=, read -ra ns <<<"$notes"
  for f in "${ns[@]}"; do
    t0=$(awk "BEGIN{print $i*$beat}")
    expr_m="$expr_m+between(t,$t0,$t0+2*$beat)*sin(2*PI*$f*t)*exp(-1.6*(t-$t0))*min(1,(t-$t0)*12)"
    i=$((i+1))
  done
  i=0
  IFS=, read -ra bs <<<"$bass"
  for f in "${bs[@]}"; do
    t0=$(awk "BEGIN{print $i*$beat*3}")
    expr_b="$expr_b+between(t,$t0,$t0+$beat*3)*sin(2*PI*$f*t)*exp(-0.8*(t-$t0))*min(1,(t-$t0)*8)"
    i=$((i+1))
  done
  # Commas inside a filter argument must be escaped for the filtergraph parser.
  local expr="0.2*($expr_m)+0.12*($expr_b)"
  printf 'aevalsrc=%s' "${expr//,/\\,}"
}

# A cradle song in C major, 24 beats of 0.75 s: 18 s that loop.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$(lullaby \
  "659.25,587.33,523.25,587.33,659.25,659.25,587.33,523.25,493.88,523.25,587.33,392.00,659.25,587.33,523.25,587.33,659.25,783.99,698.46,659.25,587.33,523.25,392.00,523.25" \
  0.75 "130.81,98.00,110.00,98.00,130.81,87.31,98.00,130.81"):s=44100:d=18" \
  -c:a libvorbis -q:a 4 "$out/lullaby.ogg"
