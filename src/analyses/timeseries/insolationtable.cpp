// The built-in orbital table: the solution's first records into the future, 1 kyr apart, that the
// interpolation reads on the far side of the present. Only the rows below are known to the
// program; the others stay unknown rather than made up, and times that would read them are
// refused (OrbitalStore::youngestknown).
#include "analyses/timeseries/insolation.h"

namespace insolation {

std::vector<OrbitalRow> builtintable()
{
  std::vector<OrbitalRow> rows(102);
  for (int r = 0; r < 102; ++r) rows[static_cast<std::size_t>(r)].time = r;
  // time (kyr), eccentricity, obliquity (rad), perihelion longitude (rad)
  rows[0] = {0.0, 0.01670236225492288, 0.4090928042223415, 1.796256991128036, true};
  rows[1] = {1.0, 0.0162751971497717, 0.4068337899307937, 2.098560774622779, true};
  rows[50] = {50.0, 0.01053399894079009, 0.3930833921849447, 0.3679479083235693, true};
  rows[99] = {99.0, 0.01445783220402744, 0.4011111855345526, 1.24676170978404, true};
  return rows;
}

} // namespace insolation
