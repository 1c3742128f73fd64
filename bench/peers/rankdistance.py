#!/usr/bin/env python3
"""Ours against the peers for the exact rank tests, the distance matrices, the sort and the tapers:
five rounds, ours and the peer interleaved in each, the median of each side and their ratio.
Run from the build folder's parent: /usr/bin/python3 bench/peers/rankdistance.py [build]"""
import json
import os
import statistics
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build"
here = os.path.dirname(os.path.abspath(__file__))

# (label, our benchmark binary, benchmark name, peer command)
rows = [
    ("exact Mann-Whitney p, 13 + 13", "twosample_bench", "BM_mannwhitexact", ["Rscript", "rankdistance.R", "mannwhitney"]),
    ("exact signed-rank p, 22 pairs", "twosample_bench", "BM_wilcoxonexact", ["Rscript", "rankdistance.R", "signedrank"]),
    ("Euclidean 2000 x 100", "distances_bench", "BM_dist_euclidean/0/real_time", ["Rscript", "rankdistance.R", "euclidean"]),
    ("Bray-Curtis 2000 x 100", "distances_bench", "BM_dist_braycurtis/0/real_time", ["Rscript", "rankdistance.R", "braycurtis"]),
    ("Gower 2000 x 100", "distances_bench", "BM_dist_gower/0/real_time", ["Rscript", "rankdistance.R", "gower"]),
    ("correlation 2000 x 100", "distances_bench", "BM_dist_correlation/0/real_time", ["Rscript", "rankdistance.R", "correlation"]),
    ("sort 2^20 (R sort)", "numerics_bench", "BM_sortvector/1048576", ["Rscript", "rankdistance.R", "sort"]),
    ("dpss 100,000 x 7 (scipy)", "multitaper_bench", "BM_dpsstapers/100000", ["/usr/bin/python3", "tapers.py", "dpss"]),
]
single = {  # the same matrices on one worker, for reference
    "Euclidean 2000 x 100": "BM_dist_euclidean/1/real_time",
    "Bray-Curtis 2000 x 100": "BM_dist_braycurtis/1/real_time",
    "Gower 2000 x 100": "BM_dist_gower/1/real_time",
    "correlation 2000 x 100": "BM_dist_correlation/1/real_time",
}

def ours(binary, name):
    out = subprocess.run([os.path.join(build, "bench", binary), "--benchmark_filter=^%s$" % name.replace("/", "/"),
                          "--benchmark_format=json", "--benchmark_min_time=0.5"],
                         check=True, capture_output=True, text=True).stdout
    bench = json.loads(out)["benchmarks"][0]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench["time_unit"]]
    return bench["real_time"] * scale

def peer(command):
    return float(subprocess.run(command, cwd=here, check=True, capture_output=True, text=True).stdout.split()[-1])

results = {label: ([], [], []) for label, *_ in rows}
for round in range(5):
    for label, binary, name, command in rows:
        results[label][0].append(ours(binary, name))
        results[label][1].append(peer(command))
        if label in single:
            results[label][2].append(ours(binary, single[label]))
print("| work | ours (ms) | peer (ms) | ours / peer | ours on one thread (ms) |")
print("|---|---|---|---|---|")
for label, *_ in rows:
    o, p, s = (statistics.median(v) if v else float("nan") for v in results[label])
    print("| %s | %.4g | %.4g | %.2f | %s |" % (label, o, p, o / p, "%.4g" % s if label in single else ""))
