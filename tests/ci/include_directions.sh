#!/usr/bin/env bash
# The include check on a small tree of its own: each wrong include is named with its file, line and rule,
# however it is spelled, and the includes a file may make pass. $1 is the project's source folder.
set -euo pipefail
check=$1/.ci/include-directions
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Writes the file $1 of the tree with the lines that follow.
file() {
    mkdir -p "$tree/$(dirname "$1")"
    local path=$1
    shift
    printf '%s\n' "$@" > "$tree/$path"
}

mkdir -p "$tree/.ci"
printf '# top down\nscreens\nboard\nhud\ntolm/app\ntolm/widgets\ntolm/core\n' > "$tree/.ci/layers"
file src/tolm/app/App.h "#pragma once"
file src/tolm/core/Rect.h "#pragma once"
file src/tolm/widgets/Button.h "#pragma once"
file src/quendara/screens/Menu.h "#pragma once"
file src/quendara/board/Level.h "#pragma once"
file src/quendara/hud/Panel.h "#pragma once"

# What every file may include: its own folder by the bare name, its own and lower layers from the
# include roots, the framework, the system's and libraries' headers, and names found nowhere.
file src/tolm/widgets/Button.cpp '#include "widgets/Button.h"' '#include "Button.h"' '#include "core/Rect.h"' \
    '#include <vector>' '#include <SDL2/SDL.h>' '#include "generated/Version.h"'
file src/tolm/app/App.cpp '#include "app/App.h"' '#include "widgets/Button.h"' '#include "core/Rect.h"'
file src/quendara/board/Level.cpp '#include "board/Level.h"' '#include "Level.h"' '#include "hud/Panel.h"' \
    '#  include "widgets/Button.h"' '#include <string>'
status=0
output=$("$check" "$tree" 2>&1) || status=$?
[ "$status" = 0 ] && [ -z "$output" ] || fail "a tree of allowed includes: exit $status: $output"

# Each wrong include, and the lines it must bring.
root_rule='a header is named from its include root (src/tolm or src/quendara), not by a path through "." or ".."'
angle_rule="angle brackets are for the system's and libraries' headers; a header of the project is named in double quotes"
framework_rule='the framework includes no game header'
cases=(
    "src/tolm/widgets/Relative.cpp|#include \"../../quendara/board/Level.h\"|$root_rule|$framework_rule"
    "src/tolm/widgets/Angled.cpp|#include <board/Level.h>|$angle_rule|$framework_rule"
    "src/tolm/widgets/Quoted.cpp|#include \"board/Level.h\"|$framework_rule"
    "src/tolm/widgets/OwnAngled.cpp|#include <core/Rect.h>|$angle_rule"
    "src/tolm/widgets/Dotted.cpp|#include \"./Button.h\"|$root_rule"
    "src/quendara/hud/Up.cpp|#include \"board/Level.h\"|hud lies below board and includes only its own layer and those below it (.ci/layers)"
    "src/quendara/hud/UpRelative.cpp|#include \"../board/Level.h\"|$root_rule|hud lies below board and includes only its own layer and those below it (.ci/layers)"
    "src/quendara/board/DownRelative.cpp|#include \"../hud/Panel.h\"|$root_rule"
    "src/tolm/widgets/UpApp.cpp|#include \"app/App.h\"|tolm/widgets lies below tolm/app and includes only its own layer and those below it (.ci/layers)"
    "src/tolm/core/UpRelative.cpp|#include \"../widgets/Button.h\"|$root_rule|tolm/core lies below tolm/widgets and includes only its own layer and those below it (.ci/layers)"
)
# Only the headers stay.
clear_sources() {
    find "$tree/src" -name '*.cpp' -delete
}

for row in "${cases[@]}"; do
    IFS='|' read -r path include rules <<< "$row"
    clear_sources
    file "$path" "#pragma once" "$include"
    status=0
    output=$("$check" "$tree" 2>&1) || status=$?
    [ "$status" = 1 ] || fail "$include in $path: exit $status"
    expected=""
    IFS='|' read -ra rule <<< "$rules"
    for one in "${rule[@]}"; do
        expected+="${expected:+$'\n'}$path:2: includes ${include#\#include }: $one"
    done
    [ "$output" = "$expected" ] || fail "$include in $path gave:"$'\n'"$output"$'\n'"not:"$'\n'"$expected"
done

# A folder of the game and one of the framework that .ci/layers does not name, each on its own.
unlisted=(
    "src/quendara/extra|src/quendara/extra/: \"extra\" is no layer of .ci/layers"
    "src/tolm/extra|src/tolm/extra/: \"tolm/extra\" is no layer of .ci/layers"
)
for row in "${unlisted[@]}"; do
    IFS='|' read -r folder expected <<< "$row"
    clear_sources
    file "$folder/Thing.h" "#pragma once"
    status=0
    output=$("$check" "$tree" 2>&1) || status=$?
    rm -r "${tree:?}/$folder"
    [ "$status" = 1 ] && [ "$output" = "$expected" ] || fail "an unlisted folder: exit $status: $output"
done
echo "The include check names every wrong include and passes the right ones."
