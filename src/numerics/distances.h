#pragma once
// Distance and similarity matrices between the rows of a data matrix (rows compared, columns the
// variables). Every routine sizes `out` to (n + 1) x (n + 1) and fills out[1..n][1..n]; a missing
// value is skipped pairwise unless a measure says otherwise. `err` is set to 1 on failure (after
// the routine's message, which `quiet` suppresses) and never cleared; after a failure `out` is
// incomplete. The sim_ twin of a measure runs its dist_ routine and, when err is still 0, turns
// every cell into -d or 1 - d. The pair loops run on worker threads (see hotloops.h); the matrix
// does not depend on their number, and a failure's message is shown from the calling thread.

#include "numerics/types.h"

// Continuous values and abundances.
void dist_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err);
void sim_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err);
void dist_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err);
void sim_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err);
void dist_mahalanobis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err);
void sim_mahalanobis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err);
// Geodesic distance in metres on the WGS 84 ellipsoid; column 1 latitude, column 2 longitude in
// decimal degrees. A pair that does not converge, or lacks a coordinate, gets NaN and sets err.
void dist_geographic(const TarrayDD& data, TarrayDD& out, int n, int m, int& err);

void dist_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_chord(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_chord(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_cosine(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_cosine(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
// 1 minus the overlap index with lambda = sum x^2 / N^2 (known elsewhere as Morisita-Horn).
void dist_morisita(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_morisita(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
// 1 minus Horn's information-theoretic overlap of the counts.
void dist_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);

// Presence (a known value above 0) and absence.
void dist_dice(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_dice(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_jaccard(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_jaccard(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_ochiai(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_ochiai(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_kulczynski(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_kulczynski(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_simpson(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_simpson(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
// Monte Carlo on the library random stream: 1000 replicates per pair, so the result depends on
// the draws made before.
void dist_raupcrick(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_raupcrick(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
// The probability term of one pair: rows rowA and rowB with presB <= presA presences;
// `cumulative`[1..m] the cumulative column frequencies of presences.
double raupcrickprob(const TarrayDD& data, int n, int m, int rowA, int rowB, int presA, int presB,
                     const TarrayD& cumulative);

// Aligned nucleotide sequences, coded A = 1, T/U = 2, C = 3, G = 4.
void dist_hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void dist_tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
void sim_tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);
// No similarity twin: callers negate the cells themselves when err is 0.
void dist_tamura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet);

// Matrices the user supplies: rows 1..n and, in each, columns 1..n of `data` are the matrix.
// `m` is not used; a cell outside the rows actually present reads as the missing value.
void dist_userdist(const TarrayDD& data, TarrayDD& out, int n, int m);
void sim_userdist(const TarrayDD& data, TarrayDD& out, int n, int m);
void dist_usersim(const TarrayDD& data, TarrayDD& out, int n, int m);
void sim_usersim(const TarrayDD& data, TarrayDD& out, int n, int m);
