// The developers' guide names only what exists: every name in backticks in docs/DEVELOPING.md
// (outside its code blocks) is a path of the repository, a file under src/, tests/ or bench/, or an
// identifier (qualified or not, a call's arguments aside) that occurs in a file there. Patterns
// with placeholders (`<unit>Form.h`) and compiler options (`-O3`) are not names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readall(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in backticks of a guide's text, code blocks left out.
std::vector<std::string> backticked(const std::string& text)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line, prose;
  bool code = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      code = !code;
      continue;
    }
    if (!code) prose += line + '\n';
  }
  static const std::regex span("`([^`\n]+)`");
  for (auto it = std::sregex_iterator(prose.begin(), prose.end(), span); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

struct Tree {
  std::set<std::string> words, files;
};

Tree treeof(const fs::path& root)
{
  Tree t;
  static const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
  for (const char* top : {"src", "tests", "bench"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      if (!e.is_regular_file()) continue;
      t.files.insert(e.path().filename().string());
      const std::string text = readall(e.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        t.words.insert(it->str());
    }
  }
  return t;
}

// Why `name` names nothing of the tree, or "" when it does.
std::string missing(const std::string& name, const fs::path& root, const Tree& t)
{
  if (name.find('<') != std::string::npos || name.rfind("-", 0) == 0) return {};
  std::string n = std::regex_replace(name, std::regex(R"(\(.*\)$)"), "");
  for (const char* base : {"", "src", "tests", "bench"})
    if (!n.empty() && fs::exists(root / base / n)) return {};
  static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*");
  if (std::regex_match(n, identifier)) {
    for (std::size_t from = 0;;) {
      const std::size_t to = n.find("::", from);
      const std::string part = n.substr(from, to == std::string::npos ? std::string::npos : to - from);
      if (!t.words.count(part)) return "no file of src, tests or bench holds " + part;
      if (to == std::string::npos) return {};
      from = to + 2;
    }
  }
  static const std::regex filename(R"([A-Za-z0-9_.-]+\.[A-Za-z]+)");
  if (std::regex_match(n, filename)) return t.files.count(n) ? std::string() : "no such file";
  return "not a path or a name";
}

TEST(Guide, CheckerTellsNamesFromWhatIsNot)
{
  const fs::path root = fs::path(QARN_SOURCE_DIR).parent_path();
  Tree t;
  t.words = {"runtask", "TaskContext", "step"};
  t.files = {"hotloops.h"};
  EXPECT_EQ(missing("runtask(work)", root, t), "");
  EXPECT_EQ(missing("TaskContext::step", root, t), "");
  EXPECT_EQ(missing("hotloops.h", root, t), "");
  EXPECT_EQ(missing("src/numerics", root, t), "");
  EXPECT_EQ(missing("<unit>Form.h", root, t), "");
  EXPECT_EQ(missing("-ffp-contract=off", root, t), "");
  EXPECT_NE(missing("gridtotext", root, t), "");
  EXPECT_NE(missing("TaskContext::stop", root, t), "");
  EXPECT_NE(missing("nosuch.cpp", root, t), "");
  EXPECT_NE(missing("src/nosuch", root, t), "");
  EXPECT_NE(missing("s = \"?\"", root, t), "");
  const std::string text = "`a` and `b::c`\n```\n`inside`\n```\n`d(e)`\n";
  EXPECT_EQ(backticked(text), (std::vector<std::string>{"a", "b::c", "d(e)"}));
}

TEST(Guide, EveryNameInTheGuideExists)
{
  const fs::path root = fs::path(QARN_SOURCE_DIR).parent_path();
  const std::string guide = readall(root / "docs" / "DEVELOPING.md");
  ASSERT_FALSE(guide.empty());
  const Tree t = treeof(root);
  const std::vector<std::string> names = backticked(guide);
  EXPECT_GT(names.size(), 50u);
  for (const std::string& n : names) {
    const std::string why = missing(n, root, t);
    EXPECT_TRUE(why.empty()) << "`" << n << "`: " << why;
  }
}

} // namespace
