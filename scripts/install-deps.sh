#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: prints nothing and installs nothing when everything is present.
set -euo pipefail

# qtdeclarative5-private-dev, qtbase5-private-dev: the path element that hands the graphs'
# painter paths to Qt Quick Shapes derives from Qt Quick's private curve element.
# lld: links the test builds.
# llvm: the sanitizers' symbolizer, without which reports have no function names and the
# ThreadSanitizer suppressions, which name functions, match nothing.
# linux-perf: where the benchmarks' idle and busy CPU goes (perf record over a running child).
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev llvm lld
  qtbase5-dev qtdeclarative5-dev libqt5svg5-dev qtquickcontrols2-5-dev
  qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-window2
  qml-module-qtquick-layouts qml-module-qtqml-models2 qml-module-qttest qtdeclarative5-dev-tools
  qml-module-qtquick-shapes
  libarchive-dev zlib1g-dev nettle-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 util-linux
  qml-module-qtquick-dialogs qml-module-qtquick-privatewidgets qml-module-qtquick-controls qml-module-qt-labs-folderlistmodel qml-module-qt-labs-settings
  xvfb xauth x11-utils imagemagick fonts-liberation libgl1-mesa-dri
  qml-module-qtquick-shapes qtdeclarative5-private-dev qtbase5-private-dev
  linux-perf
  python3-aiosmtpd openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
