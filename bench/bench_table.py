#!/usr/bin/env python3
"""Turns the JSON output of bench_device into a Markdown table and checks the budgets.

Per device size: each benchmark's wall time and CPU time (the median of the repetitions when
there are several), its CPU time as a multiple of the floor's, and the files it read. Ratios use
CPU time because wall time on a shared machine also counts other programs' turns.

Budgets: the editor's refresh and a save read at most F + 2 files at every size F, and the
refresh costs at most twice the floor at the largest size; adding 100 scene files costs at most
1.5 times copying them with the guarded writer alone (wall time: the writer's syncs are the cost);
backing up a full device costs at most 1.5 times reading its files (CPU time: neither waits for
the disk), and restoring it at most 1.5 times writing them with the guarded writer (wall time,
as for adding). Exit status 2 when one is missed.
"""

import json
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
FLOOR = "floorReadEveryFile"
REFRESH = "editorRefresh"
SAVE = "saveOrder"
SAVE_BY_NAMES = "saveOrderByNames"
READ_BUDGETED = (REFRESH, SAVE, SAVE_BY_NAMES)
MAX_REFRESH_RATIO = 2.0
COPY = "guardedCopy"
ADD = "addScenesToDevice"
MAX_ADD_RATIO = 1.5
READ_FILES = "readDeviceFilesFloor"
BACKUP = "backUpFullDevice"
MAX_BACKUP_RATIO = 1.5
WRITE_FILES = "guardedWriteDeviceFiles"
RESTORE = "restoreFullDevice"
MAX_RESTORE_RATIO = 1.5

# Benchmarks judged against a floor of their own: the row label, the floor and its short name,
# the judged benchmark, the time its budget compares (the one that counts the real cost) and the
# budget.
FLOORED = (
    ("100 scenes added", COPY, "copy", ADD, "real_time", MAX_ADD_RATIO),
    ("full device", READ_FILES, "read", BACKUP, "cpu_time", MAX_BACKUP_RATIO),
    ("full device", WRITE_FILES, "write", RESTORE, "real_time", MAX_RESTORE_RATIO),
)
TIME_NAMES = {"real_time": "wall", "cpu_time": "CPU"}


def load_runs(path):
    with open(path, encoding="utf-8") as handle:
        report = json.load(handle)
    runs = {}
    for entry in report.get("benchmarks", []):
        name = entry.get("run_name", entry["name"])
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") != "median":
                continue
        elif name in runs:
            continue  # repetitions without aggregates: keep the first
        runs[name] = entry
    return report.get("context", {}), runs


def split_name(name):
    name = name.removesuffix("/real_time")
    benchmark, _, argument = name.partition("/files:")
    return benchmark, int(argument) if argument else None


def ms(entry, key):
    return entry[key] * UNIT_TO_MS[entry.get("time_unit", "ns")]


def format_ms(value):
    if value >= 100:
        return f"{value:.0f}"
    if value >= 1:
        return f"{value:.2f}"
    return f"{value:.4f}"


def main(argv):
    if len(argv) != 2:
        print(f"usage: {argv[0]} bench_device.json", file=sys.stderr)
        return 1
    context, runs = load_runs(argv[1])

    by_size = {}
    unsized = []
    for name, entry in runs.items():
        benchmark, size = split_name(name)
        if size is None:
            unsized.append((benchmark, entry))
        else:
            by_size.setdefault(size, []).append((benchmark, entry))

    print("| files | benchmark | time (ms) | CPU (ms) | × floor | files read |")
    print("|---:|---|---:|---:|---:|---:|")
    misses = []
    for size in sorted(by_size):
        entries = by_size[size]
        floor = next((e for b, e in entries if b == FLOOR), None)
        floor_cpu = ms(floor, "cpu_time") if floor else None
        for benchmark, entry in entries:
            cpu = ms(entry, "cpu_time")
            ratio = f"{cpu / floor_cpu:.2f}" if floor_cpu else "n/a"
            reads = entry.get("files_read")
            reads_text = f"{reads:.0f}" if reads is not None else "n/a"
            print(f"| {size} | {benchmark} | {format_ms(ms(entry, 'real_time'))} | {format_ms(cpu)} "
                  f"| {ratio} | {reads_text} |")
            if benchmark in READ_BUDGETED and reads is not None and reads > size + 2:
                misses.append(f"{benchmark} at {size} files read {reads:.0f} files (budget {size + 2})")
        largest = max(by_size)
        if size == largest and floor_cpu:
            refresh = next((e for b, e in entries if b == REFRESH), None)
            if refresh and ms(refresh, "cpu_time") > MAX_REFRESH_RATIO * floor_cpu:
                misses.append(f"{REFRESH} at {size} files costs {ms(refresh, 'cpu_time') / floor_cpu:.2f} "
                              f"times the floor (budget {MAX_REFRESH_RATIO:.0f})")
    unsized_runs = dict(unsized)
    checked = []
    for label, floor_name, floor_short, judged, key, budget in FLOORED:
        floor = unsized_runs.get(floor_name)
        for benchmark in (floor_name, judged):
            entry = unsized_runs.get(benchmark)
            if entry is None:
                continue
            # The time the budget compares first, then the other.
            ratios = [f"{ms(entry, k) / ms(floor, k):.2f} {TIME_NAMES[k]}"
                      for k in (key, "cpu_time" if key == "real_time" else "real_time")] if floor else []
            ratio = f"{', '.join(ratios)} × {floor_short}" if floor else "n/a"
            print(f"| {label} | {benchmark} | {format_ms(ms(entry, 'real_time'))} "
                  f"| {format_ms(ms(entry, 'cpu_time'))} | {ratio} | |")
        entry = unsized_runs.get(judged)
        if floor and entry:
            checked.append(f"{judged} at most {budget}× {floor_name} ({TIME_NAMES[key]} time)")
            if ms(entry, key) > budget * ms(floor, key):
                misses.append(f"{judged} costs {ms(entry, key) / ms(floor, key):.2f} times "
                              f"{floor_name} in {TIME_NAMES[key]} time (budget {budget})")
    floored = {name for group in FLOORED for name in (group[1], group[3])}
    for benchmark, entry in sorted(unsized):
        if benchmark in floored:
            continue
        reads = entry.get("files_read")
        reads_text = f"{reads:.0f}" if reads is not None else "n/a"
        print(f"| packaged set | {benchmark} | {format_ms(ms(entry, 'real_time'))} "
              f"| {format_ms(ms(entry, 'cpu_time'))} | | {reads_text} |")

    print()
    if context:
        print(f"Run {context.get('date', '')} on {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz, load average "
              f"{', '.join(f'{x:.2f}' for x in context.get('load_avg', []))}; "
              f"build type: {context.get('build_type', 'unknown')}.")
    if misses:
        for miss in misses:
            print(f"BUDGET MISSED: {miss}")
        return 2
    print("Budgets hold: refresh and save read at most F + 2 files at every size, "
          f"and the refresh costs at most {MAX_REFRESH_RATIO:.0f}× the floor at {max(by_size) if by_size else '?'} files"
          + "".join(f"; {text}" for text in checked) + ".")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
