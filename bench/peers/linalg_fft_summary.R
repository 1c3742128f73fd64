# Peer timings (milliseconds, one line each) for the PCA, symmetric eigen and summary statistics
# benchmarks: R eigen(cov(X)) on 10,000 x 200, eigen(symmetric = TRUE) on 200 x 200, and the
# fifteen summary statistics of 1,000,000 values as the summary window computes them.
set.seed(2)
M <- 10000; N <- 200
f <- matrix(rnorm(M * 3), M, 3)
X <- f[, 1 + (1:N) %% 3] * rep(1 + (1:N) %% 7, each = M) + matrix(rnorm(M * N), M, N)
B <- matrix(rnorm(200 * 200), 200, 200)
A <- crossprod(B)
x <- 10 + 3 * rnorm(1e6)
summ <- function(x) {
  x <- sort(x[!is.na(x)])
  n <- length(x); s <- sum(x); m <- s / n; v <- var(x); sd <- sqrt(v)
  q <- quantile(x, c(0.25, 0.5, 0.75), type = 6)
  z <- (x - m) / sd
  sk <- n / ((n - 1) * (n - 2)) * sum(z^3)
  ku <- n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * sum(z^4) - 3 * (n - 1)^2 / ((n - 2) * (n - 3))
  gm <- if (all(x > 0)) exp(mean(log(x))) else 0
  c(n, x[1], x[n], s, m, sd / sqrt(n), v, sd, q, sk, ku, gm, 100 * sd / m)
}
# The expression is evaluated afresh each time (a plain argument would be evaluated once).
ms <- function(expr, reps) {
  e <- substitute(expr); env <- parent.frame()
  t <- system.time(for (r in 1:reps) eval(e, env))[["elapsed"]]
  1000 * t / reps
}
cat("pca", ms(eigen(cov(X)), 1), "\n")
cat("eigen", ms(eigen(A, symmetric = TRUE), 20), "\n")
cat("summary", ms(summ(x), 3), "\n")
