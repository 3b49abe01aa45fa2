#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when they are missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libxcb1-dev fonts-dejavu-core
  libegl-dev libgl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libassimp-dev libsdl2-image-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y -q "${missing[@]}" || { $sudo apt-get update -q && $sudo apt-get install -y -q "${missing[@]}"; }
