#!/usr/bin/env bash
# A fatal error box also puts its text on stderr, with the file it names as the path the game tried;
# SIGTERM and SIGINT end the game while the box is up, the box with it. The program here stands in a
# folder without its data, so the first properties file it needs is missing.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
mkdir "$work/program"
cp "$1" "$work/program/"
program=$work/program/quendara

# The ids of the visible top-level windows titled "FATAL ERROR"; windows that come and go while the
# tree is read are no failure.
error_boxes() {
    { xwininfo -root -tree 2> /dev/null || true; } | sed -n 's/^ *\(0x[0-9a-f]*\) "FATAL ERROR".*/\1/p'
}

box_shown() {
    [ -n "$(error_boxes)" ]
}

no_box() {
    [ -z "$(error_boxes)" ]
}

expected="FATAL ERROR: Unable to open properties file $work/program/properties/trans.xml"
for signal in TERM INT; do
    "$program" 2> "$work/$signal.log" &
    pid=$!
    pids+=("$pid")
    wait_until 120 box_shown || fail "no error box: $(cat "$work/$signal.log")"
    [ "$(grep -cx "$expected" "$work/$signal.log")" = 1 ] || fail "stderr: $(cat "$work/$signal.log")"
    # The box's process, where the box has one of its own: it must go with the game.
    children=$(cat /proc/"$pid"/task/*/children 2> /dev/null || true)
    kill -"$signal" "$pid"
    wait_until 120 has_ended "$pid" || fail "the game did not end on SIG$signal"
    status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "exit code $status after SIG$signal: $(cat "$work/$signal.log")"
    for child in $children; do
        wait_until 20 has_ended "$child" || fail "the box's process $child stayed after SIG$signal"
    done
    # The X server takes a window down once it sees its connection closed.
    wait_until 20 no_box || fail "the box stayed after SIG$signal"
done
