#!/usr/bin/env bash
# The game at rest against an idle SDL2 program: the processor time (every thread, user and system) the
# real program takes over 30 s in the main menu (an example player's profile, the mouse still) on a private
# X server of the given size, windowed or full screen, from 15 s after launch; then the same for
# idle_sdl_texture, which shows an unchanging 800 x 600 texture at 60 Hz.
#   [DRAW=3d|3d_quad] bench/rest_cpu.sh BUILD_FOLDER WIDTHxHEIGHT full|window [PROGRAM]
# PROGRAM is the game to measure (BUILD_FOLDER/quendara by default); the reference always comes from the
# build folder given, or from QUENDARA_IDLE_REFERENCE. The game draws in 2D (the shipped "vhwb.dat"
# refuses the X server's llvmpipe); DRAW=3d runs a copy of it from a folder without the list, 3D asked
# for, so that it draws in 3D on llvmpipe; DRAW=3d_quad presents those frames as on a graphics card, by
# the OpenGL quad rather than the window surface (QUENDARA_PRESENTER=opengl).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
size=$2
mode=$3
program=${4:-$build/quendara}
reference=${QUENDARA_IDLE_REFERENCE:-$build/bench/idle_sdl_texture}
source "$here/tests/e2e/common.bash"
make_workspace

# Clock ticks of user and system time of a process and all its threads.
ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Seconds of processor time $1 takes from second 15 to second 45 of its run.
measure() {
    local pid=$1 start
    sleep 15
    start=$(ticks "$pid")
    sleep 30
    awk -v from="$start" -v to="$(ticks "$pid")" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", (to - from) / hz }'
}

draw=${DRAW:-2d}
is3d=00000000
if [ "$draw" != 2d ]; then
    is3d=01000000
    mkdir "$work/unlisted"
    cp "$program" "$(dirname "$program")/main.pak" "$(dirname "$program")/config.xml" "$work/unlisted/"
    program=$work/unlisted/$(basename "$program")
fi
if [ "$draw" = 3d_quad ]; then
    export QUENDARA_PRESENTER=opengl
fi

run() {
    place_example_profile "$here"
    local screen_mode=00000000
    [ "$mode" = full ] && screen_mode=01000000
    printf 'TolmRegistry 1\nkey \nvalue UserProfile 4 02000000\nvalue ScreenMode 4 %s\nvalue Is3D 4 %s\nend\n' \
        "$screen_mode" "$is3d" > "$store"
    xdotool mousemove 5 5
    "$program" 2> "$work/game.log" &
    pids+=($!)
    echo "game ($draw), $size, $mode: $(measure "${pids[-1]}") s of processor time in 30 s"
    kill -TERM "${pids[-1]}"
    wait "${pids[-1]}" || true
    "$reference" 50 > "$work/reference.txt" &
    pids+=($!)
    echo "idle SDL2 texture at 60 Hz: $(measure "${pids[-1]}") s of processor time in 30 s"
    wait "${pids[-1]}" || true
    cat "$work/reference.txt"
}
with_xvfb "-screen 0 ${size}x24" run
