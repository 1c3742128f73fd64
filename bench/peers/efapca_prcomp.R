# Peer timings for the EFA PCA benchmarks: prcomp on a 2,000 x 120 coefficient matrix, and 1,000
# bootstrap replicates of prcomp on 200 x 120 (each replicate matched by nothing: the decomposition
# alone). Run: Rscript efapca_prcomp.R
set.seed(1)
X <- matrix(rnorm(2000 * 120), 2000) %*% diag(1 / (1:120))
print(system.time(prcomp(X, scale. = FALSE)))
Y <- X[1:200, ]
print(system.time(for (b in 1:1000) prcomp(Y[sample(200, replace = TRUE), ], scale. = FALSE)))
