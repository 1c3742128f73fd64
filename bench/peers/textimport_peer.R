# Peer timing for BM_importtext_50MB in bench/textimport_bench.cpp: R's read.delim of the same
# 50 MB tab-separated file (a row name, then 20 numbers per line), once as text cells (as our
# sheet keeps them) and once with numeric columns. Run: Rscript bench/peers/textimport_peer.R
target <- 50 * 2^20
r <- 1:600000
line <- paste0("sample", r)
for (c in 0:19) line <- paste0(line, "\t", (r * 31 + c * 7) %% 1000, ".", c %% 10)
bytes <- cumsum(nchar(line) + 2)
line <- line[seq_len(which(bytes >= target)[1])]
f <- tempfile(fileext = ".txt")
writeLines(line, f, sep = "\r\n")
for (classes in c("character", NA)) {
  times <- replicate(3, system.time(x <- read.delim(f, header = FALSE, colClasses = classes, quote = "",
                                                     comment.char = ""))[["elapsed"]])
  cat(sprintf("read.delim %s (%.1f MB, %d lines): median %.0f ms\n", if (is.na(classes)) "numeric" else "text",
              file.size(f) / 2^20, length(line), 1000 * median(times)))
}
unlink(f)
