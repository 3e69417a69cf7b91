#!/usr/bin/env bash
# The game's scenes look alike through its two displays, in the real program under X driven by the
# harness: the 2D display (from a folder with the shipped "vhwb.dat", which refuses the X server's
# software OpenGL) and the 3D display (from a folder without it: Mesa's llvmpipe passes the hardware test
# and the game draws through Direct3D on OpenGL). The title's splash and loading bar, the main menu over
# the town, the options window, a board with a chain held and the same board as the chain bursts, and the
# whole town shown from the game are drawn by both, at the same updates of the same seeded game, and
# compared pixel by pixel. The pictures are left in the build's tests folder as
# two_displays_<scene>_2d.png and _3d.png to be looked at.
#
# What the 3D display may change, and what it may not: opaque pictures go into 5-6-5 textures (up to 7
# steps of red and blue, 3 of green), blends round their own way (a step or two), and pictures drawn at
# fractional positions, turned or scaled are filtered bilinearly by OpenGL, from texel centres, where the
# 2D display has filters and a half-pixel placement of its own: there a pixel at the edge of a moving or
# scaled picture (the fountain's spray, the pulsing label, the sea's waves) may differ by much of the
# picture's contrast. A pixel therefore counts as different when a channel differs by more than 32,
# which no rounding reaches, and a scene passes while fewer than 1% of its pixels differ. In a sound run
# the town differs most, by 0.42%, the board, the menu and the burst by 0.09% to 0.13%, the title not at
# all. Tried against real faults: with the textures a texel off, 1.1% of the title, 5.0% of the window and
# 8% to 11% of the town, the board and the menu differ; without the untextured fills (the title's fade,
# the window's dim), 4.1% of the title and 49% of the window; without the meshes (the sea's waves), 2.0%
# of the town; with the meshes' vertex alpha ignored (the waves opaque white), 2.2% of the town.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
build=$3
shots=$3/tests
rm -f "$shots"/two_displays_*.png

for display in 2d 3d; do
    mkdir -p "$work/$display/shots"
    ln -s "$build/main.pak" "$work/$display/main.pak"
    cp "$build/config.xml" "$work/$display/"
done
cp "$build/vhwb.dat" "$work/2d/"

# A player past the first levels' rules, with every tutorial hint seen and the whole town built.
profile="name=Ann level=3 gold=900 food=700 supplies=500 buildings=30 hints=ffffffff,1f"

# Runs the harness on display $1 ("2d" or "3d") in state $2 with the script $3, after which it reports;
# further options follow. Its screenshots go to the display's shots folder, what it prints to out_$2.txt.
# The script counts the game's updates, which pass as fast as the machine draws them.
play() {
    local display=$1 state=$2 script=$3
    shift 3
    "$build/tests/quendara_harness" --data "$work/$display" --state "$state" --out "$work/$display/shots" \
        --effects --run "$script; report" "$@" > "$work/$display/out_$state.txt" 2> "$work/$display/run.log" ||
        fail "the harness failed on the $display display in $state: $(tail -n 20 "$work/$display/run.log")"
    grep -qxF "display $display present software" "$work/$display/out_$state.txt" ||
        fail "not the $display display in $state: $(grep '^display' "$work/$display/out_$state.txt")"
}

# Both displays play the scene.
play_both() {
    play 2d "$@"
    play 3d "$@"
}

# The title's first splash in full view, then its loading bar once the three splashes are clicked away.
title="wait 70; shot title.png; click 400 300; wait 66; click 400 300; wait 10; click 400 300; wait 15"
play_both Title "$title; shot loading.png" --profile "$profile"
play_both MenuScreen "wait 60; shot menu.png; show options; until visible 200; wait 25; shot window.png" \
    --profile "$profile"

# The board and the town. The 2D run follows commands as they come, so that the chain to drag is read off
# the board it reports (the chain game_screen.sh's solver would play); the 3D run then plays the same
# commands. Cell (x, y) has its centre at (130 + 36x, 88 + 36y); the eye button at (732, 368) shows the
# town.
coproc BOARD {
    "$build/tests/quendara_harness" --data "$work/2d" --state GameScreen --out "$work/2d/shots" --effects \
        --profile "$profile" --follow 2> "$work/2d/run.log"
}
following=$BOARD_PID
pids+=("$following")
# Hands the commands to the following run and reads what they print into $answer; the game's time stands
# still between them. (The run's pipes are not open in a command substitution.)
ask() {
    printf '%s\necho end-of-answer\n' "$1" >&"${BOARD[1]}"
    answer=""
    local line
    while IFS= read -r -t 600 line <&"${BOARD[0]}"; do
        [ "$line" = end-of-answer ] && return 0
        answer+="$line"$'\n'
    done
    fail "the harness stopped: $(tail -n 20 "$work/2d/run.log")"
}
opening="wait 120; report"
ask "$opening"
board=$(grep '^row' <<< "$answer")
chain=$(sed 's/^row //' <<< "$board" | pick_chain)
[ -n "$chain" ] || fail "no chain on the board: $board"
scene="$(hold_chain "$chain"); wait 5; shot board.png; release $(chain_end "$chain"); wait 12; shot burst.png"
scene+="; click 732 368; until state TownScreen max 300; wait 60; shot town.png"
ask "$scene; report"
printf '%s' "$answer" > "$work/2d/out_GameScreen.txt"
printf 'quit\n' >&"${BOARD[1]}"
wait "$following" || fail "the following harness ended with $?: $(tail -n 20 "$work/2d/run.log")"
grep -qxF "display 2d present software" "$work/2d/out_GameScreen.txt" ||
    fail "not the 2d display in GameScreen: $(grep '^display' "$work/2d/out_GameScreen.txt")"
play 3d GameScreen "$opening; $scene" --profile "$profile"
[ "$(sed -n '/^report/,/^report/p' "$work/3d/out_GameScreen.txt" | grep '^row')" = "$board" ] ||
    fail "the 3D display was dealt another board: $(grep '^row' "$work/3d/out_GameScreen.txt")"

# The pixels of two pictures that differ by more than 32 in a channel: "count worst".
differing() {
    python3 - "$1" "$2" <<'PYTHON'
import subprocess, sys
def pixels(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
if len(a) != len(b) or len(a) != 800 * 600 * 3:
    sys.exit("the pictures are not both 800 x 600")
count = worst = 0
for i in range(0, len(a), 3):
    d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
    worst = max(worst, d)
    count += d > 32
print(count, worst)
PYTHON
}

failures=""
for scene in title loading menu window town board burst; do
    for display in 2d 3d; do
        [ -s "$work/$display/shots/$scene.png" ] || fail "no $scene.png from the $display display"
        cp "$work/$display/shots/$scene.png" "$shots/two_displays_${scene}_$display.png"
    done
    read -r count worst <<< "$(differing "$work/2d/shots/$scene.png" "$work/3d/shots/$scene.png")"
    echo "$scene: $count pixels differ by more than 32, the worst by $worst"
    [ "$count" -lt $((800 * 600 / 100)) ] || failures+=" $scene ($count pixels)"
done
[ -z "$failures" ] || fail "the 3D display's pictures differ from the 2D display's:$failures"
