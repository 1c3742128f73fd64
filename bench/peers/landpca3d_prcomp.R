# Peer timing for the 3-D relative warps benchmark: prcomp on 1,000 specimens of 100 landmarks in
# three dimensions (a 1,000 x 300 matrix of noisy copies of one shape). Run: Rscript landpca3d_prcomp.R
set.seed(1)
k <- 100
base <- as.vector(t(cbind(cos(0.3 * (0:(k - 1))), sin(0.3 * (0:(k - 1))), 0.1 * (0:(k - 1)))))
X <- t(replicate(1000, base * runif(1, 0.5, 1.5) + rnorm(3 * k, sd = 0.02)))
print(system.time(for (r in 1:5) prcomp(X, scale. = FALSE)) / 5)
