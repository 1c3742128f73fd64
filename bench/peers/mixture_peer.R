# Peer times for bench/mixture_bench.cpp: a five-component normal mixture of 100,000 values (the
# same means and spreads) fitted by mixtools::normalmixEM from one start of five random means (the
# program runs five), and by mclust's EM for unequal variances (Mclust, G = 5, "V", with its own
# hierarchical start). Run: Rscript bench/peers/mixture_peer.R
suppressMessages({library(mixtools); library(mclust)})
set.seed(2)
means <- c(2, 7, 13, 20, 30); sds <- c(0.8, 1.2, 1.5, 2, 2.5)
k <- rep(1:5, length.out = 100000)
x <- rnorm(100000, means[k], sds[k])
t1 <- system.time(invisible(capture.output(
  em <- normalmixEM(x, lambda = rep(0.2, 5), mu = runif(5, min(x), max(x)), sigma = rep(sd(x) / 5, 5),
                    epsilon = 1e-5, maxit = 10000))))
cat(sprintf("normalmixEM, one start: %.2f s (%d iterations)\n", t1[["elapsed"]], length(em$all.loglik)))
t2 <- system.time(m <- Mclust(x, G = 5, modelNames = "V", verbose = FALSE))
cat(sprintf("Mclust V, G = 5: %.2f s\n", t2[["elapsed"]]))
