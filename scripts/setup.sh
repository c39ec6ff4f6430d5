#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing orvane need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsqlite3-dev sqlite3
    libsimdjson-dev nlohmann-json3-dev
    libicu-dev libssl-dev uuid-dev libcurl4-openssl-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-inter-variable fonts-wqy-microhei
    libxcb1-dev libxcb-ewmh-dev libxcb-res0-dev libxcb-xfixes0-dev libxcb-shape0-dev libatspi2.0-dev libglib2.0-dev
    dbus-daemon at-spi2-core xvfb openbox picom trayer xterm xdotool x11-utils x11-xserver-utils imagemagick
    qt6-base-dev qt6-qpa-plugins
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    python3 clang-format
    # CI's second build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer, and
    # llvm-symbolizer for readable reports.
    clang libclang-rt-14-dev llvm
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
