# The peer's time for what bench/mds_bench.cpp measures (run: Rscript bench/peers/mds_peer.R):
# one vegan::monoMDS run (2 dimensions, one random start, its default settings) on the
# Bray-Curtis distances of the same 500 rows, and cmdscale of 1,000 and 3,000 rows. With the
# argument "monomds" only the monoMDS line, in milliseconds (bench/peers/mds_interleaved.sh).
suppressMessages(library(vegan))
gradient <- function(M, N = 30) {
  x <- matrix(0, M, N)
  for (i in 1:M) {
    g <- 10 * (i - 1) / (M - 1)
    for (j in 1:N) {
      opt <- 10 * (j - 1) / (N - 1)
      x[i, j] <- floor(30 * exp(-(g - opt)^2 / 2) + ((i * 7919 + j * 104729) %% 13) / 4)
    }
  }
  x
}
d <- vegdist(gradient(500), "bray")
set.seed(7)
start <- matrix(runif(500 * 2), 500, 2)
if (identical(commandArgs(TRUE), "monomds")) {
  t <- system.time(fit <- monoMDS(d, y = start, k = 2))
  cat(sprintf("monomds %.1f %.4f %d\n", 1000 * t[["elapsed"]], fit$stress, fit$iters))
  quit(save = "no")
}
reps <- 5
t <- system.time(for (r in 1:reps) fit <- monoMDS(d, y = start, k = 2))
cat(sprintf("monoMDS, 500 rows, one start: %.3f s (stress %.4f, %d iterations)\n", t[["elapsed"]] / reps, fit$stress, fit$iters))
for (M in c(1000, 3000)) {
  D <- vegdist(gradient(M), "bray")
  t <- system.time(cmdscale(D, k = 2, eig = TRUE))
  cat(sprintf("cmdscale, %d rows: %.3f s\n", M, t[["elapsed"]]))
}
