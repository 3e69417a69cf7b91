#!/usr/bin/env bash
# An event sent to a window that has gone reaches nobody, and the X server's error for it says nothing of
# the game: SDL wakes its wait for events that way, and the crash windows' process ended when the error
# for a window it had just closed came back. The game on its menu is sent such an error and plays on, with
# no word of it on stderr.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
build=$3
make_game_folder "$work/game" "$build"

run_harness "$build" --state MenuScreen --data "$work/game" --run "wait 5; send-to-gone-window; wait 5; echo played on"
grep -qx "played on" "$work/out.txt" || fail "the game did not play on: $(cat "$work/out.txt")"
! grep -q "X Error" "$work/run.log" || fail "the error was reported: $(grep -A 4 "X Error" "$work/run.log")"
