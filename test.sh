#!/usr/bin/env bash
# Sets up what is missing, builds everything with warnings as errors, and runs every test headless:
# each test in a process of its own under ctest, then, unless ctest arguments pick some, each suite
# whole in one process, once in its own order and once shuffled. With --asan, all of that in the
# debug-asan preset (AddressSanitizer and UndefinedBehaviorSanitizer, with the leak rules of
# tests/sanitizers/), the whole-program tests included.
# A failure in one stage does not stop the others: the run ends with the list of what failed. The tests
# run with a temporary folder and a cache folder of their own, which must be empty again at the end.
# Usage: ./test.sh [--asan] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"

failures=()

preset=release
if [ "${1:-}" = --asan ]; then
    preset=debug-asan
    shift
    # As the test preset sets them, for the suites run whole outside ctest.
    export ASAN_OPTIONS=detect_stack_use_after_return=1:detect_leaks=1
    export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp
fi

# A test that leaves shared state behind (the file layer, the message pump, a setting) breaks a later
# test of its suite only when they share a process. The suites run side by side, each in a working
# folder of its own that holds the data set's archive, as the program's folder does; a test that
# leaves a file there, other than a picture to be looked at, fails the run too.
run_suites_whole() {
    local logs suite name order folder leftover
    logs=$(mktemp -d)
    # The limit is for a suite that hangs. A sanitized suite on a crowded machine can take an hour
    # and more while it is still getting on: its town economy bots alone took up to 900 s a case
    # under ASan at a load of 60 on 8 cores (under 30 s in release).
    local limit=900
    [ "$preset" = release ] || limit=10800
    for order in declared shuffled; do
        for suite in "$PWD/build/$preset"/tests/test_*; do
            [[ -x $suite && ! -d $suite ]] || continue
            name=${suite##*/}
            local flags=(--gtest_brief=1)
            [ "$order" = shuffled ] && flags+=(--gtest_shuffle)
            folder="$logs/$name.$order"
            mkdir "$folder"
            ln -s "$PWD/build/$preset/main.pak" "$folder/main.pak"
            (cd "$folder" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$limit" "$suite" "${flags[@]}" \
                > "$folder.log" 2>&1 || echo $? > "$folder.failed") &
        done
        # A sanitized suite takes several times the memory: there one order runs after the other.
        [ "$preset" = release ] || wait
    done
    wait
    for log in "$logs"/*.log; do
        folder=${log%.log}
        leftover=$(ls -A "$folder" | grep -vx -e main.pak -e '.*\.png' || true)
        if [ -n "$leftover" ]; then
            echo "Left in the working folder: $leftover" >> "$log"
            touch "$folder.failed"
        fi
        if [ -e "$folder.failed" ]; then
            echo "Run whole in one process, ${folder##*/} failed:" >&2
            cat "$log" >&2
            failures+=("${folder##*/} run whole")
        fi
    done
    rm -rf "$logs"
}

# What the tests left in their temporary and cache folders, which each test's own folders should have held.
check_leftovers() {
    local leftover
    leftover=$(cd "$sandbox" && find tmp cache -mindepth 1 -maxdepth 2 | sort)
    if [ -n "$leftover" ]; then
        echo "Left behind by the tests:" >&2
        echo "$leftover" >&2
        failures+=("files left behind")
    fi
}

# A wrong include takes a second to hear of, and is cheaper to hear of before the build.
.ci/include-directions || failures+=("include directions")
deps/install.sh deps/build-and-play.txt deps/package.txt deps/test.txt
if [ "$preset" = release ]; then
    cmake --preset release -DQUENDARA_WERROR=ON >/dev/null
else
    cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset"
.ci/format || failures+=("format: clang-format -i on the files named")

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir "$sandbox/tmp" "$sandbox/cache"
# As the system's: tests that drop root to another user reach their folders through it.
chmod 755 "$sandbox"
chmod 1777 "$sandbox/tmp"
# A build inside a test keeps the compiler cache it would have had.
if command -v ccache > /dev/null; then
    CCACHE_DIR=$(ccache -k cache_dir)
    export CCACHE_DIR
fi
export TMPDIR=$sandbox/tmp XDG_CACHE_HOME=$sandbox/cache

ctest --preset "$preset" --parallel "$(nproc)" "$@" || failures+=(ctest)
[ $# -gt 0 ] || run_suites_whole
check_leftovers
if [ ${#failures[@]} -gt 0 ]; then
    echo "FAILED:" >&2
    printf '    %s\n' "${failures[@]}" >&2
    exit 1
fi
echo "Every test passed: under ctest$([ $# -gt 0 ] || echo ", and each suite whole in one process, in its own order and shuffled")."
