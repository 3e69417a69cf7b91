#!/usr/bin/env python3
"""Builds and runs every benchmark program, and writes their figures as tables into bench/results.md.

Each program of build/<preset>/bench/bench_* runs once, under its own X server (xvfb-run) when there is
one, with its benchmarks repeated and interleaved at random (Google Benchmark's own options), and writes
its report as JSON; the page gives each benchmark's median and the ratios of ours to each reference. How
benchmarks are named so that their figures land in the right row and column: bench/README.md.

Usage: bench/report.py [--repetitions N] [--min-time SECONDS] [--kernels SET,...] [--pin CPU] [--no-build]
                       [--keep] [--rewrite] [--preset PRESET] [--out FILE] [PROGRAM...]
PROGRAM names programs to run (Blits or bench_Blits); without any, all of them run.
--kernels runs the programs again with the game's blend kernels forced to each set named
(QUENDARA_BLEND_KERNELS), a section of tables for each.
--pin runs each program on that one logical processor at real-time priority (taskset, chrt; root only), so
that a loaded machine moves its figures less: the other processes then wait for it, not it for them.
Each run's report is kept in build/PRESET/bench/reports/: --keep keeps the tables of the programs not run
this time from their last run, and --rewrite writes the page again from the reports, running nothing.
"""
import argparse
import datetime
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = pathlib.Path(__file__).resolve().parent.parent
# Segments Google Benchmark adds to a name for the options a benchmark was registered with.
OPTION_SEGMENT = re.compile(r"^(real_time|manual_time|process_time|(iterations|repeats|threads|min_time|"
                            r"min_warmup_time):.*)$")
# Processor features the drawing kernels choose by.
SIMD_FLAGS = ("sse2", "ssse3", "sse4_1", "sse4_2", "avx", "avx2", "fma", "bmi2", "avx512f", "avx512bw",
              "avx512vl", "avx512dq", "avx512_vbmi", "avx512_vnni")


def main():
    options = arguments()
    folder = SOURCE / "build" / options.preset / "bench"
    reports = folder / "reports"
    if options.rewrite:
        write_page(options.out, reports)
        return
    wanted = [name.removeprefix("bench_") for name in options.programs]
    if not options.no_build:
        build(options.preset, wanted or sources())
    programs = sorted(path for path in folder.glob("bench_*") if is_program(path))
    if wanted:
        programs = [path for path in programs if path.name.removeprefix("bench_") in wanted]
    if not programs:
        sys.exit("no benchmark programs in %s" % folder)
    reports.mkdir(exist_ok=True)
    ran = json.loads((reports / "runs.json").read_text())["sections"] if options.keep else []
    for kernels in [None] + options.kernels:
        for program in programs:
            print("running %s%s" % (program.name, " with %s kernels" % kernels if kernels else ""), flush=True)
            section = run(program, options, kernels)
            name = "%s%s.json" % (section["program"], "." + kernels if kernels else "")
            (reports / name).write_text(json.dumps(section))
            ran = [other for other in ran if other != name] + [name]
    (reports / "runs.json").write_text(json.dumps({"sections": ran}))
    write_page(options.out, reports)


def write_page(out, reports):
    names = json.loads((reports / "runs.json").read_text())["sections"]
    sections = [json.loads((reports / name).read_text()) for name in names]
    sections.sort(key=lambda section: (section["kernels"] or "", section["program"]))
    out.write_text(page(sections, processor()))
    print("wrote %s: %.1f minutes of runs" % (out, sum(section["seconds"] for section in sections) / 60))


def arguments():
    parser = argparse.ArgumentParser(description="Runs the benchmarks and writes bench/results.md.")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds each repetition runs at least")
    parser.add_argument("--kernels", type=lambda text: [k for k in text.split(",") if k], default=[])
    parser.add_argument("--pin", type=int, help="the logical processor to run each program on, at real-time priority")
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--rewrite", action="store_true", help="write the page from the reports kept, running nothing")
    parser.add_argument("--keep", action="store_true", help="keep the other programs' tables of their last run")
    parser.add_argument("--preset", default="release")
    parser.add_argument("--out", type=pathlib.Path, default=SOURCE / "bench" / "results.md")
    parser.add_argument("programs", nargs="*")
    return parser.parse_args()


def sources():
    return sorted(path.stem for path in (SOURCE / "bench").glob("*.cpp"))


def build(preset, names):
    environment = dict(os.environ)
    environment.setdefault("CCACHE_BASEDIR", str(SOURCE.parent))
    subprocess.run(["cmake", "--preset", preset], cwd=SOURCE, check=True, stdout=subprocess.DEVNULL)
    targets = [item for name in names for item in ("--target", "bench_" + name)]
    subprocess.run(["nice", "cmake", "--build", "--preset", preset, *targets, "--", "-j3"], cwd=SOURCE,
                   check=True, env=environment)


def is_program(path):
    return path.is_file() and os.access(path, os.X_OK)


# One program's run: its report, the load around it, and when it ran.
def run(program, options, kernels):
    environment = dict(os.environ, SDL_AUDIODRIVER="dummy")
    if kernels:
        environment["QUENDARA_BLEND_KERNELS"] = kernels
    with tempfile.TemporaryDirectory() as scratch:
        out = pathlib.Path(scratch) / "report.json"
        command = [str(program), "--benchmark_repetitions=%d" % options.repetitions,
                   "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true",
                   "--benchmark_min_time=%g" % options.min_time, "--benchmark_out_format=json",
                   "--benchmark_out=%s" % out]
        if options.pin is not None:
            command = ["taskset", "-c", str(options.pin), "chrt", "-f", "50", *command]
        if shutil.which("xvfb-run"):
            command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", *command]
        load_before = os.getloadavg()
        when = datetime.datetime.now()
        started = time.monotonic()
        finished = subprocess.run(command, cwd=program.parent, env=environment, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
        load_after = os.getloadavg()
        if finished.returncode != 0:
            print(finished.stderr, file=sys.stderr)
        report = json.loads(out.read_text()) if out.exists() else {"context": {}, "benchmarks": []}
    return {"program": program.name.removeprefix("bench_"), "kernels": kernels, "report": report,
            "when": when.strftime("%Y-%m-%d %H:%M"), "load": (load_before, load_after),
            "seconds": time.monotonic() - started, "repetitions": options.repetitions,
            "min_time": options.min_time, "pinned": options.pin, "failed": finished.returncode != 0}


# A benchmark's name, "case/side" or "case/side/more of the case", as the row and the column it goes in.
def row_and_side(run_name):
    segments = [s for s in run_name.split("/") if not OPTION_SEGMENT.match(s)]
    if len(segments) == 1:
        return segments[0], "ours"
    return "/".join([segments[0]] + segments[2:]), segments[1]


def wall_clock(run_name):
    return any(s in ("real_time", "manual_time") for s in run_name.split("/"))


def is_ours(side):
    return side == "ours" or side.startswith("ours_")


KNOWN_KEYS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
              "repetition_index", "threads", "aggregate_name", "aggregate_unit", "iterations", "real_time",
              "cpu_time", "time_unit", "label", "error_occurred", "error_message"}
SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


# The medians of a report, by row and side, in the order the program registered them.
def medians(report):
    rows = {}
    errors = {}
    for entry in report.get("benchmarks", []):
        run_name = entry.get("run_name", entry["name"])
        row, side = row_and_side(run_name)
        order = (entry.get("family_index", 0), entry.get("per_family_instance_index", 0))
        if entry.get("error_occurred"):
            errors[(row, side)] = (order, entry.get("error_message", "failed"))
            continue
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        seconds = entry["real_time" if wall_clock(run_name) else "cpu_time"] * SECONDS_PER_UNIT[entry["time_unit"]]
        counters = {key: value for key, value in entry.items()
                    if key not in KNOWN_KEYS and isinstance(value, (int, float))}
        rows.setdefault(row, {})[side] = {"order": order, "seconds": seconds, "wall": wall_clock(run_name),
                                          "cpu": entry["cpu_time"] * SECONDS_PER_UNIT[entry["time_unit"]],
                                          "counters": counters, "label": entry.get("label", "")}
    for (row, side), (order, message) in errors.items():
        rows.setdefault(row, {}).setdefault(side, {"order": order, "error": message})
    return sorted(rows.items(), key=lambda item: min(cell["order"] for cell in item[1].values()))


# Rows that have the same sides share a table, in the order their sides first came.
def tables(rows):
    grouped = []
    for row, cells in rows:
        sides = tuple(sorted(cells, key=lambda side: cells[side]["order"]))
        if grouped and set(grouped[-1][0]) == set(sides):
            grouped[-1][1].append((row, cells))
        else:
            grouped.append((sides, [(row, cells)]))
    return grouped


def time_text(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return "%s %s" % (number_text(seconds / scale), unit)
    return "%s ns" % number_text(seconds / 1e-9)


def number_text(value):
    if value == 0 or abs(value) >= 100:
        return "%.0f" % value
    return "%#.3g" % value


def si_text(value):
    for prefix, scale in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if abs(value) >= scale:
            return number_text(value / scale) + " " + prefix
    return "%d" % value if value == int(value) else number_text(value)


# A counter by its name: "time_per_X" is a time, "X_per_second" and Google's rates a rate.
def counter_text(name, value):
    if name.startswith("time_per_"):
        return "%s per %s" % (time_text(value), name.removeprefix("time_per_").replace("_", " "))
    for rate in ("_per_second",):
        if name.endswith(rate):
            return "%s%s/s" % (si_text(value), name.removesuffix(rate).replace("_", " "))
    return "%s %s" % (name.replace("_", " "), si_text(value))


def cell_text(cell):
    if "error" in cell:
        return "skipped: " + cell["error"]
    text = time_text(cell["seconds"])
    return text + (" (CPU %s)" % time_text(cell["cpu"]) if cell["wall"] else "")


# What the row's benchmarks said besides their times: ours in full, the others where they differ.
def notes_text(cells, sides):
    notes = []
    ours = cells.get("ours", {})
    for side in sides:
        cell = cells.get(side, {})
        said = [cell.get("label", "")] + [counter_text(k, v) for k, v in sorted(cell.get("counters", {}).items())
                                          if side == "ours" or ours.get("counters", {}).get(k) != v]
        said = [item for item in said if item and (side == "ours" or item != ours.get("label"))]
        if said:
            notes.append("%s: %s" % (side, ", ".join(said)))
    return "; ".join(notes)


def table_text(sides, rows):
    references = [side for side in sides if not is_ours(side)]
    ratios = references if "ours" in sides else []
    header = ["case", *sides, *("ours / %s" % side for side in ratios), "notes"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for row, cells in rows:
        ours = cells.get("ours", {})
        values = [cell_text(cells[side]) if side in cells else "-" for side in sides]
        for side in ratios:
            theirs = cells.get(side, {})
            both = "seconds" in ours and theirs.get("seconds")
            values.append(number_text(ours["seconds"] / theirs["seconds"]) if both else "-")
        lines.append("| " + " | ".join([row, *values, notes_text(cells, sides)]) + " |")
    return "\n".join(lines)


def processor():
    model = "unknown processor"
    flags = []
    count = 0
    for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        key, _, value = line.partition(":")
        key = key.strip()
        if key == "model name":
            model = value.strip()
            count += 1
        elif key == "flags" and not flags:
            flags = [flag for flag in SIMD_FLAGS if flag in value.split()]
    return model, count, flags


def heading_text(section, machine):
    model, count, flags = machine
    context = section["report"].get("context", {})
    kernels = context.get("blend_kernels", "not stated")
    if section["kernels"]:
        kernels = "forced to %s (QUENDARA_BLEND_KERNELS)" % section["kernels"]
    before, after = section["load"]
    pinned = section.get("pinned")
    placed = "" if pinned is None else ", on logical processor %d at real-time priority" % pinned
    return ("%s, %d logical processors (%s); blend kernels %s, nearest spans %s; %s, medians of %d repetitions "
            "of at least %g s%s; load average %s before, %s after" % (
                model, count, " ".join(flags), kernels, context.get("nearest_spans", "not stated"),
                section["when"], section["repetitions"], section["min_time"], placed,
                "/".join("%.1f" % v for v in before), "/".join("%.1f" % v for v in after)))


def section_text(section, machine):
    title = "## %s (`bench_%s`)" % (section["program"], section["program"])
    if section["kernels"]:
        title += ", kernels forced to %s" % section["kernels"]
    parts = [title]
    if section["failed"]:
        parts.append("The program did not finish cleanly; what it reported is below.")
    heading = heading_text(section, machine)
    for sides, rows in tables(medians(section["report"])):
        parts.append(heading + ":\n\n" + table_text(sides, rows))
    return "\n\n".join(parts)


def page(sections, machine):
    notes = sorted((SOURCE / "bench" / "notes").glob("*.md"))
    lines = ["# Benchmark figures", "",
             "Written by `bench/report.py` from runs of %.0f minutes in all; do not edit by hand. What each "
             "program measures, what its references do and how the figures come about: "
             "[bench/README.md](README.md)." % (sum(section["seconds"] for section in sections) / 60)]
    if notes:
        lines.append("Notes: " + ", ".join("[%s](notes/%s)" % (n.stem, n.name) for n in notes) + ".")
    lines += ["", "Each figure is the median of its repetitions, interleaved at random with the program's other "
              "benchmarks: the CPU time of the measuring thread, or the "
              "wall-clock time with the whole process's CPU time beside it where a benchmark measures wall "
              "time. \"ours / X\" is our time over X's: below 1, ours takes less time. Each table starts with "
              "the processor, the kernels the game picked, the date and the load average (1, 5 and 15 "
              "minutes) before and after its program ran. Notes give what a benchmark said besides its time: "
              "its label and counters, ours in full and a reference's where they differ from ours."]
    for section in sections:
        lines += ["", section_text(section, machine)]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    main()
