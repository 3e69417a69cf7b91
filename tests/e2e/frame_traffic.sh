#!/usr/bin/env bash
# What a 3D frame moves between memory and the graphics card, counted in the real program under X as a
# player meets its scenes. The game runs from a folder without "vhwb.dat", so that Mesa's llvmpipe passes
# the hardware test and the game draws through Direct3D on OpenGL, and with QUENDARA_PRESENTER=opengl, so
# that the presenter draws its quad and swaps as it does on a graphics card rather than handing the frame
# to the window surface. The harness's "traffic" reads the program's own counters (platform/PixelTraffic.h)
# per present. Each scene is measured over 100 updates once it has come to rest (or, for the busy board,
# while it is busy), and its picture is taken after the measure, since a screenshot reads the frame back:
# the main menu with the new player's profile window over it and without, the board at rest, a busy board
# (a chain, a bomb, a lightning), the pause window over the board, the level's tally once its count is
# done, and the town. The pictures are left in the build's tests folder as frame_traffic_<scene>.png, and
# every scene's figures are printed.
#
# What a frame may move. The frame is 800 x 600 pixels of 4 bytes: 1,920,000 bytes.
# - No scene reads the frame back: the presenter shows it from the card, and nothing asks for it in memory.
# - At rest no texture is made again (the pictures did not change), and the whole upload of a present (the
#   render target, the textures, the blits' sources, the presenter's picture) is at most a twentieth of a
#   frame, 96,000 bytes: what changes in a scene at rest is small (a caret, a counter, a spark; the rest is
#   pictures already on the card drawn at new places), and a whole target, a window's or the backdrop's
#   picture sent again at each present (a third of a frame and more) is far above it.
# - On the busy board only the pictures that changed go up: the counters and gauges of the panels, not the
#   board's bricks, sparks and strikes, whose pictures are on the card. A present sends at most a tenth of a
#   frame, 192,000 bytes, and never the whole target.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
build=$3
shots=$3/tests
rm -f "$shots"/frame_traffic_*.png
export QUENDARA_PRESENTER=opengl

# The keypad's plus fills the level, so that its tally shows.
add_cheat_keys "$work/patch" "$build"
make_game_folder "$work/game" "$build" "$work/patch"
[ ! -e "$work/game/vhwb.dat" ] || fail "the game's folder holds vhwb.dat"
# A player past the first levels' rules, with every hint seen and the whole town built.
profile="name=Ann level=3 gold=900 food=700 supplies=500 buildings=30 hints=ffffffff,1f"

frame=$((800 * 600 * 4))
rest_upload=$((frame / 20))
busy_upload=$((frame / 10))
figures=""
failures=""

# The value of word $1 ("target", "texture" ...) in the traffic line $2.
traffic_value() {
    sed -n "s/.* $1=\([0-9]*\).*/\1/p" <<< "$2"
}

# Runs the harness's commands $2, whose last line is a traffic over the scene named $1, rest or busy ($3);
# checks the figures and takes the scene's picture. What the commands printed is left in $measured.
measure() {
    local scene=$1 kind=$3 line presents target texture blit picture readback upload
    ask "$2"
    measured=$answer
    line=$(grep '^traffic ' <<< "$answer" | tail -n 1)
    [ -n "$line" ] || fail "$scene: no traffic line: $answer"
    read -r _ presents _ <<< "$line"
    target=$(traffic_value target "$line") texture=$(traffic_value texture "$line")
    blit=$(traffic_value blit "$line") picture=$(traffic_value picture "$line")
    readback=$(traffic_value readback "$line")
    upload=$((target + texture + blit + picture))
    figures+=$(printf '%-16s %4d presents; per present: target %9d, texture %8d, blit %8d, picture %8d, read back %9d' \
        "$scene" "$presents" "$target" "$texture" "$blit" "$picture" "$readback")$'\n'
    [ "$presents" -gt 0 ] || failures+=" $scene: nothing was presented;"
    [ "$readback" = 0 ] || failures+=" $scene: $readback bytes read back a present;"
    if [ "$kind" = rest ]; then
        [ "$texture" = 0 ] || failures+=" $scene: $texture bytes of textures made again a present;"
        [ "$upload" -le "$rest_upload" ] || failures+=" $scene: $upload bytes sent up a present at rest;"
    else
        [ "$target" -lt "$frame" ] || failures+=" $scene: the whole target sent up at each present;"
        [ "$upload" -le "$busy_upload" ] || failures+=" $scene: $upload bytes sent up a present on a busy board;"
    fi
    ask "shot frame_traffic_$scene.png"
}

# The display the run draws on: the 3D display, presented by the quad.
on_the_card_path() {
    ask "report"
    grep -qxF "display 3d present opengl" <<< "$answer" || fail "$1: not the card path: $(grep '^display' <<< "$answer")"
}

rest="traffic; wait 100; traffic"

# A new player's first visit to the menu: the profile window asks for a name over it; the name given, the
# menu shows alone.
start_harness "$build" --data "$work/game" --state MenuScreen --out "$work" --effects --run "report"
on_the_card_path "the menu"
ask "wait 150; report"
grep -q '^window ' <<< "$answer" || fail "the menu did not ask for a profile: $answer"
measure menu_new_player "$rest" rest
# "type" takes the rest of its line, semicolons and all.
ask $'type ann\nkey Return; until nowindow max 300; wait 150; report'
grep -q '^window ' <<< "$answer" && fail "the profile window stayed: $answer"
measure menu "$rest" rest
quit_harness

# The board, played: a chain, the bomb armed and set off, the lightning.
start_harness "$build" --data "$work/game" --state GameScreen --out "$work" --effects --profile "$profile" \
    --run "report"
on_the_card_path "the board"
ask "wait 300; report"
board=$(grep '^row' <<< "$answer") || fail "no board: $answer"
measure board "$rest" rest
chain=$(sed 's/^row //' <<< "$board" | pick_chain)
[ -n "$chain" ] || fail "no chain on the board: $board"
# Buttons: bomb (321, 558), lightning (400, 558). Cell (x, y) has its centre at (130 + 36x, 88 + 36y).
busy="charges 0 1 1 0 0; wait 10; traffic; $(hold_chain "$chain" "wait 2"); release $(chain_end "$chain"); wait 20"
busy+="; move 321 558; click 321 558; wait 3; move 420 234; wait 3; click 420 234; wait 20"
busy+="; move 400 558; click 400 558; wait 60; report; traffic"
measure busy_board "$busy" busy
grep -q '^sounds.*SOUND_BONUS_BOMB' <<< "$measured" || fail "the bomb did not go off: $measured"
grep -q '^sounds.*SOUND_BONUS_FLUIDS' <<< "$measured" || fail "the lightning did not strike: $measured"
grep -q '^sounds.*SOUND_CHAIN_EXPLODE' <<< "$measured" || fail "the chain did not burst: $measured"
ask "wait 300; key Escape; until visible 203 max 600; wait 60; report"
grep -q '^window 203 PauseWindow' <<< "$answer" || fail "no pause window: $answer"
measure pause "$rest" rest
# The level filled, its tally counts its numbers up and comes to rest.
ask "key Escape; until nowindow max 600; wait 30; key Keypad +; until visible 205 max 3000; wait 400; report"
grep -q '^window 205 LevelCompleteWindow' <<< "$answer" || fail "no tally: $answer"
measure tally "$rest" rest
quit_harness

# The town, shown from the board by the eye.
start_harness "$build" --data "$work/game" --state GameScreen --out "$work" --effects --profile "$profile" \
    --run "report"
on_the_card_path "the town"
ask "wait 150; move 732 368; wait 2; click 732 368; until state TownScreen max 300; wait 200; report"
measure town "$rest" rest
quit_harness

printf '%s' "$figures"
[ -z "$failures" ] || fail "the 3D frames move more than they should:$failures"
