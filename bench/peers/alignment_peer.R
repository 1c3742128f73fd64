# The peer figures for bench/exchange_bench.cpp: R's ape reading and writing a 10,000-taxon by
# 5,000-site alignment as FASTA and Nexus. Run: Rscript bench/peers/alignment_peer.R
suppressMessages(library(ape))
set.seed(1)
taxa <- 10000; sites <- 5000
m <- matrix(sample(c("a", "c", "g", "t"), taxa * sites, replace = TRUE), taxa, sites,
            dimnames = list(paste0("taxon", 1:taxa), NULL))
fas <- tempfile(fileext = ".fas"); nex <- tempfile(fileext = ".nex")
dna <- as.DNAbin(m)
cat("write.FASTA      ", system.time(write.FASTA(dna, fas))[["elapsed"]], "s\n")
cat("read.FASTA       ", system.time(read.FASTA(fas))[["elapsed"]], "s\n")
l <- lapply(seq_len(taxa), function(i) m[i, ]); names(l) <- rownames(m)
cat("write.nexus.data ", system.time(write.nexus.data(l, nex, interleaved = FALSE))[["elapsed"]], "s\n")
cat("read.nexus.data  ", system.time(read.nexus.data(nex))[["elapsed"]], "s\n")
