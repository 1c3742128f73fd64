# Peer timing for the allometric component benchmark: the same steps in R on 2,000 specimens of
# 100 landmarks in three groups (within-group centring, the direction, the projection, prcomp of
# the residuals), and the per-coordinate regressions with anova(lm(Y ~ x), test = "Wilks").
# Run: Rscript land2dCAC_peer.R
set.seed(7)
M <- 2000; k <- 100
size <- 1 + 4 * runif(M); ls <- log(size); g <- 1 + (1:M) %% 3
l <- 0:(k - 1)
Y <- t(sapply(1:M, function(i) as.vector(rbind(cos(0.06 * l) * (1 + 0.05 * ls[i] * sin(0.3 * l)) + 0.01 * rnorm(k),
                                              sin(0.06 * l) * (1 - 0.03 * ls[i]) + 0.01 * rnorm(k) + 0.02 * (i %% 3)))))
cac <- function(Y, s, g) {
  X <- Y - apply(Y, 2, function(c) ave(c, g))
  X <- scale(X, scale = FALSE)
  a <- crossprod(X, s); a <- a / sqrt(sum(a^2))
  R <- X - (X %*% a) %*% t(a)
  p <- prcomp(R)
  list(a = a, eig = p$sdev^2, scores = scale(Y, scale = FALSE) %*% cbind(a, p$rotation))
}
print(system.time(cac(Y, ls, g)))
print(system.time(anova(lm(Y ~ size), test = "Wilks")))
