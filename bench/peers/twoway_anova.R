# Peer timing of BM_twowayanova: aov(y ~ A * B) on 100,000 rows in 10 x 10 cells, and TukeyHSD.
set.seed(1)
n <- 100000
y <- rnorm(n)
A <- factor(seq_len(n) %% 10 + 1)
B <- factor((seq_len(n) %/% 10) %% 10 + 1)
print(system.time(for (i in 1:10) summary(aov(y ~ A * B)))[["elapsed"]] / 10)
fit <- aov(y ~ A * B)
print(system.time(TukeyHSD(fit, "A"))[["elapsed"]])
