# The peer's time for BM_kriging of bench/spatial_bench.cpp (run: Rscript bench/peers/kriging_peer.R):
# gstat's ordinary kriging with standard errors (global neighbourhood) of the same 2,000 points
# onto the same 200 x 200 nodes, spherical model with nugget 0.05, partial sill 1, range 300.
# The points' trend plane, which the program removes first, does not change the work.
suppressMessages({
  library(sp)
  library(gstat)
})
n <- 2000
i <- 1:n
x <- 1000 * ((i * 0.6180339887498949) %% 1)
y <- 600 * ((i * 0.7548776662466927) %% 1)
z <- sin(x / 100) + cos(y / 70) + 0.1 * (((i * 7919) %% 13) - 6) / 6
pts <- data.frame(x = x, y = y, z = z)
coordinates(pts) <- ~ x + y
# The square of side 1.05 times the larger span, centred on the points.
side <- 1.05 * max(diff(range(x)), diff(range(y)))
cx <- mean(range(x))
cy <- mean(range(y))
nodes <- expand.grid(x = seq(cx - side / 2, cx + side / 2, length.out = 200),
                     y = seq(cy - side / 2, cy + side / 2, length.out = 200))
coordinates(nodes) <- ~ x + y
model <- vgm(psill = 1, model = "Sph", range = 300, nugget = 0.05)
t <- system.time(k <- krige(z ~ 1, pts, nodes, model = model, debug.level = 0))
cat(sprintf("gstat krige, %d points onto 200 x 200 nodes with standard errors: %.1f s elapsed, %.1f s CPU\n",
            n, t[["elapsed"]], t[["user.self"]] + t[["sys.self"]]))
