# Peer timings for the exact rank tests and the distance matrices: Rscript rankdistance.R <work>
# prints the milliseconds of one run of <work> (the mean over enough repeats to last a while).
suppressMessages(library(vegan))
args <- commandArgs(trailingOnly = TRUE)
work <- args[1]
set.seed(3)
x <- rnorm(13, 10, 3); y <- rnorm(13, 11, 3)
a <- rnorm(22, 10, 3); b <- rnorm(22, 9.2, 3)
# Counts with 60 % presences, 2000 rows of 100 columns, as the benchmark's.
X <- matrix(ifelse(runif(2000 * 100) < 0.6, 1 + floor(runif(2000 * 100) * 20), 0), 2000, 100)
run <- switch(work,
  mannwhitney = function() wilcox.test(x, y, exact = TRUE)$p.value,
  signedrank = function() wilcox.test(a, b, paired = TRUE, exact = TRUE)$p.value,
  euclidean = function() dist(X),
  braycurtis = function() vegdist(X, "bray"),
  gower = function() vegdist(X, "gower"),
  correlation = function() 1 - cor(t(X)),
  sort = function() sort(v),
  stop("unknown work ", work))
if (work == "sort") v <- rnorm(2^20)
invisible(run())
repeats <- 1
repeat {
  elapsed <- system.time(for (i in seq_len(repeats)) run())[["elapsed"]]
  if (elapsed >= 0.5) break
  repeats <- repeats * 4
}
cat(sprintf("%.6f\n", 1000 * elapsed / repeats))
