// Guards the layers: numerics has no Qt and includes only numerics; core (every folder but
// numerics, widgets and app, *Form files excepted) uses no Qt Widgets or Print Support and
// includes no window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Layer { Numerics, Core, Widgets };

bool isFormFile(const fs::path& p)
{
  const std::string stem = p.stem().string();
  return stem.size() > 4 && stem.compare(stem.size() - 4, 4, "Form") == 0;
}

Layer layerOf(const fs::path& relative)
{
  const std::string top = relative.begin()->string();
  if (isFormFile(relative) || top == "widgets" || top == "app") return Layer::Widgets;
  if (top == "numerics") return Layer::Numerics;
  return Layer::Core;
}

std::set<std::string> widgetHeaderNames()
{
  std::set<std::string> names;
  std::stringstream dirs(QARN_WIDGET_HEADER_DIRS);
  std::string dir;
  while (std::getline(dirs, dir, '|')) {
    if (dir.empty() || !fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  }
  return names;
}

struct Include {
  std::string file;
  std::string header;
};

std::vector<Include> includesOf(const fs::path& root, Layer wanted)
{
  static const std::regex includeLine(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path rel = fs::relative(entry.path(), root);
    if (layerOf(rel) != wanted) continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, includeLine)) out.push_back({rel.string(), m[1]});
  }
  return out;
}

bool isProjectWidgetHeader(const std::string& header)
{
  const fs::path p(header);
  return header.rfind("widgets/", 0) == 0 || header.rfind("app/", 0) == 0 || isFormFile(p);
}

TEST(Layering, NumericsUsesNoQtAndNothingAbove)
{
  const fs::path root(QARN_SOURCE_DIR);
  for (const auto& inc : includesOf(root, Layer::Numerics)) {
    const bool qt = inc.header.rfind("Q", 0) == 0 || inc.header.rfind("qt", 0) == 0;
    bool higher = false;
    for (const char* folder : {"workbench/", "graphics/", "fileformats/", "plots/", "analyses/", "widgets/", "app/"})
      higher = higher || inc.header.rfind(folder, 0) == 0;
    EXPECT_FALSE(qt || higher) << inc.file << " includes " << inc.header;
  }
}

TEST(Layering, CoreUsesNoWidgets)
{
  const fs::path root(QARN_SOURCE_DIR);
  const auto widgetHeaders = widgetHeaderNames();
  ASSERT_FALSE(widgetHeaders.empty()) << "Qt Widgets headers not found";
  ASSERT_TRUE(widgetHeaders.count("QWidget"));
  for (const auto& inc : includesOf(root, Layer::Core)) {
    const std::string name = fs::path(inc.header).filename().string();
    const bool widgetModule = inc.header.rfind("QtWidgets", 0) == 0 || inc.header.rfind("QtPrintSupport", 0) == 0;
    EXPECT_FALSE(widgetModule || widgetHeaders.count(name) > 0 || isProjectWidgetHeader(inc.header))
        << inc.file << " includes " << inc.header;
  }
}

} // namespace
