# Peer timing of survival_bench's BM_survival/100000: R survival's survfit of 10 groups of 10,000
# cases (exponential times rounded to two decimals, 70% events) and survdiff of groups 1 and 2.
# Run: Rscript bench/peers/survival.R
suppressMessages(library(survival))
set.seed(2)
g <- rep(1:10, each = 10000)
t <- round(rexp(100000) * (9 + g), 2)
s <- as.numeric(runif(100000) < 0.7)
times <- replicate(5, system.time({
  f <- survfit(Surv(t, s) ~ g)
  d <- survdiff(Surv(t, s) ~ g, subset = g <= 2)
})[["elapsed"]])
cat(sprintf("R %s survfit (10 groups) + survdiff (2 groups), 100,000 cases: median %.3f s (runs: %s)\n",
            as.character(getRversion()), median(times), paste(sprintf("%.3f", times), collapse = " ")))
