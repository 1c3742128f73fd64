// The options of the windows of the Transform menu against their peers: each option of each window
// is compared with a peer's stored values by the test named, or listed with the reason it is not.
// The other transforms are sheet commands without a window (compared in Transforms.AgreeWithPeers).
#include "optionledger.h"

namespace {

const std::vector<LedgerEntry>& ledger()
{
  static const std::vector<LedgerEntry> l = {
      {"MenuItemBoxcox", "lambdaEdit", nullptr,
       "the exponent the user types; the proposed one is scipy's boxcox_normmax and MASS::boxcox's optimum "
       "(Boxcox.LambdaAndLikelihoodAgainstScipyAndR) and the transform is scipy's boxcox"},
      {"MenuItemRemsizedist", "RadioIsoBurnaby = .*|RadioAlloBurnaby = .*|RadioAlloStandard = .*",
       "landmarks_tests: Remsizedist.ThreeMethodsMatchNumpy", "Burnaby's projections and the log-log standardisation written out in numpy"},
      {"MenuItemProcrustes", ".*(2D|3D)|rescaleCheck = .*", "landmarks_tests: Procrustes.FitsAsThePeerInTwoAndThreeDimensions",
       "shapes::procGPA(scale = FALSE) in two and three dimensions; keeping size gives each specimen its centroid size back"},
      {"MenuItemProcrustes", "majorCheck = .*|addsizeCheck = .*", nullptr,
       "a rotation of the fitted shapes to their principal axes and a column of the centroid sizes: no peer writes "
       "them out (checked in Procrustes.MajorAxisAndTheSizesOfTheThreeDimensionalFit)"},
      {"MenuItemLandtrans", ".*", nullptr, "a rotation or mirroring the user chooses: exact arithmetic, no peer"},
      {"MenuItemReginterpol", "(nearest|linear|quadratic|antialias)Radio = .*", "workbench_tests: Reginterpol.MethodsAgainstTheFixture",
       "numpy's interp, polyfit through the chosen neighbours and the Hamming-windowed sinc sum"},
      {"MenuItemReginterpol", "nEdit|dtEdit", nullptr, "the count or spacing of the new positions (ReginterpolSheet.* checks both)"},
  };
  return l;
}

class TransformOptions : public OptionLedger {};

TEST_F(TransformOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Transform>", ledger()); }

} // namespace
