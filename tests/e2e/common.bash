# Shared by the whole-program tests: a private X server, private settings and data folders, and
# helpers to wait for the game's window, look at the screen and read the settings store.

# Runs a program inside an X server of its own: $1 the server's arguments, then the program's command
# line. The server takes the first display number whose sockets are all free (-displayfd). xvfb-run -a
# guesses a number from the lock files instead, and beside other runs starting and ending servers it now
# and then hands over a number whose sockets went with a server that was ending: nothing answers there.
# A server that resets when its last client leaves turns away a client that connects at that moment: a
# game opening its second connection as the first closes was told "cannot connect", so it never resets.
# The command is a program, not one of the script's functions: a failed check in a function would end
# the script here and leave the server running.
with_xvfb() {
    local server_args=$1 folder server number="" status=0
    shift
    folder=$(mktemp -d)
    mkfifo "$folder/display"
    # The server's output goes to its log, never to the test's: what reads the test's output waits for it.
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 -nolisten tcp -noreset $server_args 3> "$folder/display" > "$folder/server.log" 2>&1 &
    server=$!
    read -r -t "$(limit 60)" number < "$folder/display" || true
    if [ -z "$number" ]; then
        kill "$server" 2> /dev/null
        cat "$folder/server.log" >&2
        rm -rf "$folder"
        fail "no X server"
    fi
    # The number comes as the server sets up; its first client may still be turned away for a moment.
    if ! wait_until 60 x_server_answers ":$number"; then
        kill "$server" 2> /dev/null
        rm -rf "$folder"
        fail "the X server :$number never answered"
    fi
    DISPLAY=:$number "$@" || status=$?
    kill "$server" 2> /dev/null || true
    wait "$server" 2> /dev/null || true
    rm -rf "$folder"
    return "$status"
}

# Whether the X server on display $1 takes a client.
x_server_answers() {
    DISPLAY=$1 xdpyinfo > /dev/null 2>&1
}

# Runs the calling script again inside its own X server (1024 x 768, white root window) unless it
# already is inside one.
run_under_xvfb() {
    if [ -z "${QUENDARA_E2E_XVFB:-}" ]; then
        local status=0
        QUENDARA_E2E_XVFB=1 with_xvfb "-screen 0 1024x768x24 -wr" "$0" "$@" || status=$?
        exit "$status"
    fi
    unset SDL_VIDEODRIVER
}

# A fresh folder for everything the game writes; removed at exit, with any game still running.
make_workspace() {
    work=$(mktemp -d)
    pids=()
    trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data SDL_AUDIODRIVER=dummy
    # Mesa keeps its compiled shaders in the cache folder, and a program that crashes leaves what it had
    # in the temporary folder: the test's own, never the user's.
    export XDG_CACHE_HOME=$work/cache TMPDIR=$work/tmp
    mkdir "$TMPDIR"
    # For sanitizer builds: what the desktop's own libraries keep until the process ends is not ours. The
    # rules come after the options the run was given (a log_path to keep the reports, say).
    local rules
    rules=$(dirname "${BASH_SOURCE[0]}")/../sanitizers
    # The count of what the rules let pass would end up in stderr that tests compare.
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$rules/lsan.supp:print_suppressions=0"
    export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$rules/tsan.supp"
    store="$XDG_CONFIG_HOME/Tarvel Studio/Quendara.registry"
    # The game's reports: the error log and "crash.txt".
    export XDG_STATE_HOME=$work/state
    reports="$XDG_STATE_HOME/Tarvel Studio/Quendara"
}

# A folder $1 of the game's data: the build's ($2) main.pak and config.xml, and the patch folder $3, when
# given, packed into other.pak, which the game reads over main.pak.
make_game_folder() {
    mkdir -p "$1"
    [ -z "${3:-}" ] || "$2/tools/pak" create "$1/other.pak" "$3" > /dev/null
    ln -s "$2/main.pak" "$1/main.pak"
    cp "$2/config.xml" "$1/config.xml"
}

# Runs the harness of build $1 with the rest as its arguments to the end of its script: what it prints
# goes to out.txt, what it says on stderr to run.log.
run_harness() {
    local build=$1
    shift
    "$build/tests/quendara_harness" "$@" > "$work/out.txt" 2> "$work/run.log" ||
        fail "the harness failed: $(cat "$work/out.txt") $(tail -n 20 "$work/run.log")"
}

# Report $1 of the harness's output, counted from 1: its lines up to the next.
report() {
    sed -n "/^report/,\$p" "$work/out.txt" | awk -v n="$1" '/^report/ { count++ } count == n'
}

# Fails unless report $1 has the line $2.
expect() {
    report "$1" | grep -qxF "$2" || fail "report $1 lacks \"$2\": $(report "$1")"
}

# Starts the harness of build $1 with the rest as its arguments, following the commands `ask` gives it;
# what it says on stderr goes to run.log. Sets GAME_PID.
start_harness() {
    local build=$1
    shift
    # exec: the coproc's process is the harness itself, so that a signal reaches it.
    coproc GAME { exec "$build/tests/quendara_harness" "$@" --follow 2>> "$work/run.log"; }
    pids+=("$GAME_PID")
    game_in=${GAME[1]}
    game_out=${GAME[0]}
}

# Gives the harness the commands $1 and reads what they print into $answer; every line also goes to
# out.txt. The pictures it saved in the workspace go to the folder $shots, when the test keeps them there,
# as they are taken, so that a failed run leaves its own.
ask() {
    printf '%s\necho end-of-answer\n' "$1" >&"$game_in"
    answer=""
    local line
    while IFS= read -r -t "$(limit 600)" line <&"$game_out"; do
        echo "$line" >> "$work/out.txt"
        if [ "$line" = end-of-answer ]; then
            [ -z "${shots:-}" ] || find "$work" -maxdepth 1 -name '*.png' -exec mv -t "$shots" {} +
            return 0
        fi
        case $line in FAIL*) fail "the harness: $line" ;; esac
        answer+="$line"$'\n'
    done
    fail "the harness stopped: $(tail -n 20 "$work/run.log")"
}

# The value of the field named $1 in the last answer.
field() {
    sed -n "s/^$1 //p" <<< "$answer"
}

# Tells the harness to quit; it must end with exit code 0.
quit_harness() {
    local status=0
    printf 'quit\n' >&"$game_in"
    wait "$GAME_PID" || status=$?
    [ "$status" = 0 ] || fail "the harness ended with $status: $(tail -n 20 "$work/run.log")"
}

# The example player in slot 2 and the setting "UserProfile" at 2, so that the game opens that slot at
# start: $1 the source folder. Sets profiles (the folder) and fixture (the slot's bytes).
place_example_profile() {
    profiles="$XDG_DATA_HOME/Tarvel Studio/Quendara/profiles"
    fixture="$1/tests/quendara/profile/fixtures/anna.profile"
    mkdir -p "$profiles" "$(dirname "$store")"
    cp "$fixture" "$profiles/slot2.profile"
    printf 'TolmRegistry 1\nkey \nvalue UserProfile 4 02000000\nend\n' > "$store"
}

# A new player's first visit to the main menu asks for a profile: types a name and Enter, to the window
# under the mouse, until the profile is saved, for up to 60 seconds.
make_first_profile() {
    wait_until 60 name_first_profile
}
name_first_profile() {
    xdotool type ann
    xdotool key Return
    [ -n "$(find "$XDG_DATA_HOME" -name slot0.profile 2> /dev/null)" ]
}

# The game's settings with "cheat_keys" set, into the patch folder's properties, for a patch archive
# (other.pak) read over main.pak: $1 the patch folder, $2 the build folder.
add_cheat_keys() {
    mkdir -p "$1/properties"
    local key='    <Boolean id="cheat_keys">true</Boolean>'
    sed "s#</Properties>#$key\n</Properties>#" "$2/data/properties/game_sets.xml" > "$1/properties/game_sets.xml"
    grep -q cheat_keys "$1/properties/game_sets.xml" || fail "the settings have no end tag to add the key before"
}

# Whether the program $1 was built with AddressSanitizer or ThreadSanitizer (or with the one $2 names, a
# or t), whose runtime takes fatal signals over: the crash catcher stands aside for them.
built_with_sanitizer() {
    local symbols
    symbols=$(nm -D "$1" 2> /dev/null) || return 1
    grep -Eq " __(${2:-a|t})san_init\$" <<< "$symbols"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Asks the X server ($@: xwininfo, xdotool search, import...) and prints the answer. A query that walks
# the window tree fails with an X error when a window goes away while it reads it (a box answered, a
# splash giving way), which says nothing about what the test asks: it is asked again, for up to 30
# seconds. A failure without a word on stderr (xdotool finding no window) is the answer itself. No single
# try waits longer than that either.
x_query() {
    local output errors status deadline=$((SECONDS + $(limit 30)))
    errors=$(mktemp "$work/x_query.XXXXXX")
    while :; do
        status=0
        output=$(timeout "$(limit 30)" "$@" 2> "$errors") || status=$?
        if [ "$status" = 0 ] || [ ! -s "$errors" ] || [ "$SECONDS" -ge "$deadline" ]; then
            break
        fi
        sleep 0.1
    done
    [ -z "$output" ] || printf '%s\n' "$output"
    [ "$status" = 0 ] || cat "$errors" >&2
    rm -f "$errors"
    return "$status"
}

# $1 seconds, as long as the program under test needs for what the release build does in that time on a
# machine with a core to spare: ten times that for a sanitized build, and as many times again as the
# machine's load, when the wait begins, is its cores over (at fourteen times the cores the game took more
# than a minute to open its window).
limit() {
    local load cores crowding
    read -r load _ < /proc/loadavg
    cores=$(nproc)
    crowding=$(((${load%.*} + cores - 1) / cores))
    echo $(($1 * time_scale * (crowding > 1 ? crowding : 1)))
}

# Runs the command until it succeeds, for up to $1 seconds (of the release build: see limit) by the
# clock rather than a count of tries, which a loaded machine stretches. False when it never did.
wait_until() {
    local deadline=$((SECONDS + $(limit "$1")))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# Prints the id of the visible window with that exact title, if there is one.
visible_window() {
    local id
    id=$(x_query xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n 1) || true
    [ -n "$id" ] && echo "$id"
}

# The id of the visible window with that exact title, waiting up to $2 seconds (60 if not given) for it.
wait_for_window() {
    wait_until "${2:-60}" visible_window "$1"
}

# Starts the command in the background in a session of its own and adds it to pids, for a test that stops
# it: a stopped process in the test's own process group gets SIGHUP from the kernel, and ends, when that
# group loses its last parent in another group (the shell that started the tests ending while they run).
start_apart() {
    setsid "$@" &
    pids+=($!)
}

# Whether the process has ended.
has_ended() {
    ! kill -0 "$1" 2> /dev/null
}

# Waits up to 30 seconds for the pixel at ($1, $2) of the whole screen to show "r,g,b" $3.
wait_for_pixel() {
    wait_until 30 screen_pixel_is "$@"
}
screen_pixel_is() {
    [ "$(screen_pixel "$1" "$2")" = "$3" ]
}

# "r,g,b" of the game's pixel ($2, $3), read from its window $1, full screen or not: the window holds the
# game's 800 x 600 picture scaled to its size.
game_pixel_of() {
    x_query import -window "$1" "$work/window.png"
    convert "$work/window.png" -scale '800x600!' -crop "1x1+$2+$3" \
        -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# Waits up to 60 seconds for the splashes of the game in window $1 to give way to the picture behind the
# main menu: its sky at the top.
wait_for_menu() {
    wait_until 60 menu_sky_shows "$1"
}
menu_sky_shows() {
    [ "$(game_pixel_of "$1" 400 4)" != "0,0,0" ]
}

# Whether window $1 shows a picture: anything but black.
window_drawn() {
    x_query import -window "$1" "$work/drawn.png" &&
        [ "$(convert "$work/drawn.png" -format '%[max]' info:)" != 0 ]
}

# Waits up to 30 seconds (or $2) for window $1 to show a picture that holds still: not only black, and
# two looks a moment apart that differ in no more than one pixel in 200 (a pointer, a spark, a walker
# in the town), so that whatever was coming in, counting or falling has come to rest. The last look is
# left in drawn.png.
wait_for_still_picture() {
    wait_until "${2:-30}" picture_holds_still "$1"
}
picture_holds_still() {
    window_drawn "$1" || return 1
    mv "$work/drawn.png" "$work/still.png"
    sleep 0.3
    x_query import -window "$1" "$work/drawn.png" || return 1
    [ "$(pictures_differ_by "$work/still.png" "$work/drawn.png")" -le "$(($(pixel_count "$work/drawn.png") / 200))" ]
}

# How many pixels of two pictures of one size differ by more than a shade.
pictures_differ_by() {
    compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 | awk '{ printf "%d", $1 }'
}

pixel_count() {
    identify -format '%[fx:w*h]' "$1"
}

# "r,g,b" of one pixel of the whole screen.
screen_pixel() {
    x_query import -window root "$work/screen.png"
    last_screen_pixel "$1" "$2"
}

# "r,g,b" of the screen's pixel ($1, $2) in the last look screen_pixel took.
last_screen_pixel() {
    convert "$work/screen.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# A REG_DWORD of the application key, as hex bytes ("00000000"), or nothing.
stored_value() {
    sed -n "s/^value $1 4 \([0-9a-f]*\)\$/\1/p" "$store"
}

# Waits up to 60 seconds (or $2) for the process to end and gives its exit code.
wait_for_exit() {
    wait_until "${2:-60}" has_ended "$1" || fail "process $1 did not end"
    wait "$1"
}

# Waits up to 60 seconds for a line of file $1 to match: the rest are grep's pattern and options.
wait_for_line() {
    local file=$1
    shift
    wait_until 60 grep -q "$@" "$file" 2> /dev/null || fail "no line matching '${*: -1}' in $file: $(tail -n 40 "$file")"
}

# The chain to play on a board given as rows of two characters a slot (a brick's letter, then ' ' or a
# lock's layers '1' or '2'; the harness's board report), as "x y" cells a line, or nothing: the longest
# run of one brick, cell to side-neighbour cell, through the most locks, up to $1 bricks long (8 if not
# given).
pick_chain() {
    python3 -c '
import sys
longest = int(sys.argv[1])
cells = {}
for y, row in enumerate(sys.stdin.read().split("\n")):
    for x in range(0, len(row), 2):
        brick, lock = row[x], row[x + 1:x + 2]
        if brick.isalpha():
            cells[(x // 2, y)] = (brick, lock in ("1", "2"))
best = (0, 0, [])
def grow(path, locks):
    global best
    if len(path) >= 3 and (locks, len(path)) > best[:2]:
        best = (locks, len(path), list(path))
    if len(path) == longest:
        return
    x, y = path[-1]
    for step in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
        if step not in path and cells.get(step, ("", 0))[0] == cells[path[0]][0]:
            path.append(step)
            grow(path, locks + cells[step][1])
            path.pop()
for cell in cells:
    grow([cell], cells[cell][1])
for x, y in best[2]:
    print(x, y)
' "${1:-8}"
}

# The harness's point of cell (x, y) of the board: its centre.
cell_point() {
    echo "$((130 + 36 * $1)) $((88 + 36 * $2))"
}

# Harness commands that take hold of the chain $1 ("x y" cells a line, as pick_chain gives them): pressed
# on its first brick, which joins at a move over it, then moved through the others, each move followed by
# the commands $2 when given. The chain stays held: "release $(chain_end CHAIN)" lets go of it.
hold_chain() {
    local commands="" x y
    while read -r x y; do
        if [ -z "$commands" ]; then
            commands="press $(cell_point "$x" "$y"); move $((132 + 36 * x)) $((88 + 36 * y))"
        else
            commands+="; move $(cell_point "$x" "$y")"
        fi
        [ -z "${2:-}" ] || commands+="; $2"
    done <<< "$1"
    echo "$commands"
}

# The harness's point of the chain's last cell.
chain_end() {
    # shellcheck disable=SC2046
    cell_point $(tail -n 1 <<< "$1")
}

# A program built with a sanitizer runs up to ten times slower than the release build, a loaded machine
# aside: every time limit is that much longer for it. The game's program is the first argument of every
# whole-program test.
time_scale=1
if [ -f "${1:-}" ] && built_with_sanitizer "$1"; then
    time_scale=10
fi
