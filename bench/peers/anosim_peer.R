# Peer timing of the one-way ANOSIM benchmark: vegan::anosim, 9,999 permutations, n x 10 normal
# values in 4 groups. Run: Rscript anosim_peer.R
suppressMessages(library(vegan))
set.seed(1)
for (n in c(200)) {
  x <- matrix(rnorm(n * 10), n)
  g <- factor((0:(n - 1)) %% 4)
  t <- system.time(anosim(dist(x), g, permutations = 9999))[["elapsed"]]
  cat(sprintf("vegan::anosim n = %d: %.2f s\n", n, t))
}
