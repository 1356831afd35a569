#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent; quiet when all is present, else apt's
# progress is shown.
# `install-deps.sh fuzz` also installs what the fuzzing build needs (clang with libFuzzer and its sanitizer
# run-time libraries); `make test` never asks for it.
set -euo pipefail

# Compiler and build tools; Qt 6 Core, Gui, Widgets, PrintSupport and Test (qt6-base-dev brings the
# offscreen platform plugin the widget tests run on, and the OpenGL headers its CMake files look for);
# GoogleTest/GMock; Google Benchmark; ALSA (the tone sink); the fonts of the windows and reports;
# the locale sources from which the number tests compile a decimal-comma locale; libxcrypt (the access file's
# yescrypt verifiers).
PACKAGES=(
  build-essential g++ cmake ninja-build make pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libasound2-dev
  poppler-utils  # pdftotext: the printing tests read back the PDF files of their fake printers
  fonts-liberation fonts-dejavu-core
  locales
  libcrypt-dev
  xvfb        # an X server of a test's own: the bell test counts the bells it receives
  libx11-dev  # Xlib with its XKB part: that test's bell listener
)

# The fuzzing build (make fuzz): clang 14 and its run-time libraries (libFuzzer, ASan, UBSan).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

for group in "$@"; do
  case "$group" in
    fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
    *) echo "install-deps: unknown group $group" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# apt's own progress (package lists, downloads, unpacking, setting up) is shown as it goes: on a fresh machine this
# step takes minutes.
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
echo "install-deps: done"
