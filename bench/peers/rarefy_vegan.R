# Peer timing of diversity_bench's BM_rarefaction1000taxa: vegan's rarefy with standard errors of
# the same 1,000 taxa (12,248 individuals) at the same 122 sizes 1, 101, ..., 12101.
# Run: Rscript bench/peers/rarefy_vegan.R
suppressMessages(library(vegan))
x <- 1 + floor(3000 / (1:1000 + 20))
n <- seq(1, by = 100, length.out = floor(sum(x) / 100))
times <- replicate(3, system.time(r <- rarefy(x, n, se = TRUE))[["elapsed"]])
cat(sprintf("vegan %s rarefy, 1000 taxa, %d sizes, se = TRUE: median %.3f s (runs: %s)\n",
            as.character(packageVersion("vegan")), length(n), median(times),
            paste(sprintf("%.3f", times), collapse = " ")))
