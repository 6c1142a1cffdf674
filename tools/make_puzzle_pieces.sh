#!/usr/bin/env bash
# Cuts each puzzle picture into the six pieces of the puzzle board: three
# columns by two rows, numbered left to right from the top row. A piece is
# the whole picture under a narrower view box, so it shows exactly its part
# and stays as sharp as the picture.
#   tools/make_puzzle_pieces.sh ART_DIR OUT_DIR
set -euo pipefail
art=${1:?art folder}
out=${2:?output folder}
mkdir -p "$out"
cols=3 rows=2
for picture in "$art"/puzzle_[0-9].svg; do
  name=$(basename "$picture" .svg)
  header=$(grep -o '<svg[^>]*viewBox="0 0 [0-9.]* [0-9.]*"[^>]*>' "$picture" | head -n 1)
  read -r width height < <(sed -E 's/.*viewBox="0 0 ([0-9.]+) ([0-9.]+)".*/\1 \2/' <<<"$header")
  w=$(awk "BEGIN{print $width/$cols}")
  h=$(awk "BEGIN{print $height/$rows}")
  for ((r = 0; r < rows; r++)); do
    for ((c = 0; c < cols; c++)); do
      x=$(awk "BEGIN{print $c*$w}")
      y=$(awk "BEGIN{print $r*$h}")
      piece=$((r * cols + c + 1))
      sed -E "0,/<svg[^>]*>/s//<svg xmlns=\"http:\/\/www.w3.org\/2000\/svg\" width=\"$w\" height=\"$h\" viewBox=\"$x $y $w $h\">/" \
        "$picture" >"$out/${name}_piece_${piece}.svg"
    done
  done
done
