#!/usr/bin/env bash
# Opening a CSV of 1,000,000 rows (about 107 MB, the file of bench/textopen_bench.cpp): ours through
# the main window up to the imported sheet, data.table's fread on all cores and R's read.csv of the
# same file, interleaved round by round (5 rounds), with the longest hold of our window and the
# machine's load.
# Run from the build directory of a Release build with QARN_BENCH=ON:
#   ../bench/peers/textopen_peer.sh [rounds]
set -euo pipefail
rounds=${1:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$dir/million.csv
# The file as the benchmark writes it, written once by R here and read by both.
Rscript -e "
r <- 1:1000000; k <- r * 7919 %% 100003
d <- data.frame(a = sprintf('%.6f', k / 7), b = sprintf('%.5f', k / 13), c = k %% 1000, d = sprintf('%.4f', k / 3),
                e = sprintf('%.7f', k / 101), f = k %% 97, g = sprintf('%.3f', k / 1.7), h = sprintf('%.6f', k / 11),
                site = paste0('s', k %% 50))
for (n in c('a', 'b', 'd', 'e', 'g', 'h')) d[[n]] <- noquote(d[[n]])
write.csv(d, '$file', quote = c(9))" >/dev/null
ls -l "$file" | awk '{printf "file: %.1f MB\n", $5 / 1e6}'
for ((i = 1; i <= rounds; i++)); do
  QT_QPA_PLATFORM=offscreen QARN_TEXTOPEN_FILE=$file bench/textopen_bench --benchmark_filter='atonce:0' 2>&1 |
    grep 'dialog shown' | sed "s/^/round $i ours: /"
  Rscript -e "suppressMessages(library(data.table)); setDTthreads(0)
t <- system.time(x <- fread('$file'))[['elapsed']]; cat(sprintf('round $i fread (%d threads): %.2f s, %d rows\n', getDTthreads(), t, nrow(x)))"
  Rscript -e "t <- system.time(x <- read.csv('$file'))[['elapsed']]; cat(sprintf('round $i R read.csv: %.2f s, %d rows\n', t, nrow(x)))"
  echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
done
