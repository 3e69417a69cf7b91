#!/usr/bin/env bash
# Progress a kill cannot take: the game, driven by the harness on folders that outlive it (the example
# player in slot 2, the debug keys switched on in a patch archive), is ended with SIGKILL, as a logout,
# the out-of-memory killer or a power cut ends it, right after a level ends and right after a purchase;
# each next start finds the level's pay and the next level, then the building and its price, in the slot.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
build=$3

mkdir -p "$work/patch"
add_cheat_keys "$work/patch" "$build"
make_game_folder "$work/game" "$build" "$work/patch"
place_example_profile "$2"

# Starts the game in a state on the workspace's folders.
start_game() {
    start_harness "$build" --data "$work/game" --home "$work" --state "$1" --out "$work"
}

kill_game() {
    kill -KILL "$GAME_PID"
    wait "$GAME_PID" 2> /dev/null || true
    # Nothing the game writes is left half-way: only slot files, and temporary files of the dead writer at most.
    [ -s "$profiles/slot2.profile" ] || fail "slot 2 is gone after the kill"
}

# A window that opens on its own (the rules, a one-time hint) is closed, so that keys reach the board.
close_windows() {
    for _ in $(seq 10); do
        ask "report"
        grep -q '^window ' <<< "$answer" || return 0
        ask "key Escape; until nowindow max 300; wait 10"
    done
    fail "windows keep opening: $answer"
}

# A level ends: filled by the debug key, its tally passed, the town upgrade screen reached.
start_game GameScreen
ask "wait 200"
close_windows
level=$(field level)
read -r gold food supplies score <<< "$(field totals)"
# The debug keys: 0 adds 50 of each to the level's counters, which its end pays, and + fills the level.
ask "key 0; wait 5; key Keypad +; wait 10; report"
if grep -q '^window ' <<< "$answer"; then
    close_windows
    ask "key Keypad +; wait 10"
fi
ask "until visible 205 max 1500; key Return; wait 60; key Return; until state TownUpgradeScreen max 600; report"
[ "$(field level)" = $((level + 1)) ] || fail "the level did not move on: $answer"
after_level=$(field totals)
[ "$after_level" = "$((gold + 50)) $((food + 50)) $((supplies + 50)) $((score + 50))" ] ||
    fail "the level paid $after_level after $gold $food $supplies $score"
kill_game

# The next start has the level and its pay; a building is bought and the game killed again.
start_game TownUpgradeScreen
ask "wait 150; report"
[ "$(field level)" = $((level + 1)) ] || fail "after the kill the level is $(field level), not $((level + 1))"
[ "$(field totals)" = "$after_level" ] || fail "after the kill the totals are $(field totals), not $after_level"
built_before=$(field built)
ask $'type qwe\nwait 30; move 56 509; wait 20; click 56 509; wait 40; report'
after_purchase=$(field totals)
bought=$(field built)
[ "$bought" != "$built_before" ] || fail "nothing was bought: $answer"
kill_game

start_game TownUpgradeScreen
ask "wait 50; report"
[ "$(field built)" = "$bought" ] || fail "after the kill the buildings are $(field built), not $bought"
[ "$(field totals)" = "$after_purchase" ] || fail "after the kill the totals are $(field totals), not $after_purchase"
quit_harness
echo "level $level to $((level + 1)), then buildings $built_before to $bought, each kept across a SIGKILL"
