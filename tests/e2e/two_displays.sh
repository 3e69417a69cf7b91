#!/usr/bin/env bash
# The game's scenes look alike through its two displays, in the real program under X driven by the
# harness: the 2D display (from a folder with the shipped "vhwb.dat", which refuses the X server's
# software OpenGL) and the 3D display (from a folder without it: Mesa's llvmpipe passes the hardware test
# and the game draws through Direct3D on OpenGL). The title's splash and loading bar, the main menu over
# the town, a board with a chain held and the same board as the chain bursts, the options window, and the
# town with every building are drawn by both, at the same updates of the same seeded game, and compared
# pixel by pixel. The pictures are left in the build's tests folder as two_displays_<scene>_2d.png and
# _3d.png to be looked at.
#
# What the 3D display may change, and what it may not: opaque pictures go into 5-6-5 textures (up to 7
# steps of red and blue, 3 of green), blends round their own way (a step or two), and pictures drawn at
# fractional positions, turned or scaled are filtered bilinearly by OpenGL, from texel centres, where the
# 2D display has filters and a half-pixel placement of its own: there a pixel at the edge of a moving or
# scaled picture (the fountain's spray, the pulsing label, the sea's waves) may differ by much of the
# picture's contrast. A pixel therefore counts as different when a channel differs by more than 32,
# which no rounding reaches, and a scene passes while fewer than 1% of its pixels differ. In a sound run
# the town differs most, by 0.43%, the menu and the board by 0.12% and 0.09%, the title not at all. Tried
# against real faults: with the textures a texel off, 1.1% of the title, 5.0% of the window and 8% to 11%
# of the town, the board and the menu differ; without the sea's waves (the meshes not drawn), 2.0% of the
# town.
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

title="wait 120; shot title.png; click 400 300; wait 100; click 400 300; wait 100; click 400 300; wait 80"
play_both Title "$title; shot loading.png" --profile "$profile"
play_both MenuScreen "wait 100; shot menu.png" --profile "$profile"
play_both MenuScreen "wait 60; show options; until visible 200; wait 25; shot window.png" --profile "$profile"
play_both TownScreen "wait 100; shot town.png" --profile "$profile"

# The board the seeded game deals once it has come in, and on it the chain that game_screen.sh's solver
# would play. Cell (x, y) has its centre at (130 + 36x, 88 + 36y).
play 2d GameScreen "wait 120" --profile "$profile"
chain=$(sed -n 's/^row //p' "$work/2d/out_GameScreen.txt" | pick_chain)
[ -n "$chain" ] || fail "no chain on the board: $(grep '^row' "$work/2d/out_GameScreen.txt")"
drag="" last=""
while read -r x y; do
    last="$((130 + 36 * x)) $((88 + 36 * y))"
    if [ -z "$drag" ]; then
        drag="press $last; move $((132 + 36 * x)) $((88 + 36 * y))"
    else
        drag+="; move $last"
    fi
done <<< "$chain"
play_both GameScreen "wait 120; report; $drag; wait 5; shot board.png; release $last; wait 12; shot burst.png" \
    --profile "$profile"
boards() {
    sed -n '/^report/,/^report/p' "$work/$1/out_GameScreen.txt" | grep '^row'
}
[ "$(boards 2d)" = "$(boards 3d)" ] || fail "the displays were dealt different boards: $(boards 2d) / $(boards 3d)"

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
