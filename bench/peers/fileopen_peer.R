# Peer timing for opening a 100,000 x 20 sheet: R's readRDS of the same data as
# BM_openQarn_100000x20 in bench/fileformats_bench.cpp (row colour, symbol and name, then 20
# numeric columns with the same values). Run: Rscript bench/peers/fileopen_peer.R
# Prints the median of 5 reads for the compressed (saveRDS's default) and the uncompressed file.
rows <- 100000
cols <- 20
r <- 3:(rows + 2)
d <- data.frame(colour = ifelse(r %% 3 != 0, "Black", "Red"),
                symbol = ifelse(r %% 5 != 0, "Dot", "Star"),
                name = paste("sample", r - 2),
                stringsAsFactors = FALSE)
for (c in 4:(cols + 3)) d[[paste0("C", c)]] <- ((r * 31 + c * 7) %% 1000) / 8
rownames(d) <- as.character(r - 2)
for (compress in c(TRUE, FALSE)) {
  f <- tempfile(fileext = ".rds")
  saveRDS(d, f, compress = compress)
  times <- replicate(5, system.time(x <- readRDS(f))[["elapsed"]])
  cat(sprintf("readRDS %s (%.1f MB): median %.1f ms\n", if (compress) "compressed" else "uncompressed",
              file.size(f) / 1e6, 1000 * median(times)))
  unlink(f)
}
