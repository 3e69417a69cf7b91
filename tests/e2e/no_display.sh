#!/usr/bin/env bash
# Without a display SDL can open a window on, the game says why in one line on stderr and ends with
# exit code 1, instead of running where nobody sees it: no X display named, an X display nobody
# answers (as when the X server went away), a Wayland display that cannot be used and no X server,
# and a video driver asked for that does not exist.
set -euo pipefail
source "$2/tests/e2e/common.bash"
program=$1
make_workspace
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
# A runtime folder of our own, so that no session's Wayland display is found by chance.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No server listens here: X servers take numbers from 0 up, xvfb-run from 99 up.
unreachable=:32761

cases=(
    "no display||no display to open a window on: DISPLAY is not set"
    "X display nobody answers|DISPLAY=$unreachable|no display to open a window on: cannot connect to the X display \"$unreachable\""
    "Wayland only, unusable|WAYLAND_DISPLAY=quendara-none|no display to open a window on: DISPLAY is not set, and the Wayland display \"quendara-none\" cannot be used"
    "no such video driver|SDL_VIDEODRIVER=quendara-none|the video driver \"quendara-none\" named by SDL_VIDEODRIVER cannot start (quendara-none not available)"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name setting expected <<< "$row"
    status=0
    # shellcheck disable=SC2086
    timeout "$(limit 60)" env $setting "$program" > "$work/out" 2> "$work/err" || status=$?
    [ "$status" = 1 ] || fail "$name: exit code $status: $(cat "$work/err")"
    [ "$(cat "$work/err")" = "quendara: $expected" ] || fail "$name: stderr is '$(cat "$work/err")'"
    [ ! -s "$work/out" ] || fail "$name: stdout is '$(cat "$work/out")'"
done
