#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are there.
# With "fuzz", those of `make fuzz` as well: clang and its libFuzzer (the version clang has).
set -euo pipefail
packages=(
  cmake ninja-build g++ make pkg-config
  libwxgtk3.2-dev libwxgtk-webview3.2-dev
  libcurl4-openssl-dev libssl-dev openssl libgmp-dev libboost-dev
  libaspell-dev aspell-en libglib2.0-dev libxcb1-dev libx11-dev libxtst-dev libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libmuparser-dev zlib1g-dev p7zip-full
  xvfb xauth xdg-utils zip unzip libarchive-tools curl dbus-daemon fonts-dejavu-core
  locales python3
  at-spi2-core dbus-bin python3-gi gir1.2-atspi-2.0
)
if [ "${1:-}" = fuzz ]; then
  # Debian 12's clang is 14 until one is installed.
  version=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
  packages+=(clang "libfuzzer-${version:-14}-dev")
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/vostrel-apt.log 2>&1 || { cat /tmp/vostrel-apt.log; exit 1; }
