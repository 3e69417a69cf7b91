#!/usr/bin/env bash
# Sets up what building the game and its Debian packages need, builds the game and packs it into
# build/play/package/: quendara_<version>_<architecture>.deb, the program, and
# quendara-data_<version>_all.deb, its data.
set -euo pipefail
cd "$(dirname "$0")"

deps/install.sh deps/build-and-play.txt deps/package.txt
cmake --preset play >/dev/null
cmake --build --preset play --target deb
