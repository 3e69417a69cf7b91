#!/usr/bin/env bash
# Profiles the game on a busy board with perf: the real program (the whole-program tests' harness, which
# is GameApp driven by a script, its clock moving 10 ms per frame so that it draws flat out) on a private
# X server of the given size, full screen or in a window, drawing in 2D (DRAW=3d: in 3D on the X server's
# llvmpipe; DRAW=3d_quad: and presenting by the OpenGL quad, as on a graphics card), while the bonus tools
# and chains keep the board exploding. Prints perf's top entries by their own share and with their
# callees, and the present's share of the game's processor time while it played (bench/present_share.py).
#   [UNWIND=dwarf] [DRAW=3d|3d_quad] bench/profile_game.sh BUILD_FOLDER WIDTHxHEIGHT full|window [FRAMES] [OUT_FOLDER]
# perf samples by the clock (cpu-clock): this machine's processor counters may be missing. Stacks are
# followed by frame pointers, which stop at libraries built without them (libc's system calls, Xlib's), so
# the present's round trip to the X server goes uncounted; UNWIND=dwarf follows those calls too, with
# fewer samples, as each carries a copy of the stack.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
size=$2
mode=$3
frames=${4:-6000}
out=${5:-$(mktemp -d)}
mkdir -p "$out"
source "$here/tests/e2e/common.bash"
make_workspace

mkdir -p "$work/game" "$work/patch" "$work/home/config/Tarvel Studio"
cp -r "$here/tests/e2e/bonus_levels/levels" "$work/patch/"
"$build/tools/pak" create "$work/game/other.pak" "$work/patch" > /dev/null
ln -s "$build/main.pak" "$work/game/main.pak"
cp "$build/config.xml" "$work/game/config.xml"
screen_mode=00000000
[ "$mode" = full ] && screen_mode=01000000
# The folder has no "vhwb.dat": asked for, 3D passes on llvmpipe.
is3d=00000000
[ "${DRAW:-2d}" != 2d ] && is3d=01000000
if [ "${DRAW:-}" = 3d_quad ]; then
    export QUENDARA_PRESENTER=opengl
fi
printf "TolmRegistry 1\nkey \nvalue ScreenMode 4 %s\nvalue Is3D 4 %s\nend\n" "$screen_mode" "$is3d" \
    > "$work/home/config/Tarvel Studio/Quendara.registry"

# Buttons: bomb (321, 558), lightning (400, 558); cell (x, y) has its centre at (130 + 36x, 88 + 36y).
{
    echo "wait 100"
    for _ in $(seq $((frames / 400))); do
        echo "charges 3 3 3 3 3"
        echo "move 321 558; click 321 558; wait 2; click 418 232; wait 80"
        echo "move 400 558; click 400 558; wait 160"
        echo "drag 130 160 490 160 10; wait 40"
        echo "drag 166 304 526 304 10; wait 40"
        echo "move 400 300; wait 68"
    done
} > "$work/script.txt"

stacks=(-g)
[ "${UNWIND:-}" = dwarf ] && stacks=(--call-graph dwarf,16384 -F 1000)
run() {
    perf record -e cpu-clock "${stacks[@]}" -o "$out/perf.data" -- "$build/tests/quendara_harness" --data "$work/game" \
        --home "$work/home" --state GameScreen --profile "buildings=30 hints=ffffffff,1f" \
        --script "$work/script.txt" > "$out/harness.txt" 2> "$out/harness.log"
}
with_xvfb "-screen 0 ${size}x24" run
report() {
    perf report -i "$out/perf.data" "$@" --sort symbol --stdio -g none --percent-limit 0.5 2> /dev/null |
        grep -E '^ +[0-9]' | sed 's/ *-* *-* *$//' || true
}
report --no-children > "$out/self.txt"
report --children > "$out/children.txt"
# In 3D most samples are llvmpipe's threads, in code it compiled (no symbols): the game's own thread apart,
# its shares of its own samples.
perf report -i "$out/perf.data" --sort comm --stdio -g none --no-children 2> /dev/null |
    grep -E '^ +[0-9]' | sed 's/ *$//' > "$out/threads.txt" || true
main_thread=$(basename "$build/tests/quendara_harness" | cut -c1-15)
report --no-children --comm "$main_thread" --percentage relative > "$out/main_self.txt"
report --children --comm "$main_thread" --percentage relative > "$out/main_children.txt"
echo "== by own share ($out/self.txt)"
head -n 25 "$out/self.txt"
echo "== with callees ($out/children.txt)"
head -n 40 "$out/children.txt"
echo "== by thread ($out/threads.txt)"
head -n 12 "$out/threads.txt"
echo "== the game's thread by own share, of its samples ($out/main_self.txt)"
head -n 25 "$out/main_self.txt"
echo "== the game's thread with callees, of its samples ($out/main_children.txt)"
head -n 40 "$out/main_children.txt"
perf script -i "$out/perf.data" -F time,ip,sym,dso 2> /dev/null | "$here/bench/present_share.py" > "$out/present.txt"
echo "== the present ($out/present.txt)"
cat "$out/present.txt"
if grep -q "wrote outside the area it told" "$out/harness.log"; then
    echo "WARNING: a drawing call wrote outside the area it told the present ($out/harness.log)"
fi
