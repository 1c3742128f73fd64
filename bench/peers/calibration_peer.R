# Peer timings of mat_bench: the same shapes and recipe of data (2,000 modern and 500 downcore
# samples of 100 taxa; WA-PLS on 1,000 modern samples), R's own random numbers.
#   - squared chord dissimilarities: vegan::vegdist "hellinger" (squared) over all 2,500 rows
#   - the modern analog estimates (5 analogs, equal weights, 10% threshold) with leave-one-out,
#     in base R on those dissimilarities
#   - WA-PLS with 5 components and leave-one-out, the algorithm written out in R with lm
#     (as in tests/fixtures/regression/calibration_peer.R); no packaged WA-PLS on Debian
suppressMessages(library(vegan))
set.seed(1)
counts <- function(n, ntax) {
  e <- 30 * runif(n)
  opt <- 30 * (1:ntax) / ntax
  m <- outer(e, opt, function(a, b) 20 * exp(-(a - b)^2 / 50))
  y <- floor(m * 2 * matrix(runif(n * ntax), n)) + 1
  y[matrix(runif(n * ntax), n) < 0.33] <- 0
  list(y = y, e = e)
}
m <- counts(2000, 100); p <- counts(500, 100)
P <- rbind(m$y, p$y); P <- P / rowSums(P)
t <- system.time(D <- as.matrix(vegdist(P, "hellinger"))^2)[["elapsed"]]
cat("vegdist hellinger^2, 2500 x 100:", t, "s\n")
mat <- function(D, env, nmod, npal) {
  md <- D[1:nmod, 1:nmod]; cd <- D[nmod + 1:npal, 1:nmod]
  thr <- sort(md[lower.tri(md)])[floor(0.1 * nmod * (nmod - 1) / 2)]
  one <- function(d, drop) {
    if (drop > 0) { d[drop] <- Inf }
    o <- order(d)[1:5]; k <- o[d[o] <= thr]
    if (d[o[1]] > thr) env[o[1]] else mean(env[k])
  }
  list(loo = sapply(1:nmod, function(i) one(md[i, ], i)), pal = apply(cd, 1, one, drop = 0))
}
t <- system.time(r <- mat(D, m$e, 2000, 500))[["elapsed"]]
cat("analog estimates with leave-one-out:", t, "s\n")

wapls <- function(Y, x, ncomp) {
  R <- rowSums(Y); C <- colSums(Y); N <- sum(R)
  xbar <- sum(R * x) / N; xc <- x - xbar; r <- xc; allr <- NULL; allu <- NULL
  for (j in 1:ncomp) {
    u <- colSums(Y * r) / C
    r <- as.vector(Y %*% u) / R
    if (j > 1) for (e in 1:(j - 1)) { s <- sum(R * r * allr[, e]) / N; r <- r - s * allr[, e] }
    allr <- cbind(allr, r); allu <- cbind(allu, u)
    fit <- lm.wfit(cbind(1, allr), xc, R); beta <- fit$coefficients
    r <- xc - (fit$fitted.values)
  }
  list(b = beta[1] + as.vector(allu %*% beta[-1]), xbar = xbar)
}
w <- counts(1000, 100)
t <- system.time({
  full <- wapls(w$y, w$e, 5)
  loo <- sapply(1:1000, function(i) { f <- wapls(w$y[-i, ], w$e[-i], 5); sum(w$y[i, ] * f$b) / sum(w$y[i, ]) + f$xbar })
})[["elapsed"]]
cat("WA-PLS 5 components with leave-one-out, 1000 x 100:", t, "s\n")
