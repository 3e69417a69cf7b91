# Shared by fuzz/run.sh and fuzz/replay.sh: a fuzz target run inside a scratch folder.

# Makes folder $1 ready and sets in_scratch to the command that runs a program (the words after it) with
# the folder as its working folder, temporary folder and home, under the sanitizer builds' leak rules as
# the tests take them: whatever the program writes stays in the folder.
prepare_scratch() {
    mkdir -p "$1/work" "$1/tmp" "$1/home"
    in_scratch=(env -C "$1/work" TMPDIR="$1/tmp" HOME="$1/home" XDG_DATA_HOME="$1/home/data"
        XDG_CONFIG_HOME="$1/home/config" XDG_CACHE_HOME="$1/home/cache"
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
        LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/sanitizers/lsan.supp")
}
