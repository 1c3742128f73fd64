#pragma once
// The least-squares line, the two-sample tests (t, Welch, F, permutation, Epps-Singleton,
// Kolmogorov-Smirnov) and the rank correlations of Spearman and Kendall.

#include <functional>

#include "numerics/types.h"

// Rows with x or y missing are skipped. err is true when no fit is possible.
void linefit(const TarrayD& x, const TarrayD& y, int n, const TarrayD& sig, bool useweights, double& a, double& b,
             double& siga, double& sigb, double& chi2, double& q, bool throughorigin, bool& err);
void residualsxy(const TarrayD& x, TarrayD& y, int n);

double ttestpooled(double variance1, double variance2, double mean1, double mean2, int n1, int n2, double& t, double& p);
double ttestwelch(double variance1, double variance2, double mean1, double mean2, int n1, int n2, double& t, double& p);
void ftestvar(double variance1, double variance2, int n1, int n2, double& F, double& p, double& df1, double& df2);

// x followed by y in one vector; sample sizes are the highest indices of x and y.
TarrayD pooledsample(const TarrayD& x, const TarrayD& y);
// v(1..n) less its middle value (the lower median, one of the values), for statistics that a shift
// does not change: sums of values far from zero round away their spread, and integers stay
// integers, so that equal splits of them stay equal. Not less the first value, which may be an
// outlier that takes the others' spread with it: the result does not depend on their order.
// The differences are then taken times `unit`, the power of two that brings the largest near 1,
// so that their squares neither overflow nor vanish (a statistic with units is to be scaled alike).
TarrayD lessmiddle(const TarrayD& v, int n, double& unit);

// Sample sizes are the highest indices of x and y; the library stream drives the shuffles. A
// replicate equal to the observed statistic up to rounding counts as at least as extreme.
// `keepgoing`, when given, is asked before every replicate with the share done; false when it
// answered false (p is then not set).
bool permtestmeans(const TarrayD& x, const TarrayD& y, double observed, double& p, int N,
                   const std::function<bool(double)>& keepgoing = {});
bool permtestvariances(const TarrayD& x, const TarrayD& y, double observed, double& p, int N,
                       const std::function<bool(double)>& keepgoing = {});

// W2 and p are the missing value when the pooled sample is too small for its quartiles or its
// interquartile range is zero.
void eppssingleton(int n1, int n2, const TarrayD& x, const TarrayD& y, double& W2, double& p);
// The Kolmogorov-Smirnov D of x(1..n1) and y(1..n2), both sorted ascending.
double ksdistance(const TarrayD& x, int n1, const TarrayD& y, int n2);
void kstwosample(int n1, int n2, TarrayD& x, TarrayD& y, double& D, double& p);   // sorts x and y

void spearman(const TarrayD& x, const TarrayD& y, int n, double& D, double& zd, double& probd, double& rs, double& probrs);
void spearmanexact(const TarrayD& x, const TarrayD& y, int n, double& p);
// tau, z and p are the missing value when either variable has no untied pair. `keepgoing` is
// asked about every million pairs; false when it answered false (nothing is set).
bool kendallcorrelation(const TarrayD& x, const TarrayD& y, int n, double& tau, double& z, double& p,
                        const std::function<bool(double)>& keepgoing = {});
