#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing.
# Safe to run again: it does nothing when everything is there.
set -e
PACKAGES="g++ cmake make pkg-config qt6-base-dev qt6-serialport-dev qt6-serialbus-dev libpugixml-dev \
libmodbus-dev libgtest-dev libgmock-dev socat xvfb xauth xdotool openbox x11-utils imagemagick poppler-utils fonts-dejavu-core fonts-urw-base35 \
clang clang-format libclang-rt-14-dev lld ccache"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
