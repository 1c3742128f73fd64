# The count ratio's parametric and bootstrap intervals in R, vectorised, for the timing that
# association_bench's BM_countratio is compared with. Run: Rscript countratio.R
countratio <- function(a, b, c, B = 99999) {
  N <- a + b + c
  r <- (a + c) / (b + c)
  ta <- asin(sqrt(a / N)) + rnorm(B) / sqrt(4 * N)
  tc <- asin(sqrt(c / N)) + rnorm(B) / sqrt(4 * N)
  qa <- sin(ta)^2; qc <- sin(tc)^2
  p <- sort((qa + qc) / (1 - qa))
  xa <- rbinom(B, N, a / N)
  xb <- rbinom(B, N - xa, (b / N) / (1 - a / N))
  xc <- N - xa - xb
  ok <- xb + xc > 0
  q <- sort((xa[ok] + xc[ok]) / (xb[ok] + xc[ok]))
  k <- c(floor((B + 1) * 0.025), floor((B + 1) * 0.975))
  c(r, p[k], 2 * r - rev(q[k]), q[k])
}
set.seed(1)
for (args in list(c(50, 50, 50), c(5000, 12000, 800))) {
  t <- system.time(for (i in 1:10) countratio(args[1], args[2], args[3]))
  cat(sprintf("R countratio(%s): %.1f ms per call\n", paste(args, collapse = ", "), 1000 * t[["elapsed"]] / 10))
}
