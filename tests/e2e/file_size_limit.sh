#!/usr/bin/env bash
# Under a file-size limit of 0 (ulimit -f 0) every write of the game fails as on a full disk: the game
# starts, and the quit request (SIGTERM) ends it with exit code 0; the settings store and the profile
# keep what they held, and the failed writes are logged.
set -euo pipefail
source "$2/tests/e2e/common.bash"
# ThreadSanitizer's runtime writes a file of its own before the program starts (half a megabyte in the
# temporary folder, for its read-only data), which the limit turns into SIGXFSZ: nothing of the game runs.
built_with_sanitizer "$1" t && exit 77
run_under_xvfb "$@"
program=$1
make_workspace

place_example_profile "$2"
cp "$store" "$work/store.before"

# The log goes through a pipe, which the limit does not cover.
mkfifo "$work/log.pipe"
cat "$work/log.pipe" > "$work/game.log" &
reader=$!
(
    ulimit -f 0
    exec "$program"
) 2> "$work/log.pipe" &
pid=$!
pids+=("$pid")
wait_for_window "Quendara v.1.3" > /dev/null || fail "no window"
# The profile opens once the loading is done; then its save at exit is one more write that fails.
wait_for_line "$work/game.log" -F "Profile: slot 2 open at start"
kill -TERM "$pid"
status=0
wait_for_exit "$pid" || status=$?
wait "$reader"
[ "$status" = 0 ] || fail "exit code $status after the quit request"
cmp -s "$store" "$work/store.before" || fail "the settings store changed: $(cat "$store")"
cmp -s "$fixture" "$profiles/slot2.profile" || fail "slot 2 changed"
[ "$(ls "$profiles")" = slot2.profile ] || fail "the profiles folder holds $(ls "$profiles")"
grep -qF "Quendara.registry' cannot be written (File too large)" "$work/game.log" ||
    fail "the failed settings write is not logged: $(cat "$work/game.log")"
grep -qF "Profile: could not save slot 2" "$work/game.log" || fail "the failed profile save is not logged"
