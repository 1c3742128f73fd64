#!/usr/bin/python3
"""Single-thread Euclidean and Bray-Curtis matrices against one core's AVX2 peak.

Interleaves, round by round, distances_bench (2000 rows of 100 columns, one worker) and the FMA
loop of fmapeak.cpp, and prints the medians of GFLOP/s and their ratio to the peak, over wall time
and over CPU time (on a shared machine CPU time is the steadier; both are reported).

Flops per pair and column: Euclidean 3 (difference, square, add to the sum); Bray-Curtis 4
(difference, add to the sum of absolute differences, sum of the two values, add to the sum of
sums; the absolute value is a sign-bit mask, not counted). Pairs: n(n-1)/2; the diagonal and the
per-pair division and square root are not counted.

usage: bench/peers/distances_peak.py BUILD_DIR [ROUNDS] [--all-threads] [--also OTHER_BENCH_BINARY]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
N, M = 2000, 100
PAIRS = N * (N - 1) // 2
FLOPS = {"euclidean": 3 * PAIRS * M, "braycurtis": 4 * PAIRS * M}


def run_bench(binary, threads):
    out = subprocess.run([binary, f"--benchmark_filter=BM_dist_(euclidean|braycurtis)/{threads}/",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        name = b["name"].split("/")[0].replace("BM_dist_", "")
        scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
        res[name] = (b["real_time"] * scale, b["cpu_time"] * scale)
    return res


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    build = args.pop(0)
    rounds = int(args.pop(0)) if args and args[0].isdigit() else 7
    allthreads = "--all-threads" in args
    binaries = {"ours": os.path.join(build, "bench", "distances_bench")}
    if "--also" in args:
        binaries["other"] = args[args.index("--also") + 1]
    tmp = tempfile.mkdtemp()
    peak_bin = os.path.join(tmp, "fmapeak")
    subprocess.run(["g++", "-O2", os.path.join(HERE, "fmapeak.cpp"), "-o", peak_bin], check=True)
    samples = {}  # (binary, threads, measure, clock) -> GFLOP/s or ms
    peak = {"wall": [], "cpu": []}
    for r in range(rounds):
        for label, binary in binaries.items():
            for threads in ([1, 0] if allthreads else [1]):
                for measure, (wall, cpu) in run_bench(binary, threads).items():
                    samples.setdefault((label, threads, measure, "wall"), []).append(wall)
                    samples.setdefault((label, threads, measure, "cpu"), []).append(cpu)
        w, c = map(float, subprocess.run([peak_bin], capture_output=True, text=True, check=True).stdout.split())
        peak["wall"].append(w)
        peak["cpu"].append(c)
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    pw, pc = statistics.median(peak["wall"]), statistics.median(peak["cpu"])
    print(f"rounds {rounds}, load average {' '.join(load)}")
    print(f"AVX2 FMA peak, one core: {pw:.1f} GFLOP/s (wall), {pc:.1f} GFLOP/s (CPU time)")
    for (label, threads, measure, clock), times in sorted(samples.items()):
        if clock != "wall":
            continue
        tw = statistics.median(times)
        tc = statistics.median(samples[(label, threads, measure, "cpu")])
        if threads == 1:
            gw, gc = FLOPS[measure] / tw / 1e9, FLOPS[measure] / tc / 1e9
            print(f"{label:6} {measure:10} 1 thread: {tw * 1e3:6.1f} ms, {gw:5.1f} GFLOP/s = {gw / pw:4.0%} of peak (wall);"
                  f" {tc * 1e3:6.1f} ms, {gc:5.1f} GFLOP/s = {gc / pc:4.0%} (CPU)")
        else:
            print(f"{label:6} {measure:10} all threads: {tw * 1e3:6.1f} ms wall")


if __name__ == "__main__":
    main()
