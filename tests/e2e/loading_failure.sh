#!/usr/bin/env bash
# A resource group that fails on the loading thread: the game shows one "FATAL ERROR" box on its desktop
# and, once it is answered, shuts down with exit code 0; nothing hangs. The failure comes from a patch
# archive "other.pak" beside the program, which replaces a manifest of the shipped data set. The error
# goes to stderr as well, and only there where the box cannot be shown. A data set without a picture the
# board draws fails the same way, at the end of the loading.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace

# The program with its data set, and a patch whose block manifest names a picture that is not there.
mkdir -p "$work/patch/properties"
printf '<ResourceManifest>\n<Resources id="Blocks">\n<SetDefaults path="gfx/blocks"/>\n%s\n</Resources>\n</ResourceManifest>\n' \
    '<Image path="missing.png" id="IMAGE_MISSING"/>' > "$work/patch/properties/blocks.xml"
make_game_folder "$work/program" "$3" "$work/patch"
cp "$1" "$work/program/"

# The ids of the visible top-level windows titled "FATAL ERROR".
error_boxes() {
    x_query xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "FATAL ERROR".*/\1/p'
}
error_box_shown() {
    [ -n "$(error_boxes)" ]
}

"$work/program/quendara" 2> "$work/run.log" &
pids+=($!)
wait_until 60 error_box_shown || fail "no error box: $(cat "$work/run.log")"
box=$(error_boxes | head -n 1)
# Answered with Return; a box that is not yet taking keys is answered again.
box_answered() {
    local boxes
    boxes=$(error_boxes)
    [ -n "$boxes" ] || return 0
    [ "$boxes" = "$box" ] || fail "a second error box"
    xdotool key --window "$((box))" Return
    return 1
}
wait_until 60 box_answered || fail "the error box stayed after Return"
status=0
wait_for_exit "${pids[0]}" || status=$?
[ "$status" = 0 ] || fail "exit code $status after the error: $(tail -n 40 "$work/run.log")"
grep -q "^Seconds       = " "$work/run.log" || fail "no clean shutdown: $(cat "$work/run.log")"
# The box's text went to stderr as well, naming the file as the path the game tried.
missing=$work/program/gfx/blocks/missing.png
grep -qx "FATAL ERROR: Failed to load image: $missing" "$work/run.log" || fail "no error on stderr: $(cat "$work/run.log")"

# An X server with only its built-in fonts, like one without the core fonts package: SDL cannot show
# the box there, so the error goes to stderr, and the game still ends cleanly by itself.
status=0
with_xvfb "-screen 0 1024x768x24 -fp built-ins" timeout "$(limit 300)" "$work/program/quendara" 2> "$work/fontless.log" ||
    status=$?
[ "$status" = 0 ] || fail "exit code $status without fonts for the box: $(tail -n 40 "$work/fontless.log")"
grep -qx "FATAL ERROR: Failed to load image: $missing" "$work/fontless.log" ||
    fail "no error on stderr: $(cat "$work/fontless.log")"

# A data set without the chain's arrow, which the board draws without looking for it: the end of the
# loading names it (on stderr, where no box can show) and the game ends by itself, where it crashed at
# the first chain.
mkdir -p "$work/arrowless/properties"
grep -v 'id="CELL_ARROW"' "$3/data/properties/field.xml" > "$work/arrowless/properties/field.xml" || true
! grep -q CELL_ARROW "$work/arrowless/properties/field.xml" || fail "the arrow is still in the manifest"
make_game_folder "$work/arrowless_program" "$3" "$work/arrowless"
cp "$1" "$work/arrowless_program/"
status=0
with_xvfb "-screen 0 1024x768x24 -fp built-ins" timeout "$(limit 300)" "$work/arrowless_program/quendara" \
    2> "$work/arrowless.log" || status=$?
[ "$status" = 0 ] || fail "exit code $status without the arrow: $(tail -n 40 "$work/arrowless.log")"
grep -qx "FATAL ERROR: The board's picture FIELD_CELL_ARROW is missing." "$work/arrowless.log" ||
    fail "the missing arrow is not named: $(cat "$work/arrowless.log")"
