#!/usr/bin/env bash
# With an OpenGL driver that cannot make the window's context the game runs on the window's surface, as
# where the desktop has no OpenGL: its picture is on the screen, it ends with exit code 0 on the
# desktop's quit request, and no X11 error ends it. Indirect rendering, which Xvfb cannot give for the
# context the game asks for, answers the context with an X11 error; a driver that does not exist makes
# Mesa fall back on its software renderer.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
program=$1
make_workspace

covered() {
    [ "$(screen_pixel 1020 764)" = "0,0,0" ]
}

for setting in LIBGL_ALWAYS_INDIRECT=1 MESA_LOADER_DRIVER_OVERRIDE=quendara-none; do
    log=$work/${setting%%=*}.log
    env "$setting" "$program" 2> "$log" &
    pid=$!
    pids+=("$pid")
    wait_for_window "Quendara v.1.3" 120 > /dev/null || fail "$setting: no window: $(cat "$log")"
    # The desktop is white: its corner turns black once the game's full-screen picture covers it.
    wait_until 120 covered || fail "$setting: no picture"
    kill -TERM "$pid"
    wait_until 120 has_ended "$pid" || fail "$setting: the game did not end"
    status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "$setting: exit code $status: $(cat "$log")"
    ! grep -q "X Error" "$log" || fail "$setting: an X11 error reached Xlib's handler: $(cat "$log")"
    grep -q "^Draw Count    = [1-9]" "$log" || fail "$setting: nothing drawn: $(cat "$log")"
done
