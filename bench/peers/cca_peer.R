# The peer of BM_cca and BM_ccapermutation (bench/ordination_bench.cpp): vegan::cca and
# anova.cca with 999 permutations on the same 200 x 100 table against 5 variables.
# Run: Rscript cca_peer.R
suppressMessages(library(vegan))
N <- 200; M <- 5; P <- 100
X <- matrix(0, N, M); Y <- matrix(0, N, P)
for (i in 1:N) {
  for (e in 1:M) X[i, e] <- ((i * (e + 3) * 37 + e * 101) %% 97) / 10
  g <- X[i, 1] + 0.5 * X[i, 2]
  for (j in 1:P) Y[i, j] <- floor(20 * exp(-(g - j * 14 / P)^2 / 4)) + ifelse((i + 3 * j) %% 4 == 0, 1, 0)
}
env <- as.data.frame(X)
t1 <- system.time(for (k in 1:10) m <- cca(Y ~ ., data = env))["elapsed"] / 10
cat(sprintf("cca: %.1f ms; eigenvalues %s\n", 1000 * t1, paste(sprintf("%.6g", m$CCA$eig), collapse = " ")))
set.seed(1)
t2 <- system.time(a <- anova(m, permutations = 999))["elapsed"]
cat(sprintf("anova.cca, 999 permutations: %.0f ms; p = %.4g\n", 1000 * t2, a$`Pr(>F)`[1]))
