#!/usr/bin/env bash
# The crash windows of the real game, crashed on purpose by the harness: on its main thread, on
# another thread while the main loop is held busy, and on the main thread inside the heap and inside
# Xlib with their locks held; and the game itself sent SIGABRT and SIGFPE while it runs, which its report
# says came from another process. As players have it (no report server named) the
# "Fatal Error!" window offers "Close Now" alone, which ends the game by its signal with "crash.txt"
# written. With a report server on the loopback the window also offers "Send Report": the details
# window takes "hello", "Continue" sends the report, and the server receives it as the user's text. The
# windows are saved beside the tests ("crash_window_players.png", "crash_window.png",
# "crash_details.png") to be looked at.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
harness=$3/tests/quendara_harness
built_with_sanitizer "$harness" && exit 77
# The game's data and the harness's map in a folder of the test's own; "crash.txt" goes to the reports'
# folder.
mkdir "$work/game"
for file in "$3/main.pak" "$3/config.xml" "$harness.map"; do
    ln -s "$file" "$work/game/"
done

# The id of the crash window, waiting up to 120 seconds for it: it comes from the program started anew,
# which on a busy machine takes longer than a window of a running game.
wait_for_crash_window() {
    wait_for_window "Fatal Error!" 120
}

# Clicks a point of a window's client area.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Starts the game and crashes it, with the rest of the environment as given.
crash_game() {
    "$harness" --data "$work/game" --run "crash" 2> "$work/run.log" &
    pids+=($!)
}

# Players: the crash window alone, closed with its one button.
crash_game
window=$(wait_for_crash_window) || fail "no crash window: $(tail -n 20 "$work/run.log")"
eval "$(x_query xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 400 ] && [ "$HEIGHT" = 300 ] || fail "crash window is ${WIDTH}x${HEIGHT}"
wait_for_still_picture "$window" || fail "the crash window shows no picture"
x_query import -window "$window" "$3/tests/crash_window_players.png"
# The report is on the clipboard, as the game had it before the map named it, served while the window
# is up although the game itself is stopped in its crash.
clipboard=$(timeout "$(limit 30)" xclip -o -selection clipboard) || fail "nobody serves the clipboard"
[[ $clipboard == "Exception: Access Violation (code 0xc0000005) at address "* ]] ||
    fail "clipboard: $(head -c 300 <<< "$clipboard")"
grep -Eq $'^Logical Address: [0-9A-F]{4}:[0-9A-F]{8}\r$' <<< "$clipboard" || fail "the clipboard's report was named"
grep -q $'^Product: ' <<< "$clipboard" || fail "the clipboard's report has no program information"
# The one button spans the window: a click near its right end presses it.
click "$window" 390 280
status=0
wait_for_exit "${pids[0]}" || status=$?
[ "$status" = $((128 + 11)) ] || fail "exit code $status, not the access violation's signal"
head -n 1 "$reports/crash.txt" | grep -q "^Exception: Access Violation (code 0xc0000005) at address " ||
    fail "crash.txt: $(head -n 3 "$reports/crash.txt")"

# A crash on another thread while the main loop is held busy for good: after two seconds the crash
# gives up waiting for the loop and takes the game's window off the screen itself; the report has the
# program information, and the clipboard has the report, though the main thread never stopped.
"$harness" --data "$work/game" --run "wait 100; crash-beside-busy-loop" 2> "$work/run.log" &
pids+=($!)
game=${pids[-1]}
wait_for_window "Quendara v.1.3" > /dev/null || fail "no game window: $(tail -n 20 "$work/run.log")"
window=$(wait_for_crash_window) || fail "no crash window: $(tail -n 20 "$work/run.log")"
[ -z "$(x_query xdotool search --onlyvisible --name '^Quendara v.1.3$')" ] || fail "the game's window is still on the screen"
grep -q $'^Product: ' "$reports/crash.txt" || fail "crash.txt has no program information"
clipboard=$(timeout "$(limit 30)" xclip -o -selection clipboard) || fail "nobody serves the clipboard"
[[ $clipboard == "Exception: Access Violation (code 0xc0000005) at address "* ]] ||
    fail "clipboard: $(head -c 300 <<< "$clipboard")"
click "$window" 390 280
status=0
wait_for_exit "$game" || status=$?
[ "$status" = $((128 + 11)) ] || fail "exit code $status after a crash beside the main loop"

# The crash as a player sees it once the game is crashing: the crash window comes up over nothing of
# the game's, "crash.txt" has the program information, and "Close Now" ends the game by the signal.
# $1 what crashed (for the messages), $2 the game's process, $3 the signal's number.
expect_crash_window_alone() {
    local window status=0
    window=$(wait_for_crash_window) || fail "$1: no crash window: $(tail -n 20 "$work/run.log")"
    [ -z "$(xdotool search --onlyvisible --name '^Quendara v.1.3$')" ] || fail "$1: the game's window is still on the screen"
    grep -q $'^Product: Quendara\r$' "$reports/crash.txt" || fail "$1: crash.txt has no program information"
    click "$window" 390 280
    wait_for_exit "$2" || status=$?
    [ "$status" = $((128 + $3)) ] || fail "$1: exit code $status"
}

# Crashes on the main thread with a lock held that the crash path must not wait for: the heap's, and the
# display connection's that SDL draws through.
for way in crash-heap-locked crash-display-locked; do
    rm -f "$reports/crash.txt"
    "$harness" --data "$work/game" --run "wait 100; $way" 2> "$work/run.log" &
    pids+=($!)
    expect_crash_window_alone "$way" "${pids[-1]}" 11
done

# The game itself, in a window, sent a fault's signal while its main loop runs (mostly asleep between
# frames, or waiting for the X server). The program is copied beside its data, where the game writes
# its report.
cp "$1" "$work/game/quendara"
mkdir -p "$(dirname "$store")"
for signal in ABRT FPE; do
    rm -f "$reports/crash.txt"
    printf 'TolmRegistry 1\nkey \nvalue ScreenMode 4 00000000\nend\n' > "$store"
    "$work/game/quendara" 2> "$work/run.log" &
    pids+=($!)
    window=$(wait_for_window "Quendara v.1.3") || fail "SIG$signal: no game window: $(tail -n 20 "$work/run.log")"
    # The main loop runs once it has drawn the first splash.
    wait_until 60 window_drawn "$window" || fail "SIG$signal: the game drew nothing"
    kill -s "$signal" "${pids[-1]}"
    expect_crash_window_alone "SIG$signal" "${pids[-1]}" "$(kill -l "$signal")"
    # Sent, not raised by a fault: the report names the sender, this shell ($$ names it in the pipeline too).
    head -n 1 "$reports/crash.txt" |
        grep -q "^Signal SIG$signal sent by another process (process id $$) at address " ||
        fail "SIG$signal: crash.txt: $(head -n 1 "$reports/crash.txt")"
done

# A deployment with a report server: the report is sent with the user's words.
python3 - "$work" <<'EOF' &
import os, re, socket, sys
# Each file is written whole under another name, then named: the test reads it once it is there.
def publish(name, data):
    with open(sys.argv[1] + "/" + name + ".part", "wb") as out:
        out.write(data)
    os.rename(sys.argv[1] + "/" + name + ".part", sys.argv[1] + "/" + name)
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
publish("port", str(server.getsockname()[1]).encode())
connection, _ = server.accept()
data = b""
while True:
    chunk = connection.recv(65536)
    if not chunk:
        break
    data += chunk
    head, blank, body = data.partition(b"\r\n\r\n")
    length = re.search(rb"Content-Length: (\d+)", head)
    if blank and length and len(body) >= int(length.group(1)):
        break
publish("request.txt", data)
connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
connection.close()
EOF
pids+=($!)
wait_until 60 test -s "$work/port" || fail "the report server did not start"
export QUENDARA_CRASH_REPORT_HOST="127.0.0.1:$(cat "$work/port")"
crash_game
game=${pids[-1]}
window=$(wait_for_crash_window) || fail "no crash window: $(tail -n 20 "$work/run.log")"
wait_for_still_picture "$window" || fail "the crash window shows no picture"
x_query import -window "$window" "$3/tests/crash_window.png"
click "$window" 100 280
details=$(wait_for_window "Error Details") || fail "Send Report did not lead to the details window"
timeout "$(limit 30)" xdotool windowfocus --sync "$details"
wait_for_still_picture "$details" || fail "the details window shows no picture"
x_query import -window "$details" "$work/untyped.png"
xdotool type --delay 50 hello
# The words show in the picture.
typed() {
    picture_holds_still "$details" &&
        [ "$(pictures_differ_by "$work/untyped.png" "$work/drawn.png")" -gt 0 ]
}
wait_until 30 typed || fail "the typed words did not show in the details window: $(tail -n 20 "$work/run.log")"
x_query import -window "$details" "$3/tests/crash_details.png"
click "$details" 100 280
wait_until 60 test -s "$work/request.txt" || fail "the server received nothing"
grep -q $'name="usertext"\r\n\r\nhello\r\n' "$work/request.txt" || fail "no usertext hello: $(head -c 2000 "$work/request.txt")"
grep -q $'name="errortext"\r\n\r\nException: Access Violation' "$work/request.txt" || fail "the report was not sent"
status=0
wait_for_exit "$game" || status=$?
[ "$status" = $((128 + 11)) ] || fail "exit code $status after the report was sent"
