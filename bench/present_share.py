#!/usr/bin/env python3
"""Reads `perf script -F time,ip,sym,dso` of a game profile on standard input and prints the present's share
of the game's processor time while it played, and the functions of the program and its libraries that the
present's time was spent in (a system call's time goes to the function that made it).

The present is every sample with TolmAppBase::PresentScreen in its stack. Play is the span from the
first such sample to the last: the loading before it is not the frames' work. Every sample of the game's
threads in that span counts, those whose stack could not be followed included, so that a profile whose
unwinding stops at a library without frame pointers (libc's system calls, Xlib) understates the present
rather than inflating it; perf's DWARF unwinding follows those calls too.

Usage: perf script -i perf.data -F time,ip,sym,dso | bench/present_share.py [TOP]
"""
import collections
import sys

PRESENT = "PresentScreen"


def samples(text):
    """Each sample as its time and its stack's function names, innermost first, the kernel's left out."""
    for block in text.split("\n\n"):
        lines = [line.strip() for line in block.strip().splitlines()]
        if not lines:
            continue
        time = float(lines[0].rstrip(":").split()[-1])
        frames = [line.split(" ", 1)[1] if " " in line else "[unknown]" for line in lines[1:]]
        yield time, [frame.rsplit(" (", 1)[0] for frame in frames if "[kernel" not in frame] or ["[kernel]"]


def short(name):
    for noise in ("Platform::", "Tolm::", "(anonymous namespace)::"):
        name = name.replace(noise, "")
    return name.split("<")[0].split("(")[0][:48]


def main():
    top = int(sys.argv[1]) if len(sys.argv) > 1 else 6
    profile = list(samples(sys.stdin.read()))
    present_times = [time for time, names in profile if any(PRESENT in name for name in names)]
    if not present_times:
        sys.exit("present_share.py: no sample presents a frame")
    start, end = present_times[0], present_times[-1]
    playing = [names for time, names in profile if start <= time <= end]
    present = [names for names in playing if any(PRESENT in name for name in names)]
    parts = collections.Counter(short(names[0]) for names in present)
    share = 100.0 * len(present) / len(playing)
    print(f"present {share:.2f} % of {len(playing)} samples while playing")
    for name, count in parts.most_common(top):
        print(f"  {100.0 * count / len(playing):5.2f}  {name}")


if __name__ == "__main__":
    main()
