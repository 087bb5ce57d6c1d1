#!/usr/bin/env bash
# Installs the Debian packages the engine builds and tests with, when missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libjpeg62-turbo-dev zlib1g-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev libfontconfig-dev libgtk-3-dev fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libbenchmark-dev
  libx11-dev xvfb xauth sox libsox-fmt-mp3
  # SDL draws its X11 message boxes with the X server's own fonts; a bare
  # Xvfb has none that fit, and every box would fail to open.
  xfonts-base
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
