# Peer timing (milliseconds) of univariate_bench's BM_summarystatistics: the fifteen summary
# statistics of 1,000,000 values as the summary window computes them (known values, sort, the
# statistics; the window also writes their texts). Prints "summary <ms>".
set.seed(2)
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
invisible(summ(x)) # warm-up
reps <- 5
t <- system.time(for (r in 1:reps) summ(x))[["elapsed"]]
cat("summary", 1000 * t / reps, "\n")
