#!/usr/bin/env bash
# Builds the Debian packages from the release build configured for packaging (preset
# `package`: installed under /usr, no tests), with all of Debian's hardening flags
# (dpkg-buildflags), and prints the paths of the two packages, in build/package:
# converter_VERSION_ARCH.deb and norvak-store-dev_VERSION_ARCH.deb.
#   Usage: package.sh        (run scripts/install-deps.sh first on a new machine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake --preset package -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >&2
cmake --build --preset package -j "$(nproc)" >&2
rm -f build/package/*.deb
cpack --preset package >&2
ls "$root"/build/package/*.deb
