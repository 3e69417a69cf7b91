#!/usr/bin/env bash
# The program answers "--help" and "--version" on stdout with exit code 0 before any window or data
# is touched (no display here: a start of the game would fail instead), wherever they stand among the
# arguments; the help says how large the window is. An answer it cannot write is a failure. An option
# the game does not take gets a line on stderr, and the game starts all the same.
set -euo pipefail
source "$2/tests/e2e/common.bash"
program=$1
make_workspace
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# Runs the program with the arguments; sets out, err and status.
answer() {
    status=0
    timeout "$(limit 20)" "$program" "$@" > "$work/out" 2> "$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

for arguments in "--version" "set_start_level=level005 --version" "--version --help"; do
    # shellcheck disable=SC2086
    answer $arguments
    [ "$status" = 0 ] || fail "'$arguments' ended with $status: $err"
    [ "$out" = "Quendara 1.3" ] || fail "'$arguments' printed '$out'"
    [ -z "$err" ] || fail "'$arguments' wrote to stderr: $err"
done

for arguments in "--help" "-foo --help"; do
    # shellcheck disable=SC2086
    answer $arguments
    [ "$status" = 0 ] || fail "'$arguments' ended with $status: $err"
    [ -z "$err" ] || fail "'$arguments' wrote to stderr: $err"
    head -n 1 "$work/out" | grep -qx "Usage: quendara \[set_start_level=levelNNN\]" || fail "no usage line: $out"
    for option in "set_start_level=levelNNN" "--help" "--version"; do
        grep -q "^  $option  " "$work/out" || fail "'$option' not explained: $out"
    done
    # The window is not 800 x 600 on a large desktop: the help says what it is.
    words=$(tr '\n' ' ' < "$work/out")
    for said in "full screen, its 800 x 600 picture scaled over the desktop keeping its shape" \
        "a window and back" "largest whole multiple of 800 x 600 that fits in nine tenths of the desktop's work area" \
        "(2400 x 1800 on a 3840 x 2160 desktop, 800 x 600 below 1778 x 1334)" "can be resized"; do
        grep -qF "$said" <<< "$words" || fail "the help does not say \"$said\": $out"
    done
done

status=0
"$program" --version > /dev/full 2> "$work/err" || status=$?
[ "$status" = 1 ] || fail "an answer to a full disk ended with $status"
grep -qx "quendara: cannot write the answer to stdout" "$work/err" || fail "no word of the failed answer: $(cat "$work/err")"

[ ! -e "$XDG_CONFIG_HOME" ] && [ ! -e "$XDG_DATA_HOME" ] || fail "the answers made the game's folders"

# Unknown options: one line each, and the game runs (without a desktop, on SDL's dummy driver).
export SDL_VIDEODRIVER=dummy
"$program" --fullscreen set_start_level=level002 -play 2> "$work/run.log" &
pids+=($!)
started() {
    [ "$(stored_value InProgress 2> /dev/null)" = 01000000 ]
}
wait_until 120 started || fail "the game did not start: $(cat "$work/run.log")"
kill -TERM "${pids[0]}"
wait_until 120 has_ended "${pids[0]}" || fail "the game did not end"
status=0
wait "${pids[0]}" || status=$?
[ "$status" = 0 ] || fail "exit code $status"
warnings=$(grep "^quendara: " "$work/run.log")
expected='quendara: ignoring unknown option "--fullscreen" (quendara --help lists the options)
quendara: ignoring unknown option "-play" (quendara --help lists the options)'
[ "$warnings" = "$expected" ] || fail "warnings: $warnings"
