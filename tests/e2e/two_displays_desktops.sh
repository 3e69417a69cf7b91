#!/usr/bin/env bash
# The 3D display shows the game's 800 x 600 picture where the 2D display shows it, on the desktops players
# have: 1024 x 768, 1366 x 768, 1920 x 1080, 2560 x 1440 and 3840 x 2160, each in an X server of its own,
# all at once. On each the harness runs the real game on the 2D display (from a folder with the shipped
# "vhwb.dat") and on the 3D display (from a folder without it, so that Mesa's llvmpipe passes the
# hardware test), and both play the same seeded game: the first start's profile message over the menu, the
# menu, a board with a chain held, the options window over the board, and the town. Each display starts twice on each desktop: full screen, as at a first start, and in
# a window (the largest whole multiple of 800 x 600 that fits), where every scene is also shown after the
# desktop resizes the window to an odd shape. (A switch by Alt+Enter within one run would do, but the
# harness's game stops updating after it, which the game itself does not: display.sh switches it.) The
# whole screen is taken each time and compared whole, pixel by pixel, so the picture's place, its size and
# the black bands beside it count: a band that is not black on one display differs there. Every click goes
# through the picture as the player's would, by xdotool at the point of the screen that shows the game's
# point: OK on the profile message, Start, the chain dragged over the board (it must burst), Back on the
# options, the eye to the town; each must do what it does, on both displays, in every mode. The sizes run side by side, the two displays
# and two starts of one size one after the other: on a machine of 8 cores loaded to about ten times its
# cores by other builds and tests, the twenty starts took 19 minutes and the comparisons 3 more; at two to
# three times its cores the whole test took 12.4 minutes and 34 minutes of processor time (17 or more on
# a machine of 2 cores).
#
# The card's way. On llvmpipe both displays hand their frames to the window surface, which scales them by
# the nearest pixel; on a graphics card the presenter draws them as a textured quad, smoothed where the
# scale is not whole, and swaps. QUENDARA_PRESENTER=opengl makes it do so on llvmpipe: at 1920 x 1080 a
# sixth X server runs both displays that way, full screen and in a window, resized too, every scene, beside
# the other five, and their screens are compared within the same tolerance. (The smoothing itself, set
# beside the window surface's nearest pixels, differs by more than 32 at 2 to 4% of the picture, along
# every edge: the card's 3D display is compared with the card's 2D display, as a player with a card sees
# either. Its starts run beside the others', so the test takes hardly longer; QUENDARA_E2E_CARD_SIZES
# names other sizes, or none.)
#
# Tolerance. Both displays hand the window the same 800 x 600 frame to scale, so what differs is what the
# frames differ in, spread over the screen pixels that show each frame pixel: the 3D display keeps opaque
# pictures in 5-6-5 textures (a few steps a channel), and filters pictures drawn turned, scaled or at a
# fractional place bilinearly from texel centres, where the 2D display has filters of its own, so a pixel at
# the edge of such a picture may differ by much of its contrast (two_displays.sh measures the frames). The
# window's own smoothing when it scales by a fraction then blends each such pixel into its neighbours,
# which changes its share of the picture little. A screen pixel counts as different when a channel differs
# by more than 32, which no rounding reaches, and a scene passes while fewer of the screen's pixels differ
# than 1% of the pixels of the picture's place: the bands and the desktop around a window must match
# exactly. Where the 3D picture lands elsewhere or at another size, half of it or more differs. The screens
# of 1920 x 1080 full screen and of the 3840 x 2160 window are left in the build's tests folder as
# two_displays_desktops_<size>_<mode>_<scene>.png, 2D on the left and 3D on the right, at half size, those
# of the card's way in every mode as two_displays_desktops_card_<size>_<mode>_<scene>.png, likewise, and
# the screens of any scene that failed at full size as two_displays_desktops_<size>_<mode>_<scene>_2d.png
# and _3d.png (or _card2d.png and _card3d.png).
set -euo pipefail
source "$2/tests/e2e/common.bash"
build=$3
# QUENDARA_E2E_SIZES runs some of the sizes only.
sizes=${QUENDARA_E2E_SIZES:-1024x768 1366x768 1920x1080 2560x1440 3840x2160}
card_sizes=${QUENDARA_E2E_CARD_SIZES-1920x1080}
scenes="first menu board window town"
modes="full window resized"

# The game's point ($1, $2) on the screen, in the picture as the window now shows it: the window's
# place and size in X, Y, WIDTH, HEIGHT (window_geometry), the picture the largest 4:3 box in it, centred.
picture_box() {
    if [ $((WIDTH * 600)) -le $((HEIGHT * 800)) ]; then
        box_width=$WIDTH box_height=$((WIDTH * 600 / 800))
    else
        box_width=$((HEIGHT * 800 / 600)) box_height=$HEIGHT
    fi
    box_x=$((X + (WIDTH - box_width) / 2)) box_y=$((Y + (HEIGHT - box_height) / 2))
}
window_geometry() {
    local geometry
    geometry=$(x_query xdotool getwindowgeometry --shell "$window") || fail "$tag: the game's window is gone"
    eval "$geometry"
    picture_box
}
point() {
    window_geometry
    xdotool mousemove $((box_x + (2 * $1 + 1) * box_width / 1600)) $((box_y + (2 * $2 + 1) * box_height / 1200))
}
click() {
    point "$1" "$2"
    ask "wait 2"
    xdotool click 1
}

# The game's time stands still between commands: each scene's pictures are taken at updates counted from
# the scene's start, the same on both displays however long the window took to change.
update_now() {
    ask report
    sed -n 's/^report update=//p' <<< "$answer" | tail -n 1
}
settle_at() {
    local now
    now=$(update_now)
    [ "$now" -le "$1" ] || fail "$tag: update $now already past $1, where the picture is taken"
    [ "$now" = "$1" ] || ask "wait $(($1 - now))"
}

# Whether the window has the size $1 x $2, after an update in which the game sees it.
window_is() {
    ask "wait 1"
    window_geometry
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
}
window_is_smaller() {
    ask "wait 1"
    window_geometry
    [ "$WIDTH" -lt "$desktop_width" ] && [ "$HEIGHT" -lt "$desktop_height" ]
}
# The screen into $pictures/<scene>_<mode>.png, with the window's place beside it.
take() {
    x_query import -window root "$pictures/${scene}_$1.png"
    echo "$X $Y $WIDTH $HEIGHT $box_x $box_y $box_width $box_height" > "$pictures/${scene}_$1.place"
}

# Whether no game window is shown, after the click that closes one.
closed() {
    ask "wait 30; report"
    ! grep -q '^window ' <<< "$answer" || fail "$tag: $scene, $mode: $1 did not close the window: $answer"
}

# The scene in each of the run's modes: full screen, or in a window and then in the window resized, each
# taken at the same update counted from the scene's start on both displays. The pointer is put back on
# the game's point ($1, $2) after each change, so that a chain held goes on being held at its last brick.
# A scene in a game window ($3 the commands that open it) has it opened in each mode and closed by a click
# on ($4, $5), named $6.
take_modes() {
    local start step=0
    start=$(update_now)
    for mode in $run_modes; do
        case $mode in
            full) wait_until 60 window_is "$desktop_width" "$desktop_height" || fail "$tag: $scene: not full screen" ;;
            window) wait_until 60 window_is_smaller || fail "$tag: $scene: not in a window (${WIDTH}x$HEIGHT)" ;;
            resized)
                xdotool windowsize "$window" "$resized_width" "$resized_height"
                wait_until 60 window_is "$resized_width" "$resized_height" ||
                    fail "$tag: $scene: the window was not resized (${WIDTH}x$HEIGHT)"
                ;;
        esac
        step=$((step + 100))
        settle_at $((start + step))
        [ -z "${3:-}" ] || ask "$3"
        point "$1" "$2"
        ask "wait 2"
        take "$mode"
        if [ -n "${3:-}" ]; then
            click "$4" "$5"
            closed "$6"
        fi
    done
    # The next scene starts at the window's first size.
    if [ "$mode" = resized ]; then
        xdotool windowsize "$window" "$window_width" "$window_height"
        wait_until 60 window_is "$window_width" "$window_height" || fail "$tag: $scene: the window kept its new size"
    fi
    settle_at $((start + step + 100))
}

# One run of the game on display $1 (2d or 3d; card2d or card3d, the same presented by the quad), full
# screen ($2 full) or in a window ($2 window), every scene in it.
play() {
    local display=$1 folder=$work/$1-$2 shown
    tag="$desktop_width x $desktop_height, $display, $2"
    case $display in
        2d | 3d) shown="display $display present software" ;;
        card2d | card3d) shown="display ${display#card} present opengl" ;;
    esac
    run_modes=$([ "$2" = full ] && echo full || echo window resized)
    pictures=$work/$display/pictures
    mkdir -p "$pictures" "$folder/home/config/Tarvel Studio"
    ln -s "$build/main.pak" "$folder/main.pak"
    cp "$build/config.xml" "$folder/"
    [ "${display#card}" != 2d ] || cp "$build/vhwb.dat" "$folder/"
    printf 'TolmRegistry 1\nkey \nvalue ScreenMode 4 %s000000\nend\n' "$([ "$2" = full ] && echo 01 || echo 00)" \
        > "$folder/home/config/Tarvel Studio/Quendara.registry"
    : > "$work/out.txt"
    if [ "${display#card}" != "$display" ]; then
        export QUENDARA_PRESENTER=opengl
    else
        unset QUENDARA_PRESENTER
    fi
    start_harness "$build" --data "$folder" --home "$folder/home" --state MenuScreen --effects \
        --profile "name=Ann hints=ffffffff,1f" --run "report"
    unset QUENDARA_PRESENTER
    ask "wait 60; report"
    grep -qxF "$shown" <<< "$answer" || fail "$tag: $(grep '^display' <<< "$answer")"
    window=$(wait_for_window "Quendara v.1.3") || fail "$tag: no window"
    window_geometry
    window_width=$WIDTH window_height=$HEIGHT

    # The profile message a first start shows over the menu; OK closes it.
    scene=first
    take_modes 400 300 "show inform; wait 60" 400 383 OK
    scene=menu
    take_modes 20 20
    click 671 526
    ask "wait 60; report"
    ask "until state GameScreen max 600; wait 120; report"
    # The chain game_screen.sh's solver would play, held: pressed on its first brick, dragged through the rest.
    local chain last_x last_y board
    chain=$(grep '^row' <<< "$answer" | sed 's/^row //' | pick_chain 8)
    [ -n "$chain" ] || fail "$tag: no chain on the board: $answer"
    grep '^row' <<< "$answer" > "$pictures/board_$2.txt"
    board=$(grep '^row' <<< "$answer")
    while read -r x y; do
        if [ -z "${last_x:-}" ]; then
            point $((130 + 36 * x)) $((88 + 36 * y))
            ask "wait 2"
            xdotool mousedown 1
            ask "wait 2"
        fi
        last_x=$((132 + 36 * x)) last_y=$((88 + 36 * y))
        point "$last_x" "$last_y"
        ask "wait 2"
    done <<< "$chain"
    scene=board
    take_modes "$last_x" "$last_y"
    xdotool mouseup 1
    ask "wait 60; report"
    [ "$(grep '^row' <<< "$answer")" != "$board" ] || fail "$tag: the chain dragged left the board as it was: $answer"
    scene=window
    take_modes 400 300 "show options; until visible 200; wait 25" 400 489 Back
    click 732 368
    ask "until state TownScreen max 300; wait 60"
    scene=town
    take_modes 400 300
    quit_harness
}

# The pixels of two screens, bands and all, that differ by more than 32 in a channel: "count worst".
differing() {
    convert "$1" "$2" -compose difference -composite -separate -evaluate-sequence max "$work/difference.png"
    convert "$work/difference.png" -threshold 12.55% -format '%[fx:round(mean*w*h)] ' info:
    convert "$work/difference.png" -format '%[fx:round(maxima*255)]\n' info:
}

if [ -n "${QUENDARA_E2E_DESKTOP:-}" ]; then
    unset SDL_VIDEODRIVER
    make_workspace
    desktop_width=${QUENDARA_E2E_DESKTOP%x*} desktop_height=${QUENDARA_E2E_DESKTOP#*x}
    # An odd shape, taller than 4:3 on the wide desktops and wider on 1024 x 768.
    resized_width=$((desktop_width * 7 / 10 + 13)) resized_height=$((desktop_height * 8 / 10 + 7))
    for display in $QUENDARA_E2E_DISPLAYS; do
        for screen in full window; do
            play "$display" "$screen"
        done
    done
    for display in $QUENDARA_E2E_DISPLAYS; do
        mkdir -p "$QUENDARA_E2E_PICTURES/$QUENDARA_E2E_DESKTOP/$display"
        mv "$work/$display/pictures"/* "$QUENDARA_E2E_PICTURES/$QUENDARA_E2E_DESKTOP/$display/"
    done
    exit 0
fi

make_workspace
shots=$build/tests
rm -f "$shots"/two_displays_desktops_*.png
export QUENDARA_E2E_PICTURES=$work/pictures
# The presenter's way is chosen by the runs alone.
unset QUENDARA_PRESENTER
started=$SECONDS
declare -A runs
# Runs the displays $2 on a desktop of size $1 in an X server of its own, in the background; the test's
# arguments follow.
run_desktop() {
    local size=$1 displays=$2
    shift 2
    QUENDARA_E2E_DESKTOP=$size QUENDARA_E2E_DISPLAYS=$displays with_xvfb "-screen 0 ${size}x24 -wr" "$0" "$@" \
        > "$work/$size-${displays// /-}.log" 2>&1 &
    runs[$size $displays]=$!
    pids+=("$!")
}
# The 3D display beside the 2D of each size, and the two presented by the quad at the card's sizes:
# SIZE/2D/3D.
compared=""
for size in $sizes; do
    run_desktop "$size" "2d 3d" "$@"
    compared+=" $size/2d/3d"
done
for size in $card_sizes; do
    run_desktop "$size" "card2d card3d" "$@"
    compared+=" $size/card2d/card3d"
done
failures=""
for run in "${!runs[@]}"; do
    wait "${runs[$run]}" || failures+=" $run: $(grep -m 1 "^FAIL" "$work/${run// /-}.log")"
done
echo "the games ran in $((SECONDS - started)) s"
[ -z "$failures" ] || fail "runs failed:$failures"

for run in $compared; do
    IFS=/ read -r size two_display display <<< "$run"
    # The boards dealt must be one, so that the screens may be compared.
    for screen in full window; do
        cmp -s "$QUENDARA_E2E_PICTURES/$size/$two_display/board_$screen.txt" \
            "$QUENDARA_E2E_PICTURES/$size/$display/board_$screen.txt" ||
            failures+=" $size $screen: the $display display was dealt another board"
    done
    for mode in $modes; do
        for scene in $scenes; do
            two=$QUENDARA_E2E_PICTURES/$size/$two_display/${scene}_$mode
            three=$QUENDARA_E2E_PICTURES/$size/$display/${scene}_$mode
            read -r _ _ _ _ _ _ box_width box_height < "$two.place"
            [ "$(cat "$two.place")" = "$(cat "$three.place")" ] ||
                failures+=" $size $mode $scene: the window is $(cat "$three.place") on $display, $(cat "$two.place") on $two_display"
            read -r count worst <<< "$(differing "$two.png" "$three.png")"
            area=$((box_width * box_height))
            printf '%s %s %s %s: %d pixels of the screen differ by more than 32 (%d.%02d%% of the picture'"'"'s %d, 1%% allowed), the worst by %d\n' \
                "$size" "$display" "$mode" "$scene" "$count" $((count * 100 / area)) $((count * 10000 / area % 100)) "$area" "$worst"
            name=$shots/two_displays_desktops_${size}_${mode}_$scene
            if [ $((count * 100)) -ge "$area" ]; then
                failures+=" $size $display $mode $scene ($count pixels)"
                cp "$two.png" "${name}_$two_display.png"
                cp "$three.png" "${name}_$display.png"
            fi
            if [ "$display" = card3d ]; then
                convert "$two.png" "$three.png" +append -resize 50% \
                    "$shots/two_displays_desktops_card_${size}_${mode}_$scene.png"
            elif [ "$size $mode" = "1920x1080 full" ] || [ "$size $mode" = "3840x2160 window" ]; then
                convert "$two.png" "$three.png" +append -resize 50% "$name.png"
            fi
        done
    done
done
echo "the test took $((SECONDS - started)) s"
[ -z "$failures" ] || fail "the 3D display's screens differ from the 2D display's:$failures"
