#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: asks apt only for what is missing.
#   ./setup.sh             everything: the build, its tests, the other builds
#   ./setup.sh --package   only what building the Debian package and running
#                          the show need (no test tools, no Node packages)
set -euo pipefail

only_package=
case ${1:-} in
--package) only_package=1 ;;
'') ;;
*) echo "usage: ./setup.sh [--package]" >&2; exit 2 ;;
esac

# Building and running, and cpack's own (dpkg-shlibdeps, file).
package_build=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev
  # PNG files written by the tools and the icon generator
  libpng-dev
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  dpkg-dev file
  # dunes capture encodes its videos through it
  ffmpeg
)
packages=(
  "${package_build[@]}" clang
  xvfb xauth xdotool x11-utils
  # dunes play's status line and keys, read back from a terminal of its own
  tmux
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the player benchmark's yardsticks (bench/music_yardstick.cpp)
  libxmp-dev libopenmpt-dev
  # the players beside dunes play and dunes song (bench/music_play_peers.py,
  # bench/music_damaged_peers.sh)
  xmp openmpt123
  sox
  # the texture tests' reference values computed on their own
  # (tests/texgen/reference_values.py)
  python3
  # the capture's parts run side by side as a job runner runs them; its
  # memory measured (bench/capture_memory.sh)
  parallel time
  # the capture's parts on the engines people spread them with, each
  # started on this machine by the tests labelled cluster: a one-node Slurm
  # (slurmctld and slurmd, munge for its credentials), GNU parallel over ssh
  # to a local sshd (rsync brings the parts back); iproute2 for the
  # loopback of the network namespace the Slurm test runs in
  slurm-wlm munge openssh-server rsync iproute2
  # The Windows build (cmake/mingw-w64.cmake) and its smoke test under Wine
  # (tests/windows): the compilers with std::thread, the 64-bit Wine, the X
  # libraries Wine loads for windows, mode changes and GL, and ImageMagick
  # for the screenshots.
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine64 libwine fonts-wine
  libgl1 libxrandr2 libxxf86vm1 libxcursor1 libxi6 libxinerama1 libxcomposite1 libxrender1 libxfixes3
  imagemagick
  # The Debian package (package/, cpack -G DEB) and its tests (tests/package):
  # dpkg-shlibdeps and file for its dependencies, lintian, the desktop-entry
  # check and man on what it holds, debootstrap (which fetches with wget and
  # checks with the archive's keyring) for the fresh Debian 12 it installs into,
  # appstreamcli for its metainfo.
  dpkg-dev file lintian desktop-file-utils man-db appstream
  debootstrap wget debian-archive-keyring
  # The browser build (emcc, with its own clang, lld and binaryen) and its
  # tests in Debian's Chromium and Firefox; Firefox plays Web Audio only
  # through a sound server, which the tests start (PulseAudio, null sink).
  emscripten chromium firefox-esr pulseaudio
)
# Node.js and npm for emscripten and the browser tests, unless a Node.js of
# another origin (with its own npm) is there already.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
# kubectl, to read the capture's Kubernetes job back, unless one of another
# origin is there already.
command -v kubectl >/dev/null || packages+=(kubernetes-client)
[ -z "$only_package" ] || packages=("${package_build[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "setup: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' Node packages (puppeteer-core, which drives the system's
# Chromium and downloads no browser), as the lock file pins them; again only
# when the lock file is newer than what is installed. Without them (no
# registry to be had) the build and the other tests go on: the browser tests
# are left out.
[ -z "$only_package" ] || exit 0
web_tests=$(cd "$(dirname "$0")" && pwd)/tests/web
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
   [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  echo "setup: installing the browser tests' Node packages" >&2
  if ! (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error); then
    rm -rf "$web_tests/node_modules"
    echo "setup: npm could not install the browser tests' Node packages; the tests labelled web are left out" >&2
  fi
fi
