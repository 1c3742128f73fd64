#!/usr/bin/env bash
# One non-metric scaling run from a random start beside vegan::monoMDS from the very same start
# on the same Bray-Curtis dissimilarities (80 species along two gradients, 250, 500 and 1,000
# sites, and vegan's BCI of 50 plots), one thread each, interleaved round by round (default 5
# rounds). Ours: mds_bench BM_nmdsstart/<rows> with QARN_THREADS=1, the target ranks included;
# the peer: bench/peers/nmds_monomds.R. Prints per size the medians in ms, the ratio ours/peer,
# both stress-1 values and iterations, then the load average.
# Usage: bench/peers/nmds_monomds.sh [build directory] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-bench}
rounds=${2:-5}
bench=$build/bench/mds_bench
export QARN_THREADS=1 OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
sizes=(250 500 1000 50)
declare -A ours peer oursinfo peerinfo
ourrun() { # rows -> "ms stress1 iterations" (real time)
  "$bench" --benchmark_filter="BM_nmdsstart/$1\$" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); col[$i] = i } next }
             $1 ~ /BM_/ { t = $col["real_time"]; u = $col["time_unit"]; gsub(/"/, "", u)
                          if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
                          printf "%.1f %.6f %d\n", t, $col["stress1"], $col["run_iterations"]; exit }'
}
for ((r = 1; r <= rounds; r++)); do
  for M in "${sizes[@]}"; do
    read -r ms s it < <(ourrun "$M")
    ours[$M]+="$ms "
    oursinfo[$M]="$s $it"
    read -r ms s it < <(Rscript "$here/nmds_monomds.R" "$M")
    peer[$M]+="$ms "
    peerinfo[$M]="$s $it"
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-6s %10s %10s %7s %10s %10s %6s %6s\n' rows ours_ms peer_ms ratio ours_s1 peer_s1 ours_it peer_it
for M in "${sizes[@]}"; do
  o=$(echo "${ours[$M]}" | median)
  p=$(echo "${peer[$M]}" | median)
  read -r os oi <<< "${oursinfo[$M]}"
  read -r ps pi <<< "${peerinfo[$M]}"
  printf '%-6s %10.1f %10.1f %7.2f %10.5f %10.5f %6s %6s   ours: %s| peer: %s\n' "$M" "$o" "$p" "$(echo "$o / $p" | bc -l)" "$os" "$ps" \
    "$oi" "$pi" "${ours[$M]}" "${peer[$M]}"
done
uptime
