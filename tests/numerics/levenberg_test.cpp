#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "numerics/hooks.h"
#include "numerics/levenberg.h"
#include "onebased.h"

#include "numerics/levenberg.inc"

namespace {

struct Fit {
  std::vector<double> params;
  levenbergresult result;
};

Fit fit(int n, std::vector<double> params, const TarrayD& x, const TarrayD& y, int type,
        const levenbergsettings& settings = levenbergdefaults, int trace = 0)
{
  Fit f{std::move(params), {}};
  f.result.resnorm = -1.0;
  f.result.evalcount = -1;
  f.result.stopcode = -1;
  levenbergfit(n, f.params, x, y, highindex(x), type, settings, f.result, trace);
  return f;
}

TEST(LevenbergFit, MatchesScipyLeastsqOnEveryModel)
{
  for (const auto& c : kLevenbergCases) {
    const Fit f = fit(c.n, c.start, onebased(c.x), onebased(c.y), c.type);
    SCOPED_TRACE("model " + std::to_string(c.type) + " n " + std::to_string(c.n));
    EXPECT_GE(f.result.stopcode, 1);
    EXPECT_LE(f.result.stopcode, 8);
    EXPECT_NE(f.result.stopcode, 5);
    EXPECT_NEAR(f.result.resnorm, c.resnorm, 1e-9 * c.resnorm);
    for (std::size_t j = 0; j < c.fitted.size(); ++j)
      EXPECT_NEAR(f.params[j], c.fitted[j], 1e-6 * std::fabs(c.fitted[j]) + 1e-9) << "p" << j;
    // Held parameters keep their values exactly.
    for (std::size_t j = c.n; j < c.start.size(); ++j) EXPECT_EQ(f.params[j], c.start[j]);
    EXPECT_GT(f.result.evalcount, c.n + 1);
    EXPECT_LE(f.result.evalcount, 100 * (c.n + 1));
  }
}

// The same data in other units and from another origin give the same fit in those units: x and y
// times powers of two far from 1 (where the difference steps and the exact-fit test were absolute),
// and x shifted for the models whose x enters through an exponent or a centre.
TEST(LevenbergFit, SameFitInOtherUnitsAndOrigins)
{
  for (const auto& c : kLevenbergCases) {
    SCOPED_TRACE("model " + std::to_string(c.type) + " n " + std::to_string(c.n));
    for (const auto& [kx, ky, shift] : {std::tuple{-40, 300, 0.0}, std::tuple{200, -200, 0.0}, std::tuple{0, 0, 100.0}}) {
      const bool centred = c.type == 3 || c.type == 4 || c.type == 6 || c.type == 7 || c.type == 8;
      if (shift != 0 && !centred) continue;
      const double sx = std::ldexp(1.0, kx), sy = std::ldexp(1.0, ky);
      SCOPED_TRACE("x times 2^" + std::to_string(kx) + " plus " + std::to_string(shift) + ", y times 2^" + std::to_string(ky));
      std::vector<double> x = c.x, y = c.y;
      for (double& v : x) v = v * sx + shift;
      for (double& v : y) v *= sy;
      // The parameters in the new units, and back (with the fit's own rate, on which a depends
      // steeply once x is shifted).
      const auto inunits = [&](std::vector<double> p, bool back) {
        const double fx = back ? 1 / sx : sx, fy = back ? 1 / sy : sy, d = back ? -shift : shift;
        switch (c.type) {
        case 2: p[0] *= fy / std::pow(fx, p[1]); p[2] *= fy; break;
        case 3:
          if (back) p[1] *= sx;
          p[0] *= fy * std::exp(-p[1] / sx * d);
          if (!back) p[1] /= sx;
          p[2] *= fy;
          break;
        case 4: case 6: case 7:
          if (back) p[2] *= sx;
          p[0] *= fy;
          p[1] *= std::exp((c.type == 7 ? -1 : 1) * p[2] / sx * d);
          if (!back) p[2] /= sx;
          break;
        case 5: p[0] *= fy; p[1] *= fx; break;
        case 8: p[0] *= fy; p[1] = back ? (p[1] - shift) / sx : p[1] * sx + shift; p[2] *= fx; break;
        case 9: p[0] *= fy; p[3] *= fy; p[1] *= fx; break;
        }
        return p;
      };
      const Fit f = fit(c.n, inunits(c.start, false), onebased(x), onebased(y), c.type);
      EXPECT_TRUE(f.result.stopcode >= 1 && f.result.stopcode <= 8 && f.result.stopcode != 5) << f.result.stopcode;
      EXPECT_NEAR(f.result.resnorm, c.resnorm * sy, 1e-9 * c.resnorm * sy);
      const std::vector<double> got = inunits(f.params, true);
      for (std::size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], c.fitted[j], 1e-6 * std::fabs(c.fitted[j]) + 1e-9) << "p" << j;
    }
  }
}

TEST(LevenbergFit, StopCodesForBadProblems)
{
  const auto& c = kLevenbergCases[0]; // power model, 3 parameters
  const TarrayD x = onebased(c.x), y = onebased(c.y);
  auto with = [](auto change) {
    levenbergsettings s = levenbergdefaults;
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    int n;
    std::vector<double> params;
    levenbergsettings settings;
    int code;
  } cases[] = {
      {"no varied parameter", 0, c.start, levenbergdefaults, 10},
      {"negative sstol", 3, c.start, with([](auto& s) { s.sstol = -1.0; }), 10},
      {"negative steptol", 3, c.start, with([](auto& s) { s.steptol = -1e-3; }), 10},
      {"negative gradtol", 3, c.start, with([](auto& s) { s.gradtol = -1e-3; }), 10},
      {"no budget", 3, c.start, with([](auto& s) { s.evalfactor = 0; }), 10},
      {"zero initial bound", 3, c.start, with([](auto& s) { s.initbound = 0.0; }), 10},
      {"parameter vector shorter than the model reads", 2, {1.0, 1.0}, levenbergdefaults, 10},
  };
  for (const auto& bad : cases) {
    const Fit f = fit(bad.n, bad.params, x, y, 2, bad.settings);
    EXPECT_EQ(f.result.stopcode, bad.code) << bad.what;
    EXPECT_EQ(f.result.evalcount, 0) << bad.what;
    EXPECT_EQ(f.result.resnorm, 0.0) << bad.what;
    EXPECT_EQ(f.params, bad.params) << bad.what;
  }
  // A start that is no number, or whose curve the data's frame cannot hold: 1·e^(-0.8 x) about
  // x = -995 is beyond the range of numbers.
  EXPECT_EQ(fit(3, {1.0, std::nan(""), 0.0}, x, y, 2).result.stopcode, 10);
  const auto& g = kLevenbergCases[5]; // logistic
  std::vector<double> far = g.x;
  for (double& v : far) v -= 1000;
  EXPECT_EQ(fit(3, {10.0, 1.0, 0.8}, onebased(far), onebased(g.y), 6).result.stopcode, 10);
  // More parameters than points.
  const TarrayD x2 = onebased({1.0, 2.0}), y2 = onebased({1.0, 2.0});
  EXPECT_EQ(fit(3, c.start, x2, y2, 2).result.stopcode, 10);

  // Budget of n + 1 evaluations: the start and the Jacobian use it up, the first trial ends it.
  const Fit tight = fit(3, c.start, x, y, 2, with([](auto& s) { s.evalfactor = 1; }));
  EXPECT_EQ(tight.result.stopcode, 5);
  EXPECT_EQ(tight.result.evalcount, 5);

  // A generous gradient tolerance stops right after the first Jacobian.
  const Fit grad = fit(3, c.start, x, y, 2, with([](auto& s) { s.gradtol = 1.0; }));
  EXPECT_EQ(grad.result.stopcode, 4);
  EXPECT_EQ(grad.result.evalcount, 4);
  EXPECT_EQ(grad.params, c.start);

  // Loose reduction or step tolerances stop with 1, 2 or both.
  const Fit loose = fit(3, c.start, x, y, 2, with([](auto& s) { s.sstol = 1e-3; }));
  EXPECT_TRUE(loose.result.stopcode == 1 || loose.result.stopcode == 3) << loose.result.stopcode;
  const Fit step = fit(3, c.start, x, y, 2, with([](auto& s) { s.steptol = 1e-2; }));
  EXPECT_TRUE(step.result.stopcode == 2 || step.result.stopcode == 3) << step.result.stopcode;

  // Fixed scaling (scale factors 1) reaches the same minimum.
  const Fit fixed = fit(3, c.start, x, y, 2, with([](auto& s) { s.scalecols = 0; }));
  EXPECT_NEAR(fixed.result.resnorm, c.resnorm, 1e-9 * c.resnorm);
}

TEST(LevenbergFit, ExactFitAtTheStartStopsAfterOneEvaluation)
{
  // Michaelis-Menten data computed from the start parameters themselves.
  const std::vector<double> p{5.0, 2.0};
  TarrayD x = newvector(6), y = newvector(6);
  for (int i = 1; i <= 6; ++i) {
    x[i] = i;
    y[i] = p[0] * x[i] / (p[1] + x[i]);
  }
  const Fit f = fit(2, p, x, y, 5);
  EXPECT_EQ(f.result.stopcode, 0);
  EXPECT_EQ(f.result.evalcount, 1);
  EXPECT_EQ(f.result.resnorm, 0.0);
  EXPECT_EQ(f.params, p);
}

TEST(LevenbergFit, GoingIsAskedBeforeEachEvaluation)
{
  TarrayD x = newvector(40), y = newvector(40);
  for (int i = 1; i <= 40; ++i) {
    x[i] = i;
    y[i] = 7 * std::exp(-(i - 18.0) * (i - 18.0) / 50) + 0.1 * std::sin(i);
  }
  const std::vector<double> start{6.0, 20.0, 4.0};
  const Fit plain = fit(3, start, x, y, 8);
  ASSERT_TRUE(plain.result.stopcode >= 1 && plain.result.stopcode <= 4) << plain.result.stopcode;
  // Going on: the same fit to the bit, asked once per evaluation.
  Fit asked{start, {}};
  int asks = 0;
  levenbergfit(3, asked.params, x, y, 40, 8, levenbergdefaults, asked.result, 0, [&] { return ++asks > 0; });
  EXPECT_EQ(asked.params, plain.params);
  EXPECT_EQ(asked.result.stopcode, plain.result.stopcode);
  EXPECT_EQ(asked.result.evalcount, plain.result.evalcount);
  EXPECT_EQ(asks, plain.result.evalcount);
  // Stopped after four evaluations: code 12, the fifth never made.
  Fit stopped{start, {}};
  asks = 0;
  levenbergfit(3, stopped.params, x, y, 40, 8, levenbergdefaults, stopped.result, 0, [&] { return ++asks <= 4; });
  EXPECT_EQ(stopped.result.stopcode, levenbergStopped);
  EXPECT_EQ(stopped.result.evalcount, 4);
  EXPECT_EQ(asks, 5);
}

TEST(LevenbergFit, InvalidPowerEndsTheFitWithCode11InsteadOfThrowing)
{
  // Power model with negative x and a non-integral exponent; Hill model with p1/x < 0.
  const TarrayD x = onebased({-2.0, -1.0, 1.0, 2.0, 3.0}), y = onebased({1.0, 2.0, 3.0, 4.0, 5.0});
  const Fit power = fit(3, {1.0, 0.5, 0.0}, x, y, 2);
  EXPECT_EQ(power.result.stopcode, levenbergInvalidModel);
  EXPECT_EQ(power.result.evalcount, 1);
  EXPECT_EQ(power.params, (std::vector<double>{1.0, 0.5, 0.0}));
  const Fit hill = fit(4, {10.0, 3.0, 1.5, 1.0}, x, y, 9);
  EXPECT_EQ(hill.result.stopcode, levenbergInvalidModel);
  // An integral exponent works for negative bases: the same data fit with p1 = 2 held.
  const Fit integral = fit(1, {1.0, 2.0, 0.0}, x, y, 2);
  EXPECT_NE(integral.result.stopcode, levenbergInvalidModel);
  EXPECT_NE(integral.result.stopcode, 10);
  // The Jacobian's displaced exponent is no longer integral: the fit ends there and the
  // parameters are the last accepted ones, not the displaced ones.
  const TarrayD xs = onebased({-1.0, 1.0, 2.0, 3.0}), ys = onebased({1.0, 1.5, 4.2, 9.1});
  const Fit midway = fit(3, {1.0, 2.0, 0.0}, xs, ys, 2);
  EXPECT_EQ(midway.result.stopcode, levenbergInvalidModel);
  EXPECT_EQ(midway.params, (std::vector<double>{1.0, 2.0, 0.0}));
  EXPECT_GT(midway.result.resnorm, 0.0);
}

TEST(LevenbergPower, FollowsThePlatformRules)
{
  bool invalid = false;
  EXPECT_EQ(levenbergpower(0.0, 0.0, invalid), 1.0);
  EXPECT_EQ(levenbergpower(-3.0, 0.0, invalid), 1.0);
  EXPECT_EQ(levenbergpower(0.0, 2.5, invalid), 0.0);
  EXPECT_EQ(levenbergpower(-2.0, 3.0, invalid), -8.0);
  EXPECT_EQ(levenbergpower(-2.0, -2.0, invalid), 0.25);
  EXPECT_NEAR(levenbergpower(2.0, 0.5, invalid), std::sqrt(2.0), 1e-15);
  EXPECT_FALSE(invalid);
  levenbergpower(-2.0, 0.5, invalid);
  EXPECT_TRUE(invalid);
}

TEST(LevenbergModel, ResidualsAndTheGompertzCaps)
{
  const TarrayD x = onebased({0.0, 1.0, 200.0}), y = onebased({1.0, 1.0, 1.0});
  std::vector<double> r(3, -5.0);
  // Gompertz: v = p2·x over 70 uses e^70; u is capped at 70.
  EXPECT_TRUE(levenbergmodel({1.0, 2.0, 1.0}, 3, r, x, y, 7));
  EXPECT_NEAR(r[0], 1.0 - std::exp(2.0), 1e-12);
  EXPECT_NEAR(r[1], 1.0 - std::exp(2.0 * std::exp(1.0)), 1e-9);
  EXPECT_EQ(r[2], 1.0 - std::exp(70.0));
  EXPECT_TRUE(levenbergmodel({1.0, 1e-40, 1.0}, 3, r, x, y, 7));
  EXPECT_EQ(r[2], 1.0 - std::exp(1e-40 * std::exp(70.0)));
  // An unknown type writes nothing.
  std::vector<double> untouched(3, -5.0);
  EXPECT_TRUE(levenbergmodel({1.0, 1.0, 1.0}, 3, untouched, x, y, 12));
  EXPECT_EQ(untouched, std::vector<double>(3, -5.0));
}

TEST(ScaledNorm, SurvivesHugeAndTinyComponents)
{
  const double big[] = {3e200, 4e200};
  EXPECT_NEAR(scalednorm(2, big, 0) / 5e200, 1.0, 1e-15);
  const double tiny[] = {3e-200, 4e-200};
  EXPECT_NEAR(scalednorm(2, tiny, 0) / 5e-200, 1.0, 1e-15);
  const double mixed[] = {99.0, 3.0, 4.0, 1e-170};
  EXPECT_NEAR(scalednorm(3, mixed, 1), 5.0, 1e-15);
  EXPECT_NEAR(scalednorm(2, mixed + 2, 0), 4.0, 1e-15);
  EXPECT_EQ(scalednorm(0, mixed, 0), 0.0);
}

TEST(LevenbergTrace, ShowsTheSelectedLines)
{
  const auto& c = kLevenbergCases[4]; // Michaelis-Menten, 2 parameters
  levenbergsettings s = levenbergdefaults;
  s.traceflags = 1;
  MessageCollector messages;
  const Fit f = fit(c.n, c.start, onebased(c.x), onebased(c.y), c.type, s, 1);
  const auto& m = messages.messages();
  ASSERT_GE(m.size(), 5u);
  EXPECT_EQ(m[0], "starting minimization");
  EXPECT_EQ(m[1], "determining gradient (iteration 0)");
  EXPECT_EQ(m[2], "determining gradient (iteration 0)");
  EXPECT_EQ(m[3], "trying step in gradient direction");
  EXPECT_EQ(m.back(), "terminated after " + std::to_string(f.result.evalcount) + " evaluations");

  // Bit 2 lists the parameters and the norm; bit 4 the residuals at the end only.
  s.traceflags = 6;
  MessageCollector more;
  fit(c.n, c.start, onebased(c.x), onebased(c.y), c.type, s, 1);
  const auto& mm = more.messages();
  ASSERT_GE(mm.size(), 4u);
  EXPECT_EQ(mm[0], "par:");
  EXPECT_EQ(mm[1], "3");
  EXPECT_EQ(mm[2], "1");
  EXPECT_EQ(mm[3].rfind("=> ", 0), 0u);
  const std::size_t residualLines = std::count_if(mm.begin(), mm.end(), [](const std::string& t) {
    return t.rfind("fvec[", 0) == 0;
  });
  EXPECT_EQ(residualLines, c.x.size());
  EXPECT_EQ(mm.back().rfind("fvec[" + std::to_string(c.x.size() - 1) + "]=", 0), 0u);

  // Without the trace argument nothing is shown, whatever the flags.
  MessageCollector none;
  fit(c.n, c.start, onebased(c.x), onebased(c.y), c.type, s, 0);
  EXPECT_TRUE(none.messages().empty());
}

} // namespace
