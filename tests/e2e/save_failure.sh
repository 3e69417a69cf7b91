#!/usr/bin/env bash
# Purchases whose saves fail, as on a full disk: a folder stands where the slot file goes, which stops a
# save for root too. The game tells the player once (save_failure.png in the build's tests folder), the
# building rises all the same, a second purchase of the same run of failures is not told again, and play
# goes on to the next level.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
build=$3
shots=$3/tests

make_game_folder "$work/game" "$build"
place_example_profile "$2"
start_harness "$build" --data "$work/game" --home "$work" --state TownUpgradeScreen --out "$work" \
    --profile "gold=10000 food=10000 supplies=10000"
ask "wait 150; report"
built_before=$(field built)

rm "$profiles/slot2.profile"
mkdir "$profiles/slot2.profile"
# The buy button of the first slot; the word comes while the building rises behind it.
ask "move 56 509; wait 20; click 56 509; until visible 300 max 600; wait 60; report"
grep -q '^window 300 InformWindow ' <<< "$answer" || fail "no word of the failed save: $answer"
ask "shot save_failure.png"
ask "click 400 384; until nowindow max 600; wait 10; report"
first=$(field built)
[ "$first" != "$built_before" ] || fail "nothing was bought: $answer"

# A click on the town brings the panels back; the second slot's building is bought without a word.
ask "click 400 250; wait 200; move 190 509; wait 20; click 190 509; wait 60; report"
! grep -q '^window ' <<< "$answer" || fail "the same run of failures was told again: $answer"
[ "$(field built)" != "$first" ] || fail "the second purchase bought nothing: $answer"
grep -qF "Profile: could not save slot 2" "$work/run.log" || fail "the failed save is not logged"

ask "key Return; until state GameScreen max 600; report"
quit_harness
echo "two purchases on a slot that cannot be written: told once, both bought, the next level played"
