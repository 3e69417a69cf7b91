#!/usr/bin/env bash
# Sets up what building the game and its Debian package need, builds the game and packs it:
# build/play/package/quendara_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")"

deps/install.sh deps/build-and-play.txt deps/package.txt
cmake --preset play >/dev/null
cmake --build --preset play --target deb
