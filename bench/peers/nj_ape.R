# Peer timing of clustering_bench's BM_neighjoin/2000: ape's nj on the Euclidean distances of a
# 2,000 x 20 standard normal matrix, distances given. Run: Rscript bench/peers/nj_ape.R
suppressMessages(library(ape))
set.seed(2)
d <- dist(matrix(rnorm(2000 * 20), 2000, 20))
times <- replicate(3, system.time(t <- nj(d))[["elapsed"]])
cat(sprintf("ape %s nj, 2000 rows: median %.3f s (runs: %s)\n", as.character(packageVersion("ape")),
            median(times), paste(sprintf("%.3f", times), collapse = " ")))
