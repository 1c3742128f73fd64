# Peer timing of clustering_bench's BM_pairgroup3/5000 (UPGMA merging alone): R's
# hclust(method = "average") on the ready Euclidean distances of a 5,000 x 20 standard normal
# matrix; dist() is computed once, outside the timing. Prints one line, "upgma <median ms>", with
# the single runs after it. Run: Rscript bench/peers/hclust_average.R [runs]
args <- commandArgs(trailingOnly = TRUE)
runs <- if (length(args) > 0) as.integer(args[1]) else 5
set.seed(2)
x <- matrix(rnorm(5000 * 20), 5000, 20)
d <- dist(x)
h <- hclust(d, method = "average") # warm-up
times <- replicate(runs, system.time(h <- hclust(d, method = "average"))[["elapsed"]])
cat("upgma", 1000 * median(times), "#", sprintf("%.0f", 1000 * times), "\n")
