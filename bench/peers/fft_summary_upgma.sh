#!/usr/bin/env bash
# Ours against the peers on one thread, interleaved round by round (default 5 rounds), medians in ms:
#   real FFT 2^20                          fft_bench BM_fftreal            numpy rfft (fft_peer.py)
#   summary statistics of 1e6 values       univariate_bench BM_summarystatistics   base R (summary_peer.R)
#   UPGMA merging of 5,000 rows, distances ready
#                                          clustering_bench BM_pairgroup3/5000     hclust "average" on a dist (hclust_average.R)
# Every round runs both sides twice: as they are ("fresh"), and with glibc's malloc keeping the
# memory it frees ("kept": MALLOC_MMAP_THRESHOLD_ and friends). The peers allocate their results
# anew at each call, and on a loaded virtual machine the page faults of that fresh memory can cost
# more than the computation; "kept" times the computations themselves.
# Usage: bench/peers/fft_summary_upgma.sh [build directory] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
rounds=${2:-5}
bench=$build/bench
export QARN_THREADS=1 OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1
kept="MALLOC_MMAP_THRESHOLD_=4294967296 MALLOC_TRIM_THRESHOLD_=68719476736 MALLOC_TOP_PAD_=268435456"
declare -A ours peer
ourtime() { # env binary filter -> ms (real time), after a warm-up as the peers have one
  env $1 "$bench/$2" --benchmark_filter="$3" --benchmark_min_warmup_time=0.3 --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 ~ /BM_/ { t = $3; u = $5; gsub(/"/, "", u); if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3; print t; exit }'
}
echo "start: $(uptime)"
for ((r = 1; r <= rounds; r++)); do
  for mode in fresh kept; do
    e=X=1
    [[ $mode == kept ]] && e=$kept
    ours[fft-$mode]+="$(ourtime "$e" fft_bench 'BM_fftreal') "
    ours[summary-$mode]+="$(ourtime "$e" univariate_bench 'BM_summarystatistics') "
    ours[upgma-$mode]+="$(ourtime "$e" clustering_bench 'BM_pairgroup3/5000$') "
    while read -r name ms _; do peer[$name-$mode]+="$ms "; done < <(env $e /usr/bin/python3 "$here/fft_peer.py")
    while read -r name ms _; do peer[$name-$mode]+="$ms "; done < <(env $e Rscript "$here/summary_peer.R" 2>/dev/null)
    while read -r name ms _; do peer[$name-$mode]+="$ms "; done < <(env $e Rscript "$here/hclust_average.R" 1 2>/dev/null)
  done
done
echo "end:   $(uptime)"
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-14s %10s %10s %8s\n' work ours_ms peer_ms ratio
for w in fft summary upgma; do
  for mode in fresh kept; do
    o=$(echo "${ours[$w-$mode]}" | median)
    p=$(echo "${peer[$w-$mode]}" | median)
    printf '%-14s %10.2f %10.2f %8.3f   ours: %s| peer: %s\n' "$w-$mode" "$o" "$p" "$(echo "$o / $p" | bc -l)" "${ours[$w-$mode]}" "${peer[$w-$mode]}"
  done
done
