#!/bin/sh
# Rounds of bench/bigsheet_bench beside R's data.table (bigsheet_peer.R), interleaved so that both
# meet the same load. Run from the build directory: ../bench/peers/bigsheet_peer.sh [rounds]
rounds=${1:-5}
here=$(dirname "$0")
for round in $(seq 1 "$rounds"); do
  echo "round $round, load $(cut -d' ' -f1-3 /proc/loadavg)"
  for shape in 0 1; do
    # The menu commands R's rows compare with: both sorts, and Save and Save as (the own format).
    QARN_BIGSHEET_MENUS="Edit>Rearrange>Sort,File>Save" QT_QPA_PLATFORM=offscreen \
      ./bench/bigsheet_bench --benchmark_filter="BM_menus/wide:$shape/" 2>&1 | grep 'x[0-9]* '
  done
  Rscript "$here/bigsheet_peer.R"
done
