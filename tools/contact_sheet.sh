#!/usr/bin/env bash
# Renders every picture of the art kit and lays them out on one contact sheet,
# so the whole kit can be judged side by side: the hero's poses, the interface
# kit, the book covers and pages, the puzzle pictures, the places and the
# backgrounds.
#
# Usage: tools/contact_sheet.sh [OUTPUT.png]
#   default output: build/content/contact_sheet.png (under the repository)
#
# Needs rsvg-convert only. Fails when any picture does not render.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
art="$root/assets/art"
out="${1:-$root/build/content/contact_sheet.png}"

if ! command -v rsvg-convert >/dev/null; then
  echo "contact_sheet: rsvg-convert is missing (librsvg2-bin)" >&2
  exit 1
fi
if [ ! -d "$art" ]; then
  echo "contact_sheet: no art folder at $art" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 1. Every SVG on its own: a file that does not render stops the sheet.
shopt -s nullglob
all=()
for svg in "$art"/*.svg; do
  name="$(basename "$svg" .svg)"
  if ! rsvg-convert "$svg" -o "$work/$name.png" 2>"$work/err.txt"; then
    echo "contact_sheet: $name.svg does not render: $(cat "$work/err.txt")" >&2
    exit 1
  fi
  all+=("$name")
done
if [ ${#all[@]} -eq 0 ]; then
  echo "contact_sheet: no SVG files in $art" >&2
  exit 1
fi

# 2. The grid, itself an SVG that rsvg-convert turns into the sheet.
sheet_w=1800
pad=12
y=$pad
body=""
declare -A placed=()

# section BAND_COLOUR CELL_W CELL_H NAMES...: one band of cells, wrapped onto
# as many rows as the sheet width needs. Names that do not exist are skipped.
section() {
  local colour="$1" cw="$2" ch="$3"
  shift 3
  local names=()
  local n
  for n in "$@"; do
    if [ -f "$work/$n.png" ] && [ -z "${placed[$n]:-}" ]; then
      names+=("$n")
      placed[$n]=1
    fi
  done
  [ ${#names[@]} -eq 0 ] && return 0
  local cols=$(((sheet_w - pad) / (cw + pad)))
  local rows=$(((${#names[@]} + cols - 1) / cols))
  local band_h=$((rows * (ch + pad) + pad))
  body+="<rect x=\"0\" y=\"$y\" width=\"$sheet_w\" height=\"$band_h\" fill=\"$colour\"/>"
  local i=0 x cy
  for n in "${names[@]}"; do
    x=$((pad + (i % cols) * (cw + pad)))
    cy=$((y + pad + (i / cols) * (ch + pad)))
    body+="<rect x=\"$x\" y=\"$cy\" width=\"$cw\" height=\"$ch\" rx=\"10\" fill=\"#FFFFFF\" fill-opacity=\"0.7\"/>"
    body+="<image x=\"$((x + 4))\" y=\"$((cy + 4))\" width=\"$((cw - 8))\" height=\"$((ch - 8))\" preserveAspectRatio=\"xMidYMid meet\" xlink:href=\"$n.png\"/>"
    i=$((i + 1))
  done
  y=$((y + band_h + pad))
}

pick() {  # names of the rendered pictures starting with a prefix
  local p n
  for p in "$@"; do
    for n in "${all[@]}"; do
      case "$n" in "$p"*) echo "$n" ;; esac
    done
  done
}

section "#FFE9A8" 240 240 pomtik_idle pomtik_wave pomtik_walk_1 pomtik_walk_2 pomtik_dance_1 pomtik_dance_2 pomtik_face
section "#D6F0FF" 120 120 $(pick button_ icon_ switch_ slider_handle chip_)
section "#D6F0FF" 280 120 panel tile_card subtitle_band shelf slider_track slider_fill progress_bar_track progress_bar_fill
section "#FFD6E5" 210 280 $(pick book_cover_)
section "#FFD6E5" 280 210 $(pick book_1_ book_2_ book_3_ book_4_ book_5_)
section "#E2F5D6" 250 250 $(pick puzzle_)
section "#FFF3D6" 200 200 $(pick place_ bee hide_ cloud_ flower_ sun butterfly grass_tuft)
section "#E6E1F5" 420 262 splash_background intro_background loading_background garden_background cinema_background bookshelf_background
section "#E6E1F5" 1770 553 home_landscape
rest=()
for n in "${all[@]}"; do [ -z "${placed[$n]:-}" ] && rest+=("$n"); done
section "#EEEEEE" 200 200 "${rest[@]}"

cat >"$work/sheet.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="$sheet_w" height="$y" viewBox="0 0 $sheet_w $y">
<rect width="$sheet_w" height="$y" fill="#FFFFFF"/>
$body
</svg>
EOF

mkdir -p "$(dirname "$out")"
rsvg-convert "$work/sheet.svg" -o "$out"
echo "contact sheet: $out (${#all[@]} pictures)"
