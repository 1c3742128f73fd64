# Peer timing for bench/bigsheet_bench.cpp: R's data.table sorts and writes the same sheets, a
# million rows by 10 columns and 100,000 rows by 200 (whole numbers and decimals in turn), by the
# second column, then writes them as tab-separated text. One round; prints the seconds of each.
# Run: Rscript bench/peers/bigsheet_peer.R
suppressMessages(library(data.table))
setDTthreads(1)
for (shape in list(c(1000000, 10), c(100000, 200))) {
  rows <- shape[1]
  cols <- shape[2]
  d <- as.data.table(lapply(seq_len(cols), function(c) {
    x <- ((seq_len(rows) * 7919 + c * 104729) %% 1000003)
    if (c %% 2 == 1) x / 1000 else x %% 100000
  }))
  f <- tempfile(fileext = ".txt")
  sorted <- system.time(setorderv(d, names(d)[2]))[["elapsed"]]
  written <- system.time(fwrite(d, f, sep = "\t"))[["elapsed"]]
  cat(sprintf("R data.table %dx%d: sort %.3f s, write %.3f s (%.0f MB)\n", rows, cols, sorted, written, file.size(f) / 1e6))
  unlink(f)
}
