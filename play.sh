#!/usr/bin/env bash
# Sets up what building and playing need (and only that), builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"

deps/install.sh deps/build-and-play.txt
cmake --preset play >/dev/null
cmake --build --preset play --target quendara
exec build/play/quendara "$@"
