#!/usr/bin/env bash
# `make sanitize`: the whole test suite built with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer in a build folder of its own.
#   scripts/sanitize.sh SANITIZE_DIR BUILD_DIR PORT JOBS
# BUILD_DIR is the ordinary build whose demo content the tests share: the
# content is read-only to them, so it is linked rather than made again.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1 plain=$2 port=$3 jobs=$4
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
real_clock='/RealClock|/Window|^WindowJourneys\.|^Stress\.OneMinuteOfRandomInputOnTheRealClock'
real_clock_kept='^Clocks/BothClocks\.(TheBackKeyAndTheBackButtonLeaveThePlayerOnce|EveryPlaceAndBackAgainOnAPhone)/RealClock'
if [ "${SANITIZE_ALL_JOURNEYS:-0}" = 1 ]; then
    real_clock='^$'
    real_clock_kept='^$'
fi

cd "$out"
status=0
ctest --output-on-failure -j "$jobs" --timeout 1200 -E "$no_leak_check|$real_clock" || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0:handle_segv=0" \
    ctest --output-on-failure -j "$jobs" --timeout 1200 -R "$no_leak_check" -E "$real_clock" ||
    status=1
if [ "$real_clock_kept" != '^$' ]; then
    ctest --output-on-failure -j "$jobs" --timeout 1200 -R "$real_clock_kept" || status=1
fi
exit $status
