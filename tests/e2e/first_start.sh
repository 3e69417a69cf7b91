#!/usr/bin/env bash
# The game's first start as a new player meets it, in the real program under X driven by xdotool, from
# an empty user-data folder, with the debug keys switched on in a patch archive (other.pak: the game's
# settings with "cheat_keys" set). The title gives way to the menu over the town, and the new-profile
# window asks for a name: "ann" and Enter make slot 0's file (944 bytes) and the welcome line greets
# "ANN". Start opens level 1 and its rules 1.5 s in; a few chains are played, picked from the colours on
# the screen; Esc pauses and Continue resumes; the keypad's plus fills the level; the tally is passed;
# on the town upgrade q, w and e add to the totals and the first slot's building is bought; Enter goes
# on to level 2. Esc and Main Menu go back to the menu, where Start offers to continue, and Continue
# resumes level 2; back in the menu, the options show their sliders, full screen is unchecked (the game
# becomes an 800 x 600 window) and Back closes them; F1 shows the help's pages; Exit ends the program
# with exit code 0. A restart opens ANN's profile and Start offers the saved level. The screenshots are
# left in the build's tests folder as first_*.png.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
shots=$3/tests
rm -f "$shots"/first_*.png

add_cheat_keys "$work/patch" "$3"
make_game_folder "$work/program" "$3" "$work/patch"
cp "$1" "$work/program/"
profiles="$XDG_DATA_HOME/Tarvel Studio/Quendara/profiles"

# "r,g,b" of the game's pixel (x, y).
game_pixel() {
    game_pixel_of "$window" "$@"
}

# What the game shows at a point, told by its colour: "town" (the town's grass), "board" (the board's dark
# slate), "window" (a window's or the upgrade panel's walnut) or "other".
look() {
    local r g b
    IFS=, read -r r g b <<< "$(game_pixel "$1" "$2")"
    if [ "$g" -gt 150 ] && [ "$g" -gt "$r" ] && [ "$g" -gt "$b" ]; then
        echo town
    elif [ $((r + g + b)) -lt 130 ] && [ "$b" -ge "$r" ]; then
        echo board
    elif [ "$r" -gt "$g" ] && [ "$g" -gt "$b" ] && [ "$r" -lt 130 ]; then
        echo window
    else
        echo other
    fi
}
looks() {
    [ "$(look "$1" "$2")" = "$3" ]
}

# The box (x, y, w, h) of the game's picture into file $5, as the window shows it: only the box is taken
# from the X server.
game_box() {
    window_geometry
    x_query import -window "$window" \
        -crop "$(($3 * WIDTH / 800))x$(($4 * HEIGHT / 600))+$(($1 * WIDTH / 800))+$(($2 * HEIGHT / 600))" +repage "$5"
}

# Whether the box (x, y, w, h) of the game's picture holds still: two looks a moment apart alike.
box_still() {
    game_box "$@" "$work/box.png"
    sleep 0.3
    game_box "$@" "$work/box_again.png"
    [ "$(pictures_differ_by "$work/box.png" "$work/box_again.png")" = 0 ]
}

# Waits up to 60 seconds for the box (x, y, w, h) to hold still: whatever was coming in, counting or
# falling there has come to rest. The step's name, $5, goes into the failure.
settle() {
    wait_until 60 box_still "$1" "$2" "$3" "$4" && return 0
    shot failed
    fail "$5: the picture at ($1, $2) does not come to rest; the screen is in first_failed.png"
}

# The 24 x 24 box round the point (x, y), inside the picture.
box_round() {
    local x=$(($1 - 12)) y=$(($2 - 12))
    echo "$((x < 0 ? 0 : x)) $((y < 0 ? 0 : y)) 24 24"
}

# Waits up to 60 seconds (a loaded machine draws slowly) for the look at the point, then for the
# picture round it to come to rest (a window fully in); the step's name goes into the failure.
wait_for_look() {
    if ! wait_until 60 looks "$@"; then
        shot failed
        fail "$4: no $3 at ($1, $2) but $(look "$1" "$2"); the screen is in first_failed.png"
    fi
    # shellcheck disable=SC2046
    settle $(box_round "$1" "$2") "$4"
}

# Waits up to 60 seconds for the box (x, y, w, h) to show something else than file $5 and come to rest:
# what a key or a click changed there has been drawn. The step's name, $6, goes into the failure.
wait_for_change() {
    wait_until 60 box_changed "$@" && return 0
    shot failed
    fail "$6: nothing changed at ($1, $2); the screen is in first_failed.png"
}
box_changed() {
    box_still "$1" "$2" "$3" "$4" && [ "$(pictures_differ_by "$5" "$work/box_again.png")" != 0 ]
}

# The screens and windows, each by a point only it colours so: the board's slate above the bricks, where
# the pause, continue and tally windows have their walnut frame; the new-profile window's walnut above
# its name; the help's walnut by its left edge, the options' by theirs; the town's grass in the middle;
# the upgrade panel's walnut left of its first card.
on_board() {
    wait_for_look 400 100 board "$1"
}
in_window() {
    wait_for_look 400 100 window "$1"
}
in_new_profile() {
    wait_for_look 400 200 window "$1"
}
in_help() {
    wait_for_look 90 300 window "$1"
}
in_options() {
    wait_for_look 230 300 window "$1"
}
over_town() {
    wait_for_look 400 250 town "$1"
}
# Escape pauses a level only once it takes commands, which on a loaded machine may be a while after its
# board first shows: Escape is given again while no pause window has come within ten seconds, for up to
# 60 seconds, but never while one is up: a second Escape would close a window that came late.
pause_level() {
    if ! wait_until 60 paused_by_escape; then
        shot failed
        fail "$1: no pause window after Escape; the screen is in first_failed.png"
    fi
    in_window "$1"
}
paused_by_escape() {
    looks 400 100 window && return 0
    key Escape
    wait_until 10 looks 400 100 window
}
on_upgrade() {
    over_town "$1"
    wait_for_look 5 470 window "$1"
}

# The game's own pointer, moved to a point of the dark board, the green town or a window's walnut: the
# light pixels of its arrow, which grows down and right from the tip, fill part of the box below-right of
# the point. A loaded machine may take a while to draw the pointer at its new place: up to 60 seconds.
pointer_shown() {
    point "$1" "$2"
    wait_until 60 pointer_drawn "$1" "$2" && return 0
    shot failed
    fail "$3: no pointer at ($1, $2), $count light pixels; the screen is in first_failed.png"
}
pointer_drawn() {
    count=$(light_pixels "$1" "$2" 16 24)
    [ "$count" -ge 20 ]
}

# How many pixels of the box (x, y, w, h) of the game's picture are light (the pointer's white and
# cream), or dark (letters on a light field).
light_pixels() {
    game_box "$@" "$work/lit.png"
    convert "$work/lit.png" -fx '(r>0.85 && g>0.8 && b>0.72) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
dark_pixels() {
    game_box "$@" "$work/dark.png"
    convert "$work/dark.png" -fx '(r+g+b<1.2) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}

shot() {
    x_query import -window root "$shots/first_$1.png"
}

# The game's window's place and size, as X, Y, WIDTH and HEIGHT; a window gone ends the test with the
# game's last words.
window_geometry() {
    local geometry
    geometry=$(x_query xdotool getwindowgeometry --shell "$window" 2> /dev/null) ||
        fail "the game's window is gone: $(tail -n 40 "$work"/*.log)"
    eval "$geometry"
}

# The game's 800 x 600 picture fills its window, full screen or not: game coordinates are scaled to the
# window's size.
to_window() {
    window_geometry
    echo "$(($1 * WIDTH / 800)) $(($2 * HEIGHT / 600))"
}
point() {
    local at
    at=$(to_window "$1" "$2")
    # shellcheck disable=SC2086
    xdotool mousemove --window "$window" $at
}
click() {
    point "$1" "$2"
    sleep 0.2
    xdotool click 1
}
key() {
    xdotool key --window "$window" "$@"
}

# The board as rows of two characters a slot, read from the colours of the cells' middles on the screen
# (cell (x, y) of the 16 x 12 grid at (112 + 36x, 70 + 36y)): 'r' red, 'b' blue, 'g' gold, '.' dark. The
# pointer is moved off the board first, and the board is read until two readings agree, for up to 60
# seconds: a board whose bricks still burst or fall is read once they have come to rest.
board_rows() {
    point 760 560
    local rows="" again
    again=$(board_reading)
    local deadline=$((SECONDS + 60))
    while [ "$again" != "$rows" ] && [ "$SECONDS" -lt "$deadline" ]; do
        rows=$again
        sleep 0.3
        again=$(board_reading)
    done
    echo "$again"
}
board_reading() {
    x_query import -window "$window" "$work/board.png"
    convert "$work/board.png" -scale '800x600!' -crop 576x432+112+70 +repage -scale '16x12!' txt:- |
        awk -F'[(),: ]+' 'NR > 1 {
            r = $3; g = $4; b = $5
            c = r + g + b < 200 ? "." : b > r ? "b" : g > 0.7 * r ? "g" : "r"
            row[$2] = row[$2] c " "
        }
        END { for (y = 0; y < 12; y++) print row[y] }'
}
board_changed_from() {
    [ "$(board_rows)" != "$1" ]
}

# Drags the chain of "x y" cells: pressed on the first cell's middle, moved a little within it (the
# pressed brick joins at a move over it), moved through the others, released; the moves a gesture's
# pace apart.
drag_chain() {
    local x y first=1
    while read -r x y; do
        point $((130 + 36 * x)) $((88 + 36 * y))
        if [ "$first" = 1 ]; then
            xdotool mousedown 1
            sleep 0.15
            point $((133 + 36 * x)) $((88 + 36 * y))
            first=0
        fi
        sleep 0.15
    done <<< "$1"
    xdotool mouseup 1
}

# First start: the title, then the menu over the town with the new-profile window.
(cd "$work/program" && exec ./quendara) 2> "$work/first.log" &
pids+=($!)
window=$(wait_for_window "Quendara v.1.3") || fail "no window"
wait_until 60 window_drawn "$window" || fail "the title shows nothing"
shot 01_title
wait_for_line "$work/first.log" "^Profile: none open at start"
wait_for_menu "$window" || fail "the splashes did not end"
in_new_profile "the new-profile window"
shot 02_new_profile
pointer_shown 400 330 "the new-profile window"
shot 03_new_profile_pointer
xdotool type --delay 150 ann
# The name shows in the field, left of where the pointer was.
name_shown() {
    [ "$(dark_pixels 280 285 110 22)" -ge 40 ]
}
wait_until 60 name_shown || fail "the name typed does not show"
shot 04_name
key Return
slot_saved() {
    [ "$(stat -c %s "$profiles/slot0.profile" 2> /dev/null)" = 944 ]
}
wait_until 60 slot_saved || fail "slot 0: $(ls -l "$profiles")"
over_town "the menu after the name"
shot 05_menu_ann

# Start: level 1, the rules 1.5 s in.
click 671 526
in_help "the rules"
shot 06_rules
key Escape
on_board "level 1"
pointer_shown 400 100 "level 1"
shot 07_level1
# Three short chains, which leave the level to the debug key; a chain that bursts changes the board. On
# a loaded machine the bricks of the last chain may still be falling and take no part: a chain that has
# changed nothing 20 seconds after it was let go counts for nothing, and the next is picked from the board
# as it then is.
rows=$(board_rows)
bursts=0
for _ in $(seq 8); do
    cells=$(pick_chain 3 <<< "$rows")
    [ -n "$cells" ] || fail "no chain on the screen's board: $rows"
    drag_chain "$cells"
    if wait_until 20 board_changed_from "$rows"; then
        bursts=$((bursts + 1))
    fi
    rows=$(board_rows)
    [ "$bursts" = 3 ] && break
done
[ "$bursts" = 3 ] || fail "$bursts of the chains burst in 8 tries: $rows"
shot 08_chains
pause_level "the pause"
shot 09_pause
click 400 362
on_board "the resumed level"
shot 10_resumed
key --delay 200 KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add
# The level's end sends the bricks away.
wait_until 60 board_changed_from "$rows" || fail "the debug key did not end the level"
shot 11_complete
# On the tally the first Enter ends its count and the second closes it; an Enter is given only while the
# tally shows and its numbers stand still, so that none reaches the next screen (a count already over
# takes one, an Enter during the window's appearing none).
in_window "the tally"
shot 12_tally
tally_answered() {
    looks 400 100 window || return 0
    settle 452 250 56 165 "the tally's count"
    looks 400 100 window || return 0
    key Return
    return 1
}
wait_until 120 tally_answered || fail "the tally did not close"
on_upgrade "the town upgrade"
shot 13_upgrade
# q: the first slot's cottages cost 20 gold, which three short chains may fall short of. The totals
# grow in the panel at the top.
game_box 170 0 430 30 "$work/totals.png"
xdotool type --delay 150 qwe
wait_for_change 170 0 430 30 "$work/totals.png" "the upgrade totals"
shot 14_upgrade_totals
click 56 509
# The purchase sends the panels away while the building falls into place, at the top right.
wait_for_look 5 470 other "the purchase"
shot 15_buying
settle 545 135 120 85 "the building falling into place"
shot 16_bought
key Return
on_board "level 2"
shot 17_level2

# Back to the menu, where Start offers to continue level 2.
pause_level "the pause on level 2"
click 400 410
over_town "the menu"
shot 18_menu
click 671 526
in_window "the continue window"
shot 19_continue_window
click 400 344
on_board "level 2 continued"
shot 20_level2_again
pause_level "the pause on level 2 continued"
click 400 410
over_town "the menu again"

# The options: the sliders, full screen unchecked and Back (the game becomes an 800 x 600 window).
click 547 538
in_options "the options"
shot 21_options
game_box 500 385 24 24 "$work/checkbox.png"
click 512 397
wait_for_change 500 385 24 24 "$work/checkbox.png" "the full-screen box unchecked"
shot 22_unchecked
click 400 489
windowed() {
    window_geometry
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ]
}
wait_until 60 windowed || fail "the window is ${WIDTH}x${HEIGHT} after full screen was unchecked"
over_town "the menu in a window"
pointer_shown 400 250 "the menu in a window"
shot 23_menu_windowed

# F1: the help and its pages.
key F1
in_help "the help"
shot 24_help
for page in 2 3; do
    game_box 150 150 500 250 "$work/page.png"
    click 570 512
    wait_for_change 150 150 500 250 "$work/page.png" "the help's page $page"
    shot "2$((page + 3))_help_page$page"
done
key Escape
over_town "the menu after the help"

# Exit.
click 669 572
status=0
wait_for_exit "${pids[0]}" || status=$?
[ "$status" = 0 ] || fail "exit code $status after Exit: $(tail -n 20 "$work/first.log")"
[ "$(stored_value ScreenMode)" = 00000000 ] || fail "the window mode was not kept: $(stored_value ScreenMode)"

# A restart opens ANN and offers the saved level.
(cd "$work/program" && exec ./quendara) 2> "$work/second.log" &
pids+=($!)
window=$(wait_for_window "Quendara v.1.3") || fail "no window on the restart"
wait_for_line "$work/second.log" "^Profile: slot 0 open at start"
wait_for_menu "$window" || fail "the splashes did not end on the restart"
over_town "the menu on the restart"
shot 27_restart_menu
click 671 526
in_window "the continue window on the restart"
shot 28_restart_continue
kill -TERM "${pids[1]}"
status=0
wait_for_exit "${pids[1]}" || status=$?
[ "$status" = 0 ] || fail "exit code $status after the quit request: $(tail -n 20 "$work/second.log")"
