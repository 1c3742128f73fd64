# Peer timings for the point-pattern benchmarks (bench/spatial_bench.cpp): spatstat's Kest with
# the isotropic correction on 5,000 uniform points (scaled to the 401 evaluations of a run) and
# density.ppp of 10,000 points on a 500 x 500 grid, Gaussian, edge = FALSE.
# Run: Rscript bench/peers/pointpattern_peer.R
suppressMessages(library(spatstat.explore))
set.seed(2)
W <- owin(c(0, 1000), c(0, 600))
X <- runifpoint(5000, W)
t <- system.time(Kest(X, rmax = 300, correction = "isotropic", nlarge = Inf))[["elapsed"]]
cat(sprintf("Kest isotropic, 5,000 points: %.2f s per evaluation, %.0f s for 401\n", t, 401 * t))
Y <- runifpoint(10000, W)
t <- system.time(density(Y, sigma = 50, edge = FALSE, dimyx = c(500, 500)))[["elapsed"]]
cat(sprintf("density.ppp Gaussian, 10,000 points, 500 x 500: %.2f s\n", t))
