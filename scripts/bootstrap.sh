#!/bin/sh
# Installs the Debian 12 packages the console, its tests and the demo need.
# Idempotent and non-interactive; runs as root or through sudo.
set -eu

BUILD_PKGS="cmake g++ make pkg-config qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev \
qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev libqrcodegencpp-dev libcpp-httplib-dev \
libzxing-dev zlib1g-dev clang libclang-rt-14-dev nsis g++-mingw-w64-x86-64"
RUN_PKGS="libsecret-1-0 dbus gnome-keyring xvfb xauth fonts-noto-color-emoji \
fonts-dejavu-core qt6-qpa-plugins poppler-utils"

missing=""
for p in $BUILD_PKGS $RUN_PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "bootstrap: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing >/dev/null
