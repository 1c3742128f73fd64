#pragma once
// The distance of rows whose columns are of different types ("-" continuous or unspecified,
// "Ordinal", "Nominal", "Binary"): one measure per type over that type's columns, combined as
// the mean weighted by the number of columns of each type.

#include <functional>
#include <string>
#include <vector>

#include "numerics/distances.h"
#include "numerics/types.h"

// The measure lists of the mixed-data dialog, in their order; a measure index is a position in
// the list of its type.
const std::vector<std::string>& mixedContinuousMeasures();
const std::vector<std::string>& mixedOrdinalMeasures();
const std::vector<std::string>& mixedNominalMeasures();
const std::vector<std::string>& mixedBinaryMeasures();

// With keep false the four indices start at 0 and the "choose mixed measures" hook (the dialog)
// picks those of the types present; with keep true they are used as passed. `types` holds one
// entry per data column (entries beyond m are not read). `owner` is handed to the hook untouched
// (the program passes the calling window). Fails with "Matrix contains too many unknowns" when a
// pair is left without any type whose measure is defined for it. `keepgoing` as for the measures
// of distances.h.
void dist_mixed(const TarrayDD& data, TarrayDD& out, int n, int m, const std::vector<std::string>& types, int& err,
                bool keep, int& continuous, int& ordinal, int& nominal, int& binary, void* owner,
                const Keepgoing& keepgoing = {});
void sim_mixed(const TarrayDD& data, TarrayDD& out, int n, int m, const std::vector<std::string>& types, int& err,
               bool keep, int& continuous, int& ordinal, int& nominal, int& binary, void* owner,
               const Keepgoing& keepgoing = {});

// What dist_mixed and sim_mixed do first with keep false, on its own: the four indices start at 0
// and the hook picks those of the types among the first m entries of `types`. A caller that
// computes elsewhere (a background task) asks here first and then computes with keep true.
void choosemixedmeasures(const std::vector<std::string>& types, int m, void* owner, int& continuous, int& ordinal,
                         int& nominal, int& binary);

// The "choose mixed measures" hook: shows the choice for the given column types modally and
// writes the chosen index of every type present (the others stay as they are). Without a hook
// the first measure of every list is used.
using ChooseMixedMeasuresHook = std::function<void(const std::vector<std::string>& types, void* owner, int& continuous,
                                                   int& ordinal, int& nominal, int& binary)>;
void setChooseMixedMeasuresHook(ChooseMixedMeasuresHook hook);
