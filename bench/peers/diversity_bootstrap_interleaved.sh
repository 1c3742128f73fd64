#!/bin/bash
# The diversity bootstrap (200 samples x 500 taxa x 9,999 replicates, one thread) of two builds,
# interleaved round by round: usage  diversity_bootstrap_interleaved.sh OLD_BENCH NEW_BENCH [ROUNDS]
# Prints each round's times, the medians, their ratio and the load.
old=$1 new=$2 rounds=${3:-5}
run() { QARN_THREADS=1 "$1" --benchmark_filter='BM_diversitybootstrap/200/' 2>/dev/null | awk '/BM_diversitybootstrap\/200/ {print $2}'; }
uptime
o=() n=()
for r in $(seq "$rounds"); do
  a=$(run "$old"); b=$(run "$new")
  o+=("$a"); n+=("$b")
  echo "round $r: old $a ms, new $b ms ($(uptime | sed 's/.*load average: //'))"
done
med() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
mo=$(med "${o[@]}") mn=$(med "${n[@]}")
echo "median old $mo ms, new $mn ms, new/old $(awk -v a="$mn" -v b="$mo" 'BEGIN {printf "%.3f", a / b}')"
uptime
