# Peer timings of discriminant_bench's BM_Pls999Permutations and BM_CabfacLeaveOneOut, on data
# of the same shape: 999 relabellings of a two-block PLS of 500 rows x (20 + 20) by svd of the
# cross-covariance, and leave-one-out reconstruction of 300 rows x 50 variables with 4 factors
# (eigen, varimax, lm on the quadratic terms per fold). Run: Rscript bench/peers/pls_cabfac_peer.R
set.seed(2)
X <- matrix(rnorm(500 * 40), 500, 40)
X[, 21:40] <- X[, 21:40] + 0.5 * X[, 1:20]
C <- scale(X, scale = FALSE)
A <- C[, 1:20]; B <- C[, 21:40]
pls <- function() {
  d <- svd(crossprod(A, B) / 499, 0, 0)$d
  share <- d^2 / sum(d^2)
  count <- numeric(20)
  for (r in 1:999) {
    ds <- svd(crossprod(A[sample(500), ], B) / 499, 0, 0)$d
    count <- count + (ds^2 / sum(ds^2) >= share)
  }
  (count + 1) / 1000
}
env <- runif(300, 0, 30)
ab <- sapply(1:50, function(p) 100 * exp(-((env - 0.6 * p) / 5)^2) + 5 * runif(300))
W <- ab / sqrt(rowSums(ab^2))
quad <- function(x) {
  t <- x^2
  for (j in 1:3) for (l in (j + 1):4) t <- cbind(t, x[, j] * x[, l])
  cbind(t, x)
}
loo <- function() sapply(1:300, function(i) {
  Wt <- W[-i, ]
  V <- eigen(crossprod(Wt), symmetric = TRUE)$vectors[, 1:4]
  T <- varimax(Wt %*% V)$rotmat
  U <- V %*% T
  g <- lm(env[-i] ~ quad(Wt %*% U))
  sum(coef(g) * c(1, quad(W[i, , drop = FALSE] %*% U)))
})
for (task in list(list("PLS 999 permutations, 500 x (20 + 20)", pls),
                  list("CABFAC leave-one-out, 300 x 50, 4 factors", loo))) {
  times <- replicate(3, system.time(task[[2]]())[["elapsed"]])
  cat(sprintf("R %s %s: median %.3f s (runs: %s)\n", as.character(getRversion()), task[[1]],
              median(times), paste(sprintf("%.3f", times), collapse = " ")))
}
