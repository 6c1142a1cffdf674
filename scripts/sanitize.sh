#!/usr/bin/env bash
# `make sanitize`: the whole test suite built with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer in a build folder of its own.
#   scripts/sanitize.sh SANITIZE_DIR BUILD_DIR PORT JOBS [CTEST_JOBS]
# JOBS compiles, CTEST_JOBS (twice JOBS unless told) tests run at once.
# BUILD_DIR is the ordinary build whose demo content the tests share: the
# content is read-only to them, so it is linked rather than made again.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1 plain=$2 port=$3 jobs=$4 ctest_jobs=${5:-$((2 * $4))}
source scripts/sanitize-env.sh

cmake -S . -B "$out" -DPOMTIK_CONTENT_PORT="$port" -DPOMTIK_SANITIZE=ON -DPOMTIK_BENCH=OFF >/dev/null
cmake --build "$out" -j "$jobs"

# The served content, and the episodes and thumbnails packaged beside the assets.
if [ ! -e "$out/content" ]; then
    ln -s "$(cd "$plain" && pwd)/content" "$out/content"
fi
for part in Videos Playlist; do
    if [ -d "$plain/assets/$part" ]; then
        mkdir -p "$out/assets/$part"
        cp -a "$plain/assets/$part/." "$out/assets/$part/"
    fi
done

# Leak checking stays off in the processes that start a Java VM or open a GL
# context; memory errors and undefined behaviour are still caught there.
#  - The leak checker stops every thread to scan it, and its tracer faults on
#    the guard pages of the Java VM's threads (the Android bridge tests, and
#    the navigator tests whose harness starts the bridge).
#  - The GL driver is unloaded before the leak check runs, so what it keeps
#    can no longer be traced to it and suppressed by its library (the
#    changed-area tests on windows, and the redraw journey in a window, open
#    one too).
no_leak_check='^(AndroidBridgeTest|NavigatorTest)\.|PictureOnGlTest|^AppBoot\.TheClockIsSimulatedOnly|^WindowJourneys?\.|^Screens/ChangedAreaTest\..*/window|^ChangedAreaTest\.InAVirtualWindow|^RedrawJourney\.'

# The journeys that run once more on the real clock and in a window take
# real time, which the plain suite has already spent on the same code: here
# a named pair of them stands for the rest (the player left both ways, and
# every place from home and back), so the sanitizer step stays inside CI's
# time on a small machine. SANITIZE_ALL_JOURNEYS=1 runs them all.
real_clock='/RealClock|/real( |$)|, real clock$|/Window|^WindowJourneys\.|^Stress\.OneMinuteOfRandomInputOnTheRealClock'
real_clock_kept='^Clocks/BothClocks\.(TheBackKeyAndTheBackButtonLeaveThePlayerOnce|EveryPlaceAndBackAgainOnAPhone)/RealClock'
if [ "${SANITIZE_ALL_JOURNEYS:-0}" = 1 ]; then
    real_clock='^$'
    real_clock_kept='^$'
fi

cd "$out"
# Two runs, as the leak check is set for a whole run; the real-clock pair kept
# runs among the rest rather than after them, where it would leave the other
# cores idle. ctest takes a list of test numbers (-I 0,0,0,N,...) where one
# pattern cannot say "every real-clock test but these".
# Names are read as bytes, not characters: a test's name may hold bytes that
# are not UTF-8, which a pattern in a UTF-8 locale would not match.
listed=$(ctest -N | LC_ALL=C sed -n 's/^ *Test *#\([0-9]*\): \(.*\)$/\1 \2/p')
numbers() { # tests whose name matches $1 and not $2, and not $3 unless $4
    # (the patterns reach awk from its environment, which keeps their
    # backslashes as they are)
    want=$1 skip=$2 late=$3 kept=$4 LC_ALL=C awk '{
        n = $1; name = substr($0, length(n) + 2)
        if (name ~ ENVIRON["want"] && name !~ ENVIRON["skip"] &&
            (name !~ ENVIRON["late"] || name ~ ENVIRON["kept"]))
            printf ",%s", n
    }' <<<"$listed"
}
checked=$(numbers '.' "$no_leak_check" "$real_clock" "$real_clock_kept")
unchecked=$(numbers "$no_leak_check" '^$' "$real_clock" '^$')

status=0
if [ -n "$checked" ]; then
    ctest --output-on-failure -j "$ctest_jobs" --timeout 1200 -I "0,0,0$checked" || status=1
fi
if [ -n "$unchecked" ]; then
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0:handle_segv=0" \
        ctest --output-on-failure -j "$ctest_jobs" --timeout 1200 -I "0,0,0$unchecked" ||
        status=1
fi
exit $status
