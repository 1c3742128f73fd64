#pragma once
// Peers' readings are stored a record a line, fields between TABs, with a TAB, line break or
// return inside a field written \t, \n, \r and a backslash as \\.

#include <string>
#include <string_view>
#include <vector>

inline std::string unescapedfield(std::string_view s)
{
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char c = s[++i];
    out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
  }
  return out;
}

// The fields of one stored line, each passed through `unescape` (a fixture with escapes of its
// own brings its own).
template <typename Unescape>
std::vector<std::string> escapedfields(std::string_view line, Unescape unescape)
{
  std::vector<std::string> out;
  for (std::size_t from = 0;;) {
    const std::size_t tab = line.find('\t', from);
    out.push_back(unescape(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from)));
    if (tab == std::string_view::npos) return out;
    from = tab + 1;
  }
}

inline std::vector<std::string> escapedfields(std::string_view line) { return escapedfields(line, unescapedfield); }
