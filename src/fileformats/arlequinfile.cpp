#include "fileformats/arlequinfile.h"

#include <algorithm>

#include "fileformats/exchange.h"

std::string_view arltoken(std::string_view s, std::size_t& pos)
{
  pos = s.find_first_of(" =\t");
  if (pos == std::string_view::npos) pos = s.size();
  return s.substr(0, pos);
}

std::string_view endline(std::string_view s, std::size_t pos)
{
  if (pos >= s.size()) return {};
  std::string_view v = s.substr(pos);
  v = trimmed(v.substr(0, v.find('#')));
  if (!v.empty() && v[0] == '=') v = trimmed(v.substr(1));
  return v;
}

bool isarlequinFile(const QByteArray& content) { return startsmarked(content, "[Profile]"); }

namespace {

bool iequal(std::string_view a, const char* b) { return uppercased(a) == b; }

// How the states of a sample line are told apart.
struct StateRule {
  bool separated = true;   // states between separators; else every character is one
  char separator = '\0';   // a separator character besides blanks and TABs, when one is named
  std::string missing = "?";
};

// The states of a state text into columns firstcol, firstcol + 1, ...: the runs between
// separators (an allele "10" is one state), or every character (not byte) when there are no
// separators. At most `limit` states when it is not negative; `count` gets how many were stored.
void putstates(StateMatrix& states, int row, int firstcol, std::string_view text, const StateRule& rule, int& count,
               int limit = -1)
{
  const std::string up = uppercased(text);
  const std::string_view t(up);
  count = 0;
  auto put = [&](std::string_view state) {
    if (limit >= 0 && count >= limit) return;
    states.set(row, firstcol + count, state == rule.missing ? std::string_view("?") : state);
    ++count;
  };
  std::size_t i = 0;
  if (!rule.separated) {
    while (i < t.size()) {
      const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(t[i]))), t.size() - i);
      put(t.substr(i, len));
      i += len;
    }
    return;
  }
  auto issep = [&](char ch) { return ch == ' ' || ch == '\t' || (rule.separator != '\0' && ch == rule.separator); };
  while (i < t.size()) {
    while (i < t.size() && issep(t[i])) ++i;
    const std::size_t from = i;
    while (i < t.size() && !issep(t[i])) ++i;
    if (i > from) put(t.substr(from, i - from));
  }
}

} // namespace

int readarlequinFile(LoadedData& data, const QByteArray& content, QString& error)
{
  const QByteArray text = exchangetext(data, content);
  const std::vector<std::string_view> lines = textlines(asview(text));
  auto refuse = [&error](const QString& why) {
    error = why;
    return 1;
  };
  std::size_t at = 1, pos = 0;
  std::string datatype;
  long long genotypic = 0;
  StateRule rule;
  for (; at < lines.size(); ++at) {
    const std::string_view line = trimmed(lines[at]);
    const std::string_view key = arltoken(line, pos);
    if (key == "[Data]") break;
    const std::string_view value = endline(line, pos);
    if (key == "DataType") {
      datatype = uppercased(value);
    } else if (key == "GenotypicData") {
      if (!wholenumber(value, genotypic)) return refuse(QStringLiteral("GenotypicData is not a whole number"));
    } else if (key == "LocusSeparator") {
      rule.separated = !iequal(value, "NONE");
      // A separator named by its character (not WHITESPACE or TAB).
      rule.separator = value.size() == 1 ? value[0] : '\0';
    } else if (key == "MissingData") {
      if (value.size() < 2) return refuse(QStringLiteral("MissingData gives no character in quotes"));
      rule.missing = uppercased(value.substr(1, std::min<std::size_t>(static_cast<std::size_t>(utf8length(static_cast<unsigned char>(value[1]))),
                                                                    value.size() - 1)));
    }
  }
  const bool frequency = datatype == "FREQUENCY";

  // Every sample is read before the sheet changes.
  StateMatrix states;            // column 0: the sample number; the states from column 1
  std::vector<std::string_view> ids;
  std::vector<std::string> samplenums;
  for (; at < lines.size(); ++at)
    if (arltoken(trimmed(lines[at]), pos) == "[[Samples]]") break;
  long long n = 0;
  int sample = 0;
  for (++at; at < lines.size(); ++at) {
    const std::string_view line = trimmed(lines[at]);
    const std::string_view key = arltoken(line, pos);
    if (key.substr(0, 2) == "[[") break;
    if (key == "SampleSize") {
      if (!wholenumber(endline(line, pos), n) || n < 0)
        return refuse(QStringLiteral("The SampleSize of sample %1 is not a whole number").arg(sample + 1));
      continue;
    }
    if (key != "SampleData") continue;
    for (long long i = 0; i < n; ++i) {
      // A sample line or the closing brace where a line is due: the sample is shorter than its size.
      auto shortsample = [&] {
        return refuse(QStringLiteral("Sample %1 ends after %2 of its %3 individuals").arg(sample + 1).arg(i).arg(n));
      };
      while (++at < lines.size() && trimmed(lines[at]).empty()) {}
      if (at >= lines.size()) return shortsample();
      const std::string_view sline = trimmed(lines[at]);
      if (sline[0] == '}') return shortsample();
      const std::string_view id = arltoken(sline, pos);
      const std::string_view value = endline(sline, pos);
      const int row = static_cast<int>(ids.size());
      ids.push_back(id);
      samplenums.push_back(std::to_string(sample));
      states.touchrow(row);
      if (frequency) {
        states.set(row, 1, value);
        continue;
      }
      const std::size_t gap = value.find_first_of(" \t");
      if (gap == std::string_view::npos)
        return refuse(QStringLiteral("Individual %1 of sample %2 has no states after its count").arg(qtext(id)).arg(sample + 1));
      int k = 0, k2 = 0;
      putstates(states, row, 1, trimmed(value.substr(gap)), rule, k);
      if (genotypic == 1) {
        while (++at < lines.size() && trimmed(lines[at]).empty()) {}
        if (at >= lines.size() || trimmed(lines[at])[0] == '}')
          return refuse(QStringLiteral("Individual %1 of sample %2 lacks its second line").arg(qtext(id)).arg(sample + 1));
        std::string_view second = trimmed(lines[at]);
        if (!second.empty() && second[0] == '=') second = trimmed(second.substr(1));
        // The second haplotype has the k loci of the first.
        putstates(states, row, k + 1, second, rule, k2, k);
      }
    }
    ++at;   // the closing line
    ++sample;
    n = 0;
  }

  if (ids.empty()) return refuse(QStringLiteral("The Arlequin file holds no sample data"));

  SheetGrid g = data.grid;
  if (!filesheetfits(static_cast<long long>(ids.size()) + 3, std::max(states.width(), 2) + 4LL, content.size(), error)) return 1;
  growgrid(g, static_cast<int>(ids.size()) + 3, std::max(states.width(), 2) + 4);
  numbercolumns(g, 4);
  g.setcell(1, 4, "Group");
  for (std::size_t i = 0; i < ids.size(); ++i) {
    g.setcell(static_cast<int>(i) + 3, 3, ids[i]);
    states.set(static_cast<int>(i), 0, samplenums[i]);
  }
  states.putinto(g, 3, 4);
  data.grid = std::move(g);
  return 0;
}
