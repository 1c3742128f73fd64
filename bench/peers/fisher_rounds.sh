#!/bin/sh
# Fisher's exact test: ours (association_bench) and R's fisher.test on the sparse 5 x 5 table of
# 117, interleaved round by round, and ours on the dense 5 x 5 table of 100, on one thread. R takes
# minutes on the dense table: R_DENSE=1 times it once at the end.
# Usage: fisher_rounds.sh path/to/association_bench [rounds, default 5]
set -eu
bench=$1
rounds=${2:-5}
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ours() { # seconds of one benchmark
  "$bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null | awk -F, 'NR > 1 { print $3 }'
}
theirs() { # elapsed seconds of fisher.test on one table
  Rscript "$here/fisher_sparse55.R" "$1" | sed -n 's/.*elapsed \([0-9.]*\) s.*/\1/p'
}
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(uptime)"
i=1
while [ "$i" -le "$rounds" ]; do
  a=$(ours BM_fexact_sparse_5x5_n117); echo "$a" >> "$tmp/ours_sparse"
  b=$(theirs sparse_5x5_n117); echo "$b" >> "$tmp/r_sparse"
  c=$(ours BM_fexact_5x5_n100); echo "$c" >> "$tmp/ours_dense"
  echo "round $i: sparse ours $a s, R $b s; dense ours $c s"
  i=$((i + 1))
done
os=$(median "$tmp/ours_sparse"); rs=$(median "$tmp/r_sparse"); od=$(median "$tmp/ours_dense")
echo "medians: sparse ours $os s, R $rs s, R / ours $(awk -v a="$rs" -v b="$os" 'BEGIN { printf "%.1f", a / b }'); dense ours $od s"
if [ "${R_DENSE:-0}" = 1 ]; then
  rd=$(theirs dense_5x5_n100)
  echo "dense R (once) $rd s, R / ours $(awk -v a="$rd" -v b="$od" 'BEGIN { printf "%.1f", a / b }')"
fi
echo "load after: $(uptime)"
