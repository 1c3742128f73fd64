# Peer timings for the Moran correlogram and quadrat-count benchmarks (bench/spatial_bench.cpp):
# spdep's moran.test (randomisation, binary weights, dnearneigh classes [(i - 1.5) w, (i - 0.5) w))
# for 10 classes of the same 10,000 points, and 9999 placements of the same 1,000 quadrat counts
# with tabulate(sample.int()). spdep takes long on 10,000 points (over 18 minutes unfinished in
# December 2026); a smaller n as argument times the first n of the same points.
# Run: Rscript bench/peers/spatautocorr_peer.R [n]
suppressMessages(library(spdep))
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) > 0) as.integer(args[1]) else 10000
i <- 1:n
x <- 1000 * ((i * 0.6180339887498949) %% 1)
y <- 600 * ((i * 0.7548776662466927) %% 1)
z <- sin(x / 150) + cos(y / 90) + 0.1 * sin(i * 1.7)
xy <- cbind(x, y)
t <- system.time({
  h <- chull(xy)
  w <- max(dist(xy[h, ])) / 10
  I <- numeric(10)
  for (k in 1:10) {
    nb <- dnearneigh(xy, max(0, (k - 1.5) * w), (k - 0.5) * w, bounds = c("GE", "LT"))
    lw <- nb2listw(nb, style = "B", zero.policy = TRUE)
    I[k] <- moran.test(z, lw, randomisation = TRUE, zero.policy = TRUE, adjust.n = FALSE)$estimate[[1]]
  }
})[["elapsed"]]
cat(sprintf("spdep moran.test, %d points, 10 classes: %.1f s\n", n, t))
cat("I:", format(I, digits = 6), "\n")
counts <- (0:999 * 7) %% 10
nq <- length(counts); T <- sum(counts)
Id <- nq * (sum(counts^2) - T) / (T^2 - T)
t <- system.time({
  hits <- 0
  for (r in 1:9999) {
    c <- tabulate(sample.int(nq, T, replace = TRUE), nq)
    if (abs(nq * (sum(c^2) - T) / (T^2 - T) - 1) > abs(Id - 1)) hits <- hits + 1
  }
})[["elapsed"]]
cat(sprintf("R permutation, 1,000 quadrats, 9999 placements: %.1f s (p = %g)\n", t, (hits + 1) / 10000))
