# Peer timings beside bench/changepoint_bench.cpp. No Debian package runs the same reversible-jump
# sampler, so the reference is strucchange::breakpoints (dynamic programming, BIC choice) on data
# of the same shape: 1,000 positions of 10 variables with three change points, each variable
# searched on its own; and optim(method = "Nelder-Mead") on the spiral objective of the 30-point
# logarithmic spiral. Run: Rscript bench/peers/changepoint_peer.R
suppressMessages(library(strucchange))
set.seed(1)
M <- 1000; N <- 10
seg <- (1:M > M / 4) + (1:M > M / 2) + (1:M > 3 * M / 4)
y <- sapply(1:N, function(j) ((seg * j) %% 3) + rnorm(M, 0, 0.5))
t <- system.time(bp <- lapply(1:N, function(j) breakpoints(y[, j] ~ 1)$breakpoints))
cat(sprintf("strucchange::breakpoints, 10 variables x 1000 positions: %.2f s\n", t[["elapsed"]]))
print(bp[[1]])

unwrap <- function(p) {
  for (i in 2:length(p)) {
    while (p[i] - p[i - 1] < -pi) p[i] <- p[i] + 2 * pi
    while (p[i] - p[i - 1] > pi) p[i] <- p[i] - 2 * pi
  }
  p
}
objective <- function(cen, x, y) {
  r <- sqrt((x - cen[1])^2 + (y - cen[2])^2)
  th <- unwrap(atan2(y - cen[2], x - cen[1]))
  f <- lm.fit(cbind(1, th), log(r))$coefficients
  sqrt(mean((r - exp(f[1] + f[2] * th))^2))
}
th <- seq(0, 4 * pi, length.out = 30); r <- exp(0.15 * th)
x <- 3 + r * cos(th); y2 <- -2 + r * sin(th)
reps <- 200
t <- system.time(for (k in 1:reps) o <- optim(c(2.9688800725761952, -1.9953054903532141), objective, x = x, y = y2,
                                              method = "Nelder-Mead", control = list(reltol = 1e-14, maxit = 5000)))
cat(sprintf("optim Nelder-Mead spiral centre: %.2f ms per fit (%d evaluations)\n", 1000 * t[["elapsed"]] / reps,
            o$counts[["function"]]))
