# The peer of association_bench's exact tests: R's fisher.test on the same tables, timed on the
# same machine (run: Rscript fisher_sparse55.R). The workspace is raised so that R can finish.
tables <- list(
  sparse_5x5_n117 = matrix(c(6, 0, 0, 4, 0, 55, 0, 0, 7, 3, 0, 0, 6, 0, 4, 0, 12, 0, 0, 0, 14, 0, 1, 0, 5), 5, byrow = TRUE),
  dense_5x5_n100 = matrix(c(8, 2, 3, 1, 6, 2, 9, 4, 0, 3, 5, 1, 7, 2, 4, 0, 3, 2, 10, 5, 4, 6, 3, 2, 8), 5, byrow = TRUE),
  t2x10_n500 = matrix(c(30, 22, 25, 28, 19, 31, 24, 27, 20, 26, 21, 29, 23, 24, 30, 18, 25, 22, 27, 29), 2, byrow = TRUE)
)
# Names on the command line time only those tables (fisher_rounds.sh times them one by one).
args <- commandArgs(trailingOnly = TRUE)
for (name in if (length(args)) args else names(tables)) {
  t <- system.time(p <- fisher.test(tables[[name]], workspace = 2e8)$p.value)
  cat(sprintf("%-16s p = %.10g  user %.2f s  elapsed %.2f s\n", name, p, t[["user.self"]], t[["elapsed"]]))
}
