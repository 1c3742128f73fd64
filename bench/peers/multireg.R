# Peer timings of BM_multipleregression, BM_multivariatemultiple and BM_glim: lm with summary on
# 100,000 rows x 50 columns; lm of 5 dependents on 20 independents with car::Anova type III; glm of
# 100,000 points for the four families with their usual links.
suppressMessages(library(car))
set.seed(1)
n <- 100000
X <- matrix(rnorm(n * 50), n, 50)
y <- 1 + X %*% (0.1 * (2:51)) + rnorm(n)
t <- system.time(for (i in 1:5) s <- summary(lm(y ~ X)))[["elapsed"]] / 5
cat("lm 100000 x 50:", t, "s\n")

X20 <- X[, 1:20]
Y <- sapply(1:5, function(j) y * 0.5 + rnorm(n))
t <- system.time(Anova(lm(Y ~ X20), type = "III", test.statistic = "Wilks"))[["elapsed"]]
cat("mlm 5 on 20 with drop-one tests:", t, "s\n")

x <- 10 + 3 * rnorm(n)
eta <- 0.1 * (x - 10)
u <- runif(n)
ys <- list(gaussian = 2 + 0.5 * x + rnorm(n), Gamma = 1 / (0.5 + 0.02 * x) * (0.5 + u),
           binomial = as.numeric(u < 1 / (1 + exp(-eta))), poisson = floor(exp(1 + eta) * 2 * u))
fams <- list(gaussian("identity"), Gamma("inverse"), binomial("logit"), poisson("log"))
for (k in 1:4) {
  yk <- ys[[k]]
  t <- system.time(for (i in 1:5) glm(yk ~ x, family = fams[[k]]))[["elapsed"]] / 5
  cat("glm", names(ys)[k], ":", t, "s\n")
}
