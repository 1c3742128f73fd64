# Peer timing of clustering_bench's BM_upgma_euclidean/5000: R's hclust(method = "average") on
# the Euclidean distances of a 5,000 x 20 standard normal matrix, the distances included.
# Run: Rscript bench/peers/hclust_average.R
set.seed(2)
x <- matrix(rnorm(5000 * 20), 5000, 20)
times <- replicate(5, system.time(h <- hclust(dist(x), method = "average"))[["elapsed"]])
cat(sprintf("R %s hclust average, 5000 x 20 Euclidean (dist included): median %.3f s (runs: %s)\n",
            as.character(getRversion()), median(times), paste(sprintf("%.3f", times), collapse = " ")))
