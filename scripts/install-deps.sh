#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, make its
# demo content and serve it. Safe to run again: only missing packages are
# installed.
set -euo pipefail

PACKAGES=(
  # build and test
  build-essential cmake pkg-config clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # platform libraries
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libbox2d-dev libcurl4-openssl-dev libzip-dev libisal-dev nlohmann-json3-dev libsqlite3-dev
  libcpp-httplib-dev openjdk-17-jdk-headless libespeak-ng-dev
  libfftw3-dev libvorbis-dev
  # packaged fonts
  fonts-sil-andika fonts-quicksand
  # content tools
  ffmpeg espeak-ng lame librsvg2-bin zip unzip python3 sox
  # the demo content server, for `make run` and the tests
  nginx-light
  # headless rendering helpers
  xvfb xauth
  # a busy machine for `make test-under-load`
  stress-ng
)
# JPEG pages decode with libjpeg-turbo's own API; its tjbench and a media
# player (mpv) are the peers of the benchmarks (make bench).
PACKAGES+=(libturbojpeg0-dev libjpeg-turbo-progs mpv)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
