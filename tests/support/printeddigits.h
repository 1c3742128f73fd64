#pragma once
// A number as a report prints it: the value, and the place of its last printed digit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numerics/numbers.h"

// The number printed right after `label` in `report` (up to "<", a blank or ")"): it must lie
// within its last printed digit of `expected`, and within `resolution` of it (the place a standard
// error's second digit takes: 5 significant digits far from zero are not).
inline ::testing::AssertionResult printedtells(const std::string& report, const std::string& label, double expected, double resolution)
{
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "no " << label;
  const std::size_t from = at + label.size(), to = report.find_first_of("< )", from);
  const std::string text = report.substr(from, to - from);
  double v = 0;
  if (!parsenumber(text, '.', v)) return ::testing::AssertionFailure() << "not a number: " << text;
  const std::size_t e = text.find('E'), dot = text.find('.');
  const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  const std::size_t mantissaend = e == std::string::npos ? text.size() : e;
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissaend - dot - 1);
  const double place = std::pow(10.0, exponent - decimals);
  if (!(std::fabs(v - expected) <= place)) return ::testing::AssertionFailure() << text << " is not " << expected << " to its last digit";
  if (!(std::fabs(v - expected) <= resolution)) return ::testing::AssertionFailure() << text << " stops at " << place << ", above " << resolution;
  return ::testing::AssertionSuccess();
}

#include <regex>
#include <vector>

// The numbers printed on the line of `report` that starts at the n-th (from 0) `label`, up to its
// "<br>", tags and bold labels left out.
inline std::vector<std::string> printednumbers(const std::string& report, const std::string& label, int nth = 0)
{
  std::size_t at = report.find(label);
  for (int k = 0; k < nth && at != std::string::npos; ++k) at = report.find(label, at + 1);
  if (at == std::string::npos) return {};
  // Labels in bold ("95% conf.:") are no numbers of the line.
  std::string line = report.substr(at + label.size(), report.find("<br>", at) - at - label.size());
  line = std::regex_replace(std::regex_replace(line, std::regex("<b>.*?</b>"), " "), std::regex("<[^>]*>"), " ");
  std::vector<std::string> out;
  const std::regex number("-?[0-9]+(\\.[0-9]+)?(E-?[0-9]+)?");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it) out.push_back(it->str());
  return out;
}

// The place of the last digit printed in a number's text.
inline double lastplace(const std::string& text)
{
  const std::size_t e = text.find('E'), dot = text.find('.');
  const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  const std::size_t mantissaend = e == std::string::npos ? text.size() : e;
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissaend - dot - 1);
  return std::pow(10.0, exponent - decimals);
}

// The numbers of the lines `labels` (label, occurrence) in a report of data moved by `offset` tell
// those of the report of the data itself, moved: each within its last printed digit (and the
// unmoved one's), and two that differ there differ here.
inline ::testing::AssertionResult movedtells(const std::string& base, const std::string& moved, double offset,
                                             const std::vector<std::pair<std::string, int>>& labels)
{
  std::vector<double> b, m;
  std::vector<std::string> btext, mtext;
  for (const auto& [label, nth] : labels) {
    const std::vector<std::string> x = printednumbers(base, label, nth), y = printednumbers(moved, label, nth);
    if (x.empty() || x.size() != y.size()) return ::testing::AssertionFailure() << "line " << label << " differs";
    for (std::size_t i = 0; i < x.size(); ++i) {
      double u = 0, v = 0;
      if (!parsenumber(x[i], '.', u) || !parsenumber(y[i], '.', v)) return ::testing::AssertionFailure() << x[i] << " / " << y[i];
      if (!(std::fabs(v - (u + offset)) <= lastplace(y[i]) + lastplace(x[i])))
        return ::testing::AssertionFailure() << label << ": " << y[i] << " for " << x[i] << " + " << offset;
      btext.push_back(x[i]);
      mtext.push_back(y[i]);
      b.push_back(u);
      m.push_back(v);
    }
  }
  for (std::size_t i = 0; i < b.size(); ++i)
    for (std::size_t j = i + 1; j < b.size(); ++j)
      if (b[i] != b[j] && mtext[i] == mtext[j]) return ::testing::AssertionFailure() << btext[i] << " and " << btext[j] << " both print " << mtext[i];
  return ::testing::AssertionSuccess();
}
