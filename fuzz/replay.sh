#!/usr/bin/env bash
# Runs a fuzz target built as a plain program on the empty input and on every seed of its corpus, in a
# scratch folder of its own that goes afterwards. A failed check, a sanitizer's report, and a file the
# target leaves in its temporary folder all fail the replay.
# Usage: fuzz/replay.sh TARGET CORPUS-FOLDER
set -euo pipefail
source "$(dirname "$0")/scratch.bash"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
prepare_scratch "$scratch"
"${in_scratch[@]}" "$1" "$2" 2> "$scratch/log" || status=$?
if [ "$status" != 0 ] || grep -q 'Sanitizer' "$scratch/log"; then
    cat "$scratch/log" >&2
    echo "FAILED: ${1##*/} on the empty input or a seed of $2 (exit $status)" >&2
    exit 1
fi
left=$(ls -A "$scratch/tmp")
[ -z "$left" ] || { echo "FAILED: ${1##*/} left in its temporary folder: $left" >&2; exit 1; }
tail -n 1 "$scratch/log"
