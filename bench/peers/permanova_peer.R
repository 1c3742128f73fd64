# Peer timings of the PERMANOVA and Mantel benchmarks (bench/permanova_bench.cpp): vegan::adonis2
# of n x 10 normal values in 4 groups and vegan::mantel of n objects, 9,999 permutations each.
# Run: Rscript permanova_peer.R [all]; the sizes of 1,000 (about two and four minutes here) only
# with "all".
suppressMessages(library(vegan))
all <- identical(commandArgs(TRUE), "all")
set.seed(1)
for (n in if (all) c(200, 1000) else 200) {
  x <- matrix(rnorm(n * 10), n)
  g <- factor((0:(n - 1)) %% 4)
  d <- dist(x)
  t <- system.time(adonis2(d ~ g, permutations = 9999, parallel = 1))[["elapsed"]]
  cat(sprintf("vegan::adonis2 n = %d: %.2f s\n", n, t))
}
n <- if (all) 1000 else 200
x1 <- dist(matrix(rnorm(n * 10), n)); x2 <- dist(matrix(rnorm(n * 10), n))
t <- system.time(mantel(x1, x2, permutations = 9999, parallel = 1))[["elapsed"]]
cat(sprintf("vegan::mantel n = %d: %.2f s\n", n, t))
