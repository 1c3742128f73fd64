#!/usr/bin/env bash
# Ours against the peers, interleaved round by round (default 5 rounds), medians in ms:
#   PCA 10,000 x 200 covariance        bench ordination_bench BM_pca/10000/200/0   R eigen(cov(X))
#   symmetric eigen 200 x 200          bench linalg_bench BM_eigensymmetric/200     R eigen(symmetric = TRUE)
#   real FFT 2^20                      bench fft_bench BM_fftreal                   numpy rfft
#   summary statistics of 1e6 values   bench univariate_bench BM_summarystatistics  base R
# Usage: bench/peers/linalg_fft_summary.sh [build directory] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
rounds=${2:-5}
bench=$build/bench
declare -A ours peer
ourtime() { # binary filter -> ms (real time)
  "$bench/$1" --benchmark_filter="$2" --benchmark_format=csv 2>/dev/null |
    awk -F, -v f="$2" 'NR > 1 && $1 ~ /BM_/ { t = $3; u = $5; gsub(/"/, "", u); if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3; print t; exit }'
}
for ((r = 1; r <= rounds; r++)); do
  ours[pca]+="$(ourtime ordination_bench 'BM_pca/10000/200/0$') "
  ours[eigen]+="$(ourtime linalg_bench 'BM_eigensymmetric/200$') "
  ours[fft]+="$(ourtime fft_bench 'BM_fftreal') "
  ours[summary]+="$(ourtime univariate_bench 'BM_summarystatistics') "
  while read -r name ms; do peer[$name]+="$ms "; done < <(Rscript "$here/linalg_fft_summary.R" 2>/dev/null)
  while read -r name ms; do peer[$name]+="$ms "; done < <(/usr/bin/python3 "$here/linalg_fft_summary.py")
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-8s %10s %10s %8s\n' work ours_ms peer_ms ratio
for w in pca eigen fft summary; do
  o=$(echo "${ours[$w]}" | median)
  p=$(echo "${peer[$w]}" | median)
  printf '%-8s %10.2f %10.2f %8.2f   ours: %s| peer: %s\n' "$w" "$o" "$p" "$(echo "$o / $p" | bc -l)" "${ours[$w]}" "${peer[$w]}"
done
