# Peer timings (milliseconds, one line each) for bench/peers/pca_eigen.sh: R eigen(cov(X)) on the
# 10,000 x 200 PCA data and eigen(symmetric = TRUE) on a 200 x 200 cross-product matrix, the
# shapes of ordination_bench BM_pca/10000/200/0 and linalg_bench BM_eigensymmetric/200.
# "blas" prints the BLAS and LAPACK libraries R uses (the reference ones are single-threaded).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) && args[1] == "blas") {
  s <- sessionInfo()
  cat("BLAS:", s$BLAS, "\nLAPACK:", s$LAPACK, "\n")
  quit(save = "no")
}
set.seed(2)
M <- 10000; N <- 200
f <- matrix(rnorm(M * 3), M, 3)
X <- f[, 1 + (1:N) %% 3] * rep(1 + (1:N) %% 7, each = M) + matrix(rnorm(M * N), M, N)
B <- matrix(rnorm(200 * 200), 200, 200)
A <- crossprod(B)
# The expression is evaluated afresh each time (a plain argument would be evaluated once).
ms <- function(expr, reps) {
  e <- substitute(expr); env <- parent.frame()
  t <- system.time(for (r in 1:reps) eval(e, env))[["elapsed"]]
  1000 * t / reps
}
cat("pca", ms(eigen(cov(X)), 3), "\n")
cat("eigen", ms(eigen(A, symmetric = TRUE), 20), "\n")
