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

# Whether any process runs the program (the box's process is a fork of the game).
program_running() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2> /dev/null)" = "$program" ] && return 0
    done
    return 1
}

expected="FATAL ERROR: Unable to open properties file $work/program/properties/trans.xml"
for signal in TERM INT; do
    "$program" 2> "$work/$signal.log" &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 200); do
        [ -n "$(error_boxes)" ] && break
        sleep 0.1
    done
    [ -n "$(error_boxes)" ] || fail "no error box: $(cat "$work/$signal.log")"
    [ "$(grep -cx "$expected" "$work/$signal.log")" = 1 ] || fail "stderr: $(cat "$work/$signal.log")"
    kill -"$signal" "$pid"
    status=0
    wait_for_exit "$pid" || status=$?
    [ "$status" = 0 ] || fail "exit code $status after SIG$signal: $(cat "$work/$signal.log")"
    [ -z "$(error_boxes)" ] || fail "the box stayed after SIG$signal"
    ! program_running || fail "a process of the game stayed after SIG$signal"
done
