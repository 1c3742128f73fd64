#pragma once
// Distance and similarity matrices between the rows of a data matrix (rows compared, columns the
// variables). Every routine sizes `out` to (n + 1) x (n + 1) and fills out[1..n][1..n]; a missing
// value is skipped pairwise unless a measure says otherwise. `err` is set to 1 on failure (after
// the routine's message, which `quiet` suppresses) and never cleared; after a failure `out` is
// incomplete. The sim_ twin of a measure runs its dist_ routine and, when err is still 0, turns
// every cell into -d or 1 - d. The pair loops run on worker threads (see hotloops.h); the matrix
// does not depend on their number, and a failure's message is shown from the calling thread.
//
// `keepgoing`, when given, is asked from the calling thread only with the share of the matrix done
// (0 to 1), at least every tenth of a second of work (a background task's step: it reports the
// progress and answers whether to go on). False stops the routine within that time: err is then 1,
// without a message, and `out` is incomplete. Only the calling thread asks, so nothing is asked
// once it has answered false.

#include <functional>

#include "numerics/types.h"

using Keepgoing = std::function<bool(double)>;

// Continuous values and abundances.
void dist_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing = {});
void sim_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing = {});
void dist_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing = {});
void sim_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing = {});
void dist_mahalanobis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing = {});
void sim_mahalanobis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing = {});
// Geodesic distance in metres on the WGS 84 ellipsoid; column 1 latitude, column 2 longitude in
// decimal degrees. A pair that does not converge, or lacks a coordinate, gets NaN and sets err.
void dist_geographic(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing = {});

void dist_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_chord(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_chord(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_cosine(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_cosine(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
// 1 minus the overlap index with lambda = sum x^2 / N^2 (known elsewhere as Morisita-Horn).
void dist_morisita(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_morisita(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
// 1 minus Horn's information-theoretic overlap of the counts.
void dist_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});

// Presence (a known value above 0) and absence.
void dist_dice(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_dice(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_jaccard(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_jaccard(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_ochiai(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_ochiai(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_kulczynski(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_kulczynski(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_simpson(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_simpson(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
// Monte Carlo on the library random stream: 1000 replicates per pair, so the result depends on
// the draws made before.
void dist_raupcrick(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_raupcrick(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
// The probability term of one pair: rows rowA and rowB with presB <= presA presences;
// `cumulative`[1..m] the cumulative column frequencies of presences.
double raupcrickprob(const TarrayDD& data, int n, int m, int rowA, int rowB, int presA, int presB,
                     const TarrayD& cumulative);

// Aligned nucleotide sequences, coded A = 1, T/U = 2, C = 3, G = 4.
void dist_hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void dist_tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
void sim_tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});
// No similarity twin: callers negate the cells themselves when err is 0.
void dist_tamura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing = {});

// Matrices the user supplies: rows 1..n and, in each, columns 1..n of `data` are the matrix.
// `m` is not used; a cell outside the rows actually present reads as the missing value.
void dist_userdist(const TarrayDD& data, TarrayDD& out, int n, int m);
void sim_userdist(const TarrayDD& data, TarrayDD& out, int n, int m);
void dist_usersim(const TarrayDD& data, TarrayDD& out, int n, int m);
void sim_usersim(const TarrayDD& data, TarrayDD& out, int n, int m);
