# One vegan::monoMDS run (2 dimensions, global model, its default settings) from the first random
# start of the non-metric scaling tests, on the same Bray-Curtis dissimilarities as
# mds_bench's BM_nmdsstart: the communities of tests/fixtures/ordination/nmds_communities.R, 80
# species along two gradients (250, 500 or 1,000 sites) or vegan's BCI (argument 50).
# Prints the elapsed milliseconds of monoMDS alone (the dissimilarities are made before the
# clock), its stress-1 and its iterations. Run by bench/peers/nmds_monomds.sh.
# Usage: Rscript bench/peers/nmds_monomds.R 250|500|1000|50
here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1]))
source(file.path(here, "..", "..", "tests", "fixtures", "ordination", "nmds_communities.R"))
M <- as.integer(commandArgs(TRUE)[1])
seed <- c("50" = 0, "250" = 8250, "500" = 8500, "1000" = 9000)[[as.character(M)]]
d <- vegdist(community(if (M == 50) "bci" else "gradient80", M, seed), "bray")
start <- randomstarts(M, seed)[[1]]
t <- system.time(fit <- monoMDS(d, y = start, k = 2, model = "global"))
cat(sprintf("%.1f %.6f %d\n", 1000 * t[["elapsed"]], fit$stress, fit$iters))
