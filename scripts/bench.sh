#!/usr/bin/env bash
# Runs every benchmark in the build tree, prints one table of all their rows
# and writes it, with the machine it ran on, into bench/README.md.
# Benchmarks report; they never fail on a time, and neither does this.
set -uo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
readme="$here/bench/README.md"
rows=$(mktemp /tmp/pomtik-bench-rows-XXXXXX)
trap 'rm -f "$rows"' EXIT
export POMTIK_BENCH_ROWS="$rows"

# Those drawing frames run a second time in a real window on a virtual display.
windowed="bench_frame_loop bench_startup bench_player bench_redraw bench_memory bench_scene_changes"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

for b in "$build_dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  "$b" || echo "($name exited with $?)"
  case " $windowed " in
    *" $name "*)
      if command -v xvfb-run >/dev/null; then
        echo "== $name --window (xvfb-run)"
        xvfb-run -a -s "-screen 0 1280x800x24" "$b" --window || echo "($name --window exited with $?)"
      fi
      ;;
  esac
done

cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -1)
cores=$(nproc 2>/dev/null || echo "?")
machine="$cores cores, ${cpu:-unknown CPU}, Linux $(uname -r), $(date -u +%Y-%m-%d)"

table=$(
  echo "Machine: $machine"
  echo
  echo "| Work | Ours | Peer, as typed | Per-round value | Rounds | Min | Median | Max | Goal | Verdict | Medians of the sides |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  while IFS=$'\t' read -r work ours peer quantity n min median max goal verdict note; do
    case "$peer" in -|*"(in process)"*) ;; *) peer="\`$peer\`" ;; esac
    echo "| $work | $ours | $peer | $quantity | $n | $min | $median | $max | $goal | $verdict | $note |"
  done <"$rows"
)

echo
echo "$table"

# The README keeps its own text; only what lies between the markers is redone.
begin="<!-- bench results: written by make bench -->"
end="<!-- end of bench results -->"
if [ -f "$readme" ] && grep -qF "$begin" "$readme"; then
  {
    sed -n "1,/^$begin\$/p" "$readme"
    echo "$table"
    sed -n "/^$end\$/,\$p" "$readme"
  } >"$readme.new" && mv "$readme.new" "$readme"
else
  {
    echo "# Benchmarks"
    echo
    echo "$begin"
    echo "$table"
    echo "$end"
  } >>"$readme"
fi
exit 0
