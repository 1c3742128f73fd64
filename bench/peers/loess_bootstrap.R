# The LOESS bootstrap's work in R, for BM_loessbootstrap: 999 residual-resampled lowess runs on
# 5,000 points (iter = 2, delta = 0, f = 0.2). Run: Rscript bench/peers/loess_bootstrap.R
set.seed(1)
n <- 5000
x <- (1:n) * 0.01
y <- sin(x) + rnorm(n)
t0 <- proc.time()
fit <- lowess(x, y, f = 0.2, iter = 2, delta = 0)
res <- y - fit$y
reps <- matrix(0, n, 999)
for (r in 1:999) {
  ystar <- fit$y + sample(res - mean(res), n, replace = TRUE)
  reps[, r] <- lowess(x, ystar, f = 0.2, iter = 2, delta = 0)$y
}
lo <- apply(reps, 1, quantile, 0.025)
cat("R lowess bootstrap 999 x 5000 (delta = 0):", (proc.time() - t0)[["elapsed"]], "s\n")
