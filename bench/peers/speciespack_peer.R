# Gaussian species packing of bench/nonlinear_bench.cpp in R, on the same data: 500 taxa along 200
# samples, each fitted by minpack.lm::nlsLM from the window's starting values.
# Run: Rscript bench/peers/speciespack_peer.R
suppressMessages(library(minpack.lm))
samples <- 200; taxa <- 500
i <- 1:samples
g <- 100 * (i - 1) / (samples - 1)
ctl <- nls.lm.control(ftol = 1e-14, ptol = 1e-14, gtol = 1e-14, factor = 100, maxiter = 1000)
t0 <- proc.time()
for (t in 1:taxa) {
  u <- 100 * t / taxa; tol <- 5 + 10 * ((t * 7) %% 11) / 10; mx <- 10 + 50 * ((t * 3) %% 7) / 6
  v <- mx * exp(-(g - u)^2 / (2 * tol^2)) * (1 + 0.1 * sin(1.3 * i + t))
  v[v < 0.01] <- 0
  w <- sum(g * v) / sum(v)
  s <- sqrt(sum((g[v > 0] - w)^2) / sum(v > 0))
  try(nlsLM(v ~ a * exp(-(g - b)^2 / (2 * c^2)), start = list(a = max(v), b = w, c = s), control = ctl), silent = TRUE)
}
cat("R nlsLM species packing 500 taxa x 200 samples:", (proc.time() - t0)[["elapsed"]], "s\n")
