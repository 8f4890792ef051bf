#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the run script need; does nothing
# when all of them are present already.
set -euo pipefail

packages=(
    g++ clang libclang-rt-14-dev lld cmake ninja-build pkg-config ccache git
    qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    qcoro-qt6-dev qtkeychain-qt6-dev libqrencode-dev libgl-dev libzbar-dev
    libbenchmark-dev libcpp-httplib-dev zlib1g-dev
    clang-format
    xvfb xauth imagemagick fonts-dejavu-core fonts-noto-core fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
