#!/usr/bin/env bash
# Installs every build, test and demo dependency from Debian's packages.
# Idempotent: runs apt-get only for what is missing and generates one locale
# only when it is not there. Needs root (or sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev qt6-charts-dev libqt6opengl6-dev libsqlite3-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-calib3d-dev
  nlohmann-json3-dev libzip-dev libfmt-dev libfftw3-dev libpng-dev zlib1g-dev
  googletest libgmock-dev libbenchmark-dev
  adb python3 zip unzip fonts-noto-cjk iproute2 util-linux locales clang-format-14
)
# The device clock's test reads numbers under a locale whose decimal mark is a comma.
COMMA_LOCALE=de_DE.UTF-8

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all dependencies are installed"
else
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix "${COMMA_LOCALE/UTF-8/utf8}"; then
  echo "setup: generating the locale $COMMA_LOCALE"
  $SUDO localedef -i "${COMMA_LOCALE%%.*}" -f UTF-8 "$COMMA_LOCALE"
fi
