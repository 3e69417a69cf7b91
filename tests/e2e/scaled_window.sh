#!/usr/bin/env bash
# The game's window on large and small desktops. On a 3840 x 2160 desktop it opens at three times its
# 800 x 600 picture (2400 x 1800, the largest whole multiple that leaves a tenth of the desktop free),
# centred, and the picture fills it: a click on the menu's Options at three times its place opens the
# options. Resized to 2000 x 1800 by the desktop, the picture is 2000 x 1500 between black bands above and
# below, and a click on Back at its place in the smaller picture closes them. On a 1366 x 768 desktop the
# window is 800 x 600. Screenshots of the whole desktop are left in the build's tests folder as scaled_*.png.
set -euo pipefail
source "$2/tests/e2e/common.bash"
program=$1
unset SDL_VIDEODRIVER
shots=$3/tests

# "r,g,b" of the game's pixel (x, y) in a picture of the given place in the window: $1 x, $2 y, then the
# picture's left, top, width and height in the window's pixels.
game_pixel() {
    x_query import -window "$window" "$work/window.png"
    convert "$work/window.png" -crop "${5}x${6}+$3+$4" +repage -scale '800x600!' -crop "1x1+$1+$2" \
        -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# A window's walnut at the point: red above green above blue, dark.
walnut_at() {
    local r g b
    IFS=, read -r r g b <<< "$(game_pixel "$@")"
    [ "$r" -gt "$g" ] && [ "$g" -gt "$b" ] && [ "$r" -lt 130 ]
}

not_walnut_at() {
    ! walnut_at "$@"
}

# The red of the menu's Start button beside its word. The loading screen before it has sky at the top
# and green hills at this point, so a click waits for the menu, not for the end of the splashes: a slow
# start (a sanitizer's on a crowded machine) still loads when the splashes are long gone.
menu_shown() {
    local r g b
    IFS=, read -r r g b <<< "$(game_pixel 620 500 "$@")"
    [ "$r" -gt 120 ] && [ "$r" -gt $((2 * g)) ] && [ "$r" -gt $((2 * b)) ]
}

# Clicks the game's point (x, y) in a picture at the given place: the centre of the window pixels that
# show it.
click_game() {
    local x=$(($3 + ($1 * 2 + 1) * $5 / 1600)) y=$(($4 + ($2 * 2 + 1) * $6 / 1200))
    xdotool mousemove --window "$window" "$x" "$y"
    sleep 0.2
    xdotool click 1
}

# The game with the example player, set to a window, from fresh settings and data folders.
start_windowed() {
    rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
    place_example_profile "$1"
    printf 'TolmRegistry 1\nkey \nvalue UserProfile 4 02000000\nvalue ScreenMode 4 00000000\nend\n' > "$store"
    "$program" 2> "$work/game.log" &
    pids+=($!)
    window=$(wait_for_window "Quendara v.1.3" 60) || fail "no window: $(tail -n 20 "$work/game.log")"
}

end_game() {
    kill -TERM "${pids[-1]}"
    local status=0
    wait_for_exit "${pids[-1]}" || status=$?
    [ "$status" = 0 ] || fail "exit code $status after the quit request"
}

large_desktop() {
    start_windowed "$1"
    eval "$(x_query xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = 2400 ] && [ "$HEIGHT" = 1800 ] || fail "the window is ${WIDTH}x${HEIGHT}, not 2400x1800"
    [ "$X" = 720 ] && [ "$Y" = 137 ] || fail "the window is at $X,$Y, not centred at 720,137"
    wait_until 60 menu_shown 0 0 2400 1800 || fail "the menu never showed"
    sleep 1
    x_query import -window root "$shots/scaled_3840x2160.png"

    click_game 547 538 0 0 2400 1800
    wait_until 30 walnut_at 230 300 0 0 2400 1800 || fail "the options did not open at the scaled click"
    sleep 0.5
    x_query import -window root "$shots/scaled_options.png"

    xdotool windowsize "$window" 2000 1800
    wait_until 30 eval '[ "$(x_query xdotool getwindowgeometry --shell "$window" | grep WIDTH)" = WIDTH=2000 ]' ||
        fail "the window was not resized"
    # The desktop asks for a new picture; the next frame fills the letterboxed place.
    wait_until 30 walnut_at 230 300 0 150 2000 1500 || fail "no picture in the resized window's place"
    [ "$(game_pixel 400 0 0 0 2000 150)" = "0,0,0" ] || fail "the band above the picture is not black"
    x_query import -window root "$shots/scaled_resized.png"
    click_game 400 489 0 150 2000 1500
    wait_until 30 not_walnut_at 230 300 0 150 2000 1500 || fail "Back in the resized window did not close the options"
    end_game
}

small_desktop() {
    start_windowed "$1"
    eval "$(x_query xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "the window is ${WIDTH}x${HEIGHT}, not 800x600"
    wait_until 60 menu_shown 0 0 800 600 || fail "the menu never showed"
    sleep 1
    x_query import -window root "$shots/scaled_1366x768.png"
    end_game
}

if [ -z "${QUENDARA_E2E_DESKTOP:-}" ]; then
    rm -f "$shots"/scaled_*.png
    QUENDARA_E2E_DESKTOP=large with_xvfb "-screen 0 3840x2160x24 -wr" "$0" "$@"
    QUENDARA_E2E_DESKTOP=small with_xvfb "-screen 0 1366x768x24 -wr" "$0" "$@"
    exit 0
fi
make_workspace
"${QUENDARA_E2E_DESKTOP}_desktop" "$2"
