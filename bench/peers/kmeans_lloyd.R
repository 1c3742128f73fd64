# Peer timing of clustering_bench's BM_kmeans: R's kmeans (Lloyd) of 100,000 x 10 standard
# normal rows into 20 clusters. Run: Rscript bench/peers/kmeans_lloyd.R
set.seed(2)
x <- matrix(rnorm(100000 * 10), 100000, 10)
times <- replicate(3, system.time(k <- kmeans(x, centers = x[seq(1, 20 * 4999, 4999), ], algorithm = "Lloyd",
                                              iter.max = 10000))[["elapsed"]])
cat(sprintf("R %s kmeans Lloyd, 100000 x 10 into 20: median %.3f s (runs: %s)\n", as.character(getRversion()),
            median(times), paste(sprintf("%.3f", times), collapse = " ")))
