#!/usr/bin/env bash
# The title screen as a new player sees it, full screen on a 1024 x 768 desktop (the 800 x 600 picture
# scaled by 1.28): the first splash picture on black; clicks cut the splashes short, and the loading
# picture shows with its bar filled to the loaded share; when loading is done the main menu follows and
# asks the new player for a profile.
# The loading is held part-way by a picture the game reads from a pipe, which the test fills when it
# has looked at the bar: a patch archive "other.pak" puts that picture first in group "Field", before the
# group's own pictures, and empties groups "Buildings" and "Sounds", so that the bar stands part-way while
# the loading waits, and the data set is whole when it ends.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace

mkdir -p "$work/program/gfx" "$work/patch/properties"
mkfifo "$work/program/gfx/held.png"
# The board's pictures must all be there when the loading ends, or the game stops naming the one missing.
sed 's#<Resources id="Field">#&\n<SetDefaults path="gfx" idprefix="IMAGE_"/><Image path="held.png" id="HELD"/>#' \
    "$3/data/properties/field.xml" > "$work/patch/properties/field.xml"
grep -q 'id="HELD"' "$work/patch/properties/field.xml" || fail "group Field has no start to hold"
for group in Buildings Sounds; do
    printf '<ResourceManifest>\n<Resources id="%s">\n</Resources>\n</ResourceManifest>\n' "$group" \
        > "$work/patch/properties/$(echo "$group" | tr A-Z a-z).xml"
done
make_game_folder "$work/program" "$3" "$work/patch"
cp "$1" "$work/program/"

# "r,g,b" of the game's pixel (x, y), from the scaled picture on the screen.
game_pixel() {
    screen_pixel $(($1 * 128 / 100)) $(($2 * 128 / 100))
}
channel() {
    echo "$1" | cut -d, -f"$2"
}
# Waits up to 60 seconds for the game's pixel ($1, $2) to pass the test $3; pixel holds the last look.
wait_for_pixel_that() {
    wait_until 60 pixel_passes "$@"
}
pixel_passes() {
    pixel=$(game_pixel "$1" "$2")
    "$3" "$pixel"
}

start_apart "$work/program/quendara" 2> "$work/run.log"
wait_for_window "Quendara v.1.3" > /dev/null || fail "no window"
# The publisher's teal emblem in the middle of the first splash, black around it.
shown() {
    [ "$(channel "$1" 3)" -gt 100 ] && [ "$(channel "$1" 1)" -lt 100 ]
}
# The splash lasts about three seconds of the game's time, and on a loaded machine one look at the
# screen can take longer: the game is stopped while the test looks, and runs a little between looks.
# It stays stopped once the emblem shows on black. A frame reaches the screen a run of rows at a time,
# so a game stopped part-way through one shows the emblem above what the window held before: both
# pixels come from one look, and the game runs on until a look shows the whole frame.
splash_shown() {
    kill -STOP "${pids[0]}"
    emblem=$(game_pixel 345 252)
    corner=$(last_screen_pixel $((20 * 128 / 100)) $((580 * 128 / 100)))
    shown "$emblem" && [ "$corner" = "0,0,0" ] && return 0
    kill -CONT "${pids[0]}"
    return 1
}
wait_until 60 splash_shown || fail "no splash on black: the emblem $emblem, the corner $corner"
kill -CONT "${pids[0]}"

# A click cuts a splash short: one still fading in or holding fades out from there on.
cut_to_the_loading_picture() {
    xdotool mousemove 512 384 click 1
    sky=$(game_pixel 400 10)
    [ "$sky" != "0,0,0" ]
}
wait_until 60 cut_to_the_loading_picture || fail "clicks did not cut the splashes short"
# The loading picture: deep blue sky above, the bar half full below.
[ "$(channel "$sky" 3)" -gt "$(channel "$sky" 1)" ] || fail "no loading picture: $sky"
gold() {
    [ "$(channel "$1" 1)" -gt 200 ] && [ "$(channel "$1" 3)" -lt 140 ]
}
wait_for_pixel_that 200 556 gold || fail "the bar is not filled: $pixel"
empty=$(game_pixel 600 556)
[ "$(channel "$empty" 1)" -lt 110 ] || fail "the bar is filled past half: $empty"

cat "$3/data/gfx/general/cursor_pointer.png" > "$work/program/gfx/held.png"
# The main menu asks the new player for a profile; then its sky shows beside the panel, under the title's
# clear left edge: the warm horizon at the bottom, the deep blue at the top.
make_first_profile || fail "the main menu did not ask for a profile"
menu() {
    [ "$(channel "$1" 1)" -gt 200 ] && [ "$(channel "$1" 2)" -gt 150 ]
}
wait_for_pixel_that 20 556 menu || fail "no main menu: $pixel"
top=$(game_pixel 20 4)
[ "$(channel "$top" 3)" -gt 80 ] && [ "$(channel "$top" 1)" -lt 60 ] || fail "no sky over the main menu: $top"
kill -TERM "${pids[0]}"
status=0
wait_for_exit "${pids[0]}" || status=$?
[ "$status" = 0 ] || fail "exit code $status: $(tail -n 40 "$work/run.log")"
