#pragma once
// Richness of a set of quadrats from incidences: Chao 2, first- and second-order jackknife and the
// bootstrap estimator, with analytical errors and the means and errors over resampled quadrats.

#include <QString>
#include <functional>

#include "numerics/types.h"

namespace quadrat {

struct Estimates {
  int Sobs = 0;
  double chao2 = 0, jack1 = 0, jack2 = 0, boot = 0;
};

// The estimators of taxa x samples (from 1); a cell counts as a presence when above 0 and known.
Estimates estimate(const TarrayDD& data, int taxa, int samples);
// Standard deviations of Chao 2 and jackknife 1 of the observed data.
void analyticalsd(const TarrayDD& data, int taxa, int samples, const Estimates& e, double& sdchao2, double& sdjack1);

struct Result {
  Estimates obs;
  double sdchao2 = 0, sdjack1 = 0;
  double mean[4] = {}, sd[4] = {}; // Chao 2, jackknife 1, jackknife 2, bootstrap over the replicates
};

inline constexpr int replicates = 1000;

// The refusal of a selection in which no taxon is present, else empty.
QString check(const TarrayDD& data, int taxa, int samples);
// Refuses (returns false with the message of check) a selection in which no taxon is present;
// otherwise the estimates and 1000 replicates of quadrats drawn with replacement from the library
// stream. keepgoing is asked with the share done before every replicate; when it answers false
// the result is false with an empty message and out is left alone.
bool compute(const TarrayDD& data, int taxa, int samples, Result& out, QString& message,
             const std::function<bool(double)>& keepgoing = {});

QString report(const Result& r);

} // namespace quadrat
