#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (the print
# spooler with a PDF-writing queue among them: 32-bit Wine sees CUPS printers
# only with the 32-bit libcups).
# Safe to run again: it only installs what is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake ninja-build dpkg-dev
  g++-mingw-w64-i686 gcc-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
  googletest
  wine wine64 wine32:i386
  xvfb xauth imagemagick openbox
  python3 python3-zxing-cpp python3-numpy zbar-tools poppler-utils
  fonts-dejavu-core
  cups printer-driver-cups-pdf libcups2:i386
)

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi

# Source entries for the same archive as the binary ones, so that
# 'apt-get source' finds zint, benchmark, libharu and zbar.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  src_list=/etc/apt/sources.list.d/debian-src.sources
  if [ ! -f "$src_list" ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee "$src_list" >/dev/null
    need_update=1
  fi
elif [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src ' /etc/apt/sources.list; then
  grep '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' |
    $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
  $SUDO apt-get update -q
fi
if [ "${#missing[@]}" -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
