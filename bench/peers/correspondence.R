# Peer timings for bench/correspondence_bench.cpp: the same kind of table (unimodal taxa along a
# gradient) through vegan::cca (correspondence analysis) and vegan::decorana.
suppressMessages(library(vegan))
gradient <- function(M, N) {
  set.seed(3)
  d <- outer((1:M) / M, (1:N) / N, "-") * 8
  mu <- 20 * exp(-d^2)
  x <- ifelse(mu > 0.5, floor(mu * runif(M * N) + 0.5), 0)
  x[cbind(1:M, 1 + (1:M) %% N)] <- x[cbind(1:M, 1 + (1:M) %% N)] + 1
  x
}
x <- gradient(2000, 500)
cat("cca 2000 x 500:", system.time(cca(x))[["elapsed"]], "s\n")
y <- gradient(1000, 500)
cat("decorana 1000 x 500:", system.time(decorana(y, iweigh = 0, iresc = 4, ira = 0, mk = 26, short = 0))[["elapsed"]], "s\n")
