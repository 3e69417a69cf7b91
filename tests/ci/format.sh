#!/usr/bin/env bash
# The format check on a small tree of its own: a file in the house format passes, one that is not is named
# with its line, in every folder the check reads. $1 is the project's source folder.
set -euo pipefail
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cp "$1/.clang-format" "$tree/"
for folder in bench fuzz src tests tools; do
    mkdir -p "$tree/$folder/deep"
    printf 'int Answer()\n{\n    return 42;\n}\n' > "$tree/$folder/deep/Good.cpp"
done
status=0
output=$("$1/.ci/format" "$tree" 2>&1) || status=$?
[ "$status" = 0 ] && [ -z "$output" ] || fail "a tree in the house format: exit $status: $output"

for folder in bench fuzz src tests tools; do
    printf '#pragma once\nint  Answer( ) {return 42;}\n' > "$tree/$folder/deep/Bad.h"
    status=0
    output=$("$1/.ci/format" "$tree" 2>&1) || status=$?
    [ "$status" != 0 ] || fail "$folder/deep/Bad.h passed"
    grep -q "^$folder/deep/Bad.h:2:" <<< "$output" || fail "$folder/deep/Bad.h not named with its line: $output"
    rm "$tree/$folder/deep/Bad.h"
done
echo "The format check names each file out of the house format, in every folder."
