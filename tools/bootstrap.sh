#!/usr/bin/env bash
# Installs the build and test dependencies that are missing (Debian 12, as root
# or through sudo). Does nothing when everything is present.
set -euo pipefail

packages=(
    cmake ninja-build ccache g++ gcc pkg-config lld
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-tools-dev qt6-tools-dev-tools
    libqt6sql6-sqlite libssl-dev libqt6opengl6-dev libgl-dev libquazip1-qt6-dev
    sqlite3 libsqlite3-dev libxml2-utils python3 python3-canmatrix nodejs npm
    xvfb xauth fonts-dejavu-core twm xfonts-base
)

missing=()
for p in "${packages[@]}"; do
    # Node.js builds from other sources bring their own npm.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
