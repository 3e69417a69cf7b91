#!/usr/bin/env bash
# The Debian packages, packed from this build by cpack (nothing is compiled again): quendara, the program
# for this architecture, and quendara-data, the data for all, which the program depends on at its own
# version; the data package holds the data alone and the program's package none of it. The README's
# install command names both. lintian finds no error nor warning in them, the desktop entry and metainfo
# validate, the program depends on runtime library packages alone. Unpacked into a scratch root the
# player cannot write, its program, started by the player from a folder of their own under X, shows the
# main menu with the game's icon and window class, ends on the desktop's quit, and writes nothing into
# the root nor into the folder it was started from: its reports' folder is the player's state folder.
# Run as root (as CI does), the player is the user nobody; otherwise the root is made read-only.
set -euo pipefail
source "$2/tests/e2e/common.bash"
run_under_xvfb "$@"
make_workspace
build=$3
# A package is made of the release build: a sanitized program would take the sanitizers' runtimes and
# their rules in the source tree along.
built_with_sanitizer "$1" && exit 77
chmod 755 "$work"

cpack --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1 ||
    fail "cpack: $(tail -n 20 "$work/cpack.log")"
version=$(dpkg-deb -f "$work/package"/quendara_*.deb Version)
program=$work/package/quendara_${version}_$(dpkg --print-architecture).deb
data=$work/package/quendara-data_${version}_all.deb
made=$(cd "$work/package" && ls -- *.deb | sort)
[ "$made" = "$(basename -a "$data" "$program" | sort)" ] || fail "not the program's and the data's package: $made"

# The README's command installs what ./package.sh made, both packages.
install_glob=$(sed -n 's|^ *sudo apt install \./build/play/package/\([^ ]*\.deb\)$|\1|p' "$2/README.md")
[ -n "$install_glob" ] || fail "the README has no install command"
# shellcheck disable=SC2086
[ "$(cd "$work/package" && ls -- $install_glob | sort)" = "$made" ] ||
    fail "the README's $install_glob does not name both packages"

lintian --tag-display-limit 0 "$program" "$data" > "$work/lintian.txt" 2>&1 || true
! grep -Eq '^[EW]: ' "$work/lintian.txt" || fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.txt")"

[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "the data is for $(dpkg-deb -f "$data" Architecture)"
[ -z "$(dpkg-deb -f "$data" Depends)" ] || fail "the data depends on $(dpkg-deb -f "$data" Depends)"
[ "$(dpkg-deb -f "$data" Version)" = "$version" ] || fail "the data's version is $(dpkg-deb -f "$data" Version)"
depends=$(dpkg-deb -f "$program" Depends)
grep -q "\(^\|, \)quendara-data (= $version)\(,\|$\)" <<< "$depends" ||
    fail "the program does not depend on its own version's data: $depends"
for wanted in libsdl2-2.0-0 libc6 fonts-dejavu-core libunwind8; do
    grep -q "\b$wanted\b" <<< "$depends" || fail "no dependency on $wanted: $depends"
done
! grep -Eq -- '-dev\b|lintian|xvfb|gtest' <<< "$depends" || fail "depends on a build or test package: $depends"

# Each package's files, folders left out.
files_of() {
    dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort
}
files_of "$data" > "$work/data-files.txt"
printf '%s\n' usr/share/doc/quendara-data/changelog.gz usr/share/doc/quendara-data/copyright \
    usr/share/games/quendara/config.xml usr/share/games/quendara/main.pak usr/share/games/quendara/vhwb.dat |
    diff - "$work/data-files.txt" || fail "the data package holds other files"
files_of "$program" > "$work/program-files.txt"
# Of the data folder, the program's package holds the map made from the program alone.
[ "$(grep '^usr/share/games/' "$work/program-files.txt")" = usr/share/games/quendara/quendara.map ] ||
    fail "the program's package holds data: $(grep '^usr/share/games/' "$work/program-files.txt")"

root=$work/root
dpkg -x "$program" "$root"
dpkg -x "$data" "$root"
for file in usr/games/quendara usr/share/games/quendara/main.pak usr/share/games/quendara/config.xml \
    usr/share/games/quendara/vhwb.dat usr/share/games/quendara/quendara.map usr/share/man/man6/quendara.6.gz \
    usr/share/doc/quendara/copyright usr/share/applications/com.tarvelstudio.Quendara.desktop \
    usr/share/metainfo/com.tarvelstudio.Quendara.metainfo.xml usr/share/icons/hicolor/16x16/apps/quendara.png \
    usr/share/icons/hicolor/256x256/apps/quendara.png; do
    [ -f "$root/$file" ] || fail "the package has no $file"
done
desktop-file-validate "$root/usr/share/applications/com.tarvelstudio.Quendara.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.tarvelstudio.Quendara.metainfo.xml" > "$work/as.txt" ||
    fail "the metainfo does not validate: $(cat "$work/as.txt")"
for size in 16 22 24 32 48 64 128 256; do
    [ "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/quendara.png")" = "${size}x$size" ] ||
        fail "the $size px icon has another size"
done

# The player: their own home and XDG folders, the X server's key, and a folder to start the game from.
player=$work/player
mkdir -p "$player/elsewhere"
xauth extract "$player/Xauthority" "$DISPLAY"
run_as_player=()
if [ "$(id -u)" = 0 ]; then
    chown -R nobody "$player"
    run_as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    chmod -R a-w "$root"
fi
find "$root" -printf '%p %s %T@\n' | sort > "$work/before.txt"

(cd "$player/elsewhere" && exec "${run_as_player[@]}" env HOME="$player" XDG_CONFIG_HOME="$player/config" \
    XDG_DATA_HOME="$player/data" XDG_STATE_HOME="$player/state" XAUTHORITY="$player/Xauthority" \
    "$root/usr/games/quendara") 2> "$work/run.log" &
pids+=($!)
window=$(wait_for_window "Quendara v.1.3") || fail "no window: $(tail -n 20 "$work/run.log")"

wait_for_menu "$window" || fail "no menu: $(tail -n 20 "$work/run.log")"
icon=$(xprop -id "$window" _NET_WM_ICON)
grep -q 'Icon (64 x 64)' <<< "$icon" || fail "the window has no 64 px icon: $(head -n 2 <<< "$icon")"
class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/com.tarvelstudio.Quendara.desktop")
window_class=$(xprop -id "$window" WM_CLASS)
grep -q "\"$class\"\$" <<< "$window_class" || fail "$window_class, not the desktop entry's $class"

kill -TERM "${pids[0]}"
status=0
wait_for_exit "${pids[0]}" || status=$?
[ "$status" = 0 ] || fail "exit code $status: $(tail -n 20 "$work/run.log")"

find "$root" -printf '%p %s %T@\n' | sort | diff "$work/before.txt" - > "$work/written.txt" ||
    fail "the game wrote into its install tree: $(cat "$work/written.txt")"
[ -z "$(ls -A "$player/elsewhere")" ] || fail "the game wrote into the folder it started from: $(ls -A "$player/elsewhere")"
[ -d "$player/state/Tarvel Studio/Quendara" ] || fail "no reports' folder in the player's state folder"
[ -f "$player/config/Tarvel Studio/Quendara.registry" ] || fail "no settings in the player's config folder"
