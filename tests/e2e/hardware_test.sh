#!/usr/bin/env bash
# The 3D hardware test of a first start on the X server's software OpenGL (Mesa's llvmpipe): with the
# shipped "vhwb.dat" beside the program the card is refused with a warning, nothing fails, and the game
# draws in 2D; from a folder without the list the same card passes, and the game draws in 3D. Either
# way the outcome is kept in the registry's "Test3D" key. The log says which display the game draws on
# and why, in one line for each display it makes: 2D for the list's line "llvmpipe", 3D for the test
# passed without a list, and, with "force3d" set in config.xml beside the list, 2D at first and then 3D
# for the setting.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace

# The text of a REG_SZ value of the "Test3D" key, or nothing.
stored_test_text() {
    local hex
    hex=$(sed -n "/^key Test3D\$/,/^key /s/^value $1 1 \([0-9a-f]*\)\$/\1/p" "$store")
    hex=${hex%00}
    printf '%b' "$(echo "$hex" | sed 's/../\\x&/g')"
}

# Starts the game from the folder on a fresh registry, waits for its test's outcome and for as many lines
# on the display in its log ($work/<folder>.log) as are given, and ends it (at once when end_by_kill is
# set). The log's lines on the display must match those patterns, in that order.
first_start() {
    local log=$work/$(basename "$1").log
    rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
    "$1/quendara" 2> "$log" &
    pids=($!)
    wait_for_window "Quendara v.1.3" > /dev/null || fail "no window: $(tail -n 20 "$log")"
    wait_until 60 grep -q '^value Warning ' "$store" 2> /dev/null || fail "no outcome stored: $(tail -n 20 "$log")"
    shift
    wait_until 60 display_lines_reach "$log" $# || fail "$# lines on the display wanted: $(tail -n 20 "$log")"
    if [ "${end_by_kill:-}" ]; then
        kill -KILL "${pids[0]}"
        wait_until 60 has_ended "${pids[0]}" || fail "the game did not end"
        wait "${pids[0]}" || true
    else
        kill -TERM "${pids[0]}"
        wait_for_exit "${pids[0]}" || fail "exit code $?: $(tail -n 20 "$log")"
    fi
    local shown=() line
    mapfile -t shown < <(grep '^Display: ' "$log")
    [ "${#shown[@]}" = $# ] || fail "$# lines on the display wanted, ${#shown[@]} in the log: $(printf '\n%s' "${shown[@]}")"
    for line in "${shown[@]}"; do
        [[ $line =~ $1 ]] || fail "the line on the display does not say what it should: $line (wanted: $1)"
        shift
    done
}

display_lines_reach() {
    [ "$(grep -c '^Display: ' "$1")" -ge "$2" ]
}

# What the lines say of the X server's software renderer, whichever way the window shows: the pictures go
# through the window's surface, where the renderer would draw them on the processor all the same.
software='(in a window|full screen), OpenGL renderer "llvmpipe[^"]*", shown through the window'"'"'s surface; because'

[ -f "$3/vhwb.dat" ] || fail "the build ships no vhwb.dat"
mkdir -p "$work/shipped" "$work/unlisted" "$work/forced"
cp "$1" "$3/main.pak" "$3/config.xml" "$3/vhwb.dat" "$work/shipped/"
cp "$1" "$3/main.pak" "$3/config.xml" "$work/unlisted/"
cp "$1" "$3/main.pak" "$3/vhwb.dat" "$work/forced/"
sed 's/name="force3d" val="false"/name="force3d" val="true"/' "$3/config.xml" > "$work/forced/config.xml"
grep -q 'name="force3d" val="true"' "$work/forced/config.xml" || fail "config.xml has no force3d to set"

refused="^Display: drawing in 2D $software vhwb\.dat, the list of renderers refused 3D, lists this one \(its line \"llvmpipe\"\)\.\$"
first_start "$work/shipped" "$refused"
warning=$(stored_test_text Warning)
case "$warning" in
    "Unsupported video card: "*) ;;
    *) fail "the shipped list did not refuse the software card: \"$warning\"" ;;
esac
[ -z "$(stored_test_text FailureReason)" ] || fail "the test failed: $(stored_test_text FailureReason)"

first_start "$work/unlisted" \
    "^Display: drawing in 3D $software the hardware test passed and there is no vhwb\.dat, the list of renderers refused 3D\.\$"
[ -z "$(stored_test_text Warning)" ] || fail "warning without the list: $(stored_test_text Warning)"
[ -z "$(stored_test_text FailureReason)" ] || fail "the test failed: $(stored_test_text FailureReason)"

# Ended at once: on its way out the game would ask whether to keep the 3D that the setting turned on.
end_by_kill=1 first_start "$work/forced" "$refused" "^Display: drawing in 3D $software force3d is set in config\.xml\.\$"
