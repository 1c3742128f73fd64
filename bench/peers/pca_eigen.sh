#!/usr/bin/env bash
# Ours against R, one thread each, interleaved round by round (default 7 rounds), medians in ms:
#   PCA 10,000 x 200 covariance   ordination_bench BM_pca/10000/200/0   R eigen(cov(X))
#   symmetric eigen 200 x 200     linalg_bench BM_eigensymmetric/200     R eigen(symmetric = TRUE)
# Ours run with QARN_THREADS=1; R with its BLAS threads capped at 1 (printed first: Debian's
# reference BLAS is single-threaded anyway). The load average is printed at the end.
# Usage: bench/peers/pca_eigen.sh [build directory] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
rounds=${2:-7}
bench=$build/bench
export QARN_THREADS=1 OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1
Rscript "$here/pca_eigen.R" blas
declare -A ours peer
ourtime() { # binary filter -> ms (real time)
  "$bench/$1" --benchmark_filter="$2" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 ~ /BM_/ { t = $3; u = $5; gsub(/"/, "", u); if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3; print t; exit }'
}
for ((r = 1; r <= rounds; r++)); do
  ours[pca]+="$(ourtime ordination_bench 'BM_pca/10000/200/0$') "
  ours[eigen]+="$(ourtime linalg_bench 'BM_eigensymmetric/200$') "
  while read -r name ms; do peer[$name]+="$ms "; done < <(Rscript "$here/pca_eigen.R" 2>/dev/null)
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-8s %10s %10s %8s\n' work ours_ms peer_ms ratio
for w in pca eigen; do
  o=$(echo "${ours[$w]}" | median)
  p=$(echo "${peer[$w]}" | median)
  printf '%-8s %10.2f %10.2f %8.2f   ours: %s| peer: %s\n' "$w" "$o" "$p" "$(echo "$o / $p" | bc -l)" "${ours[$w]}" "${peer[$w]}"
done
uptime
