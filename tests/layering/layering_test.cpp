// Guards the floors of src/: a file includes only its own folder and the folders below it;
// numerics has no Qt; the core folders hold no window; core code (every file of the core
// folders, and the computations beside the windows of plots and analyses) uses no Qt Widgets or
// Print Support and includes no window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool isFormFile(const fs::path& p)
{
  const std::string stem = p.stem().string();
  return stem.size() > 4 && stem.compare(stem.size() - 4, 4, "Form") == 0;
}

// The folder of a path relative to src/ ("analyses/<area>" for the analyses), or "" when the
// path names no folder of ours (a system or Qt header).
std::string folderOf(const std::string& path)
{
  static const std::set<std::string> tops{"numerics", "workbench", "graphics", "fileformats",
                                          "widgets",  "plots",     "analyses", "app"};
  const auto slash = path.find('/');
  if (slash == std::string::npos) return {};
  const std::string top = path.substr(0, slash);
  if (!tops.count(top)) return {};
  if (top != "analyses") return top;
  const auto next = path.find('/', slash + 1);
  return next == std::string::npos ? std::string() : path.substr(0, next);
}

// Bottom to top. What several analysis areas share stands below the plots, the plots below the
// areas; graphics and fileformats share a floor but stay apart, and so do the areas.
int floorOf(const std::string& folder)
{
  static const std::map<std::string, int> floors{{"numerics", 0},        {"workbench", 1},
                                                 {"graphics", 2},        {"fileformats", 2},
                                                 {"widgets", 3},         {"analyses/shared", 4},
                                                 {"plots", 5},           {"app", 7}};
  const auto it = floors.find(folder);
  if (it != floors.end()) return it->second;
  return folder.rfind("analyses/", 0) == 0 ? 6 : -1;
}

bool isCoreFolder(const std::string& folder) { return floorOf(folder) >= 0 && floorOf(folder) <= 2; }

bool mayInclude(const std::string& from, const std::string& to)
{
  return from == to || floorOf(to) < floorOf(from);
}

// Why `file` (relative to src/) may not include `header`, or "" when it may. `widgetHeaders` holds
// the header names of Qt Widgets and Print Support.
std::string violation(const std::string& file, const std::string& header, const std::set<std::string>& widgetHeaders)
{
  const std::string from = folderOf(file);
  if (from.empty()) return "lies in no known folder";
  const std::string to = folderOf(header);
  if (!to.empty() && !mayInclude(from, to)) return "includes " + header + ", a folder above or beside its own";
  if (from == "numerics" && (header.rfind("Q", 0) == 0 || header.rfind("qt", 0) == 0))
    return "includes " + header + ": numerics uses no Qt";
  const bool windowFile = isFormFile(file) || floorOf(from) == 3 || from == "app";
  if (isCoreFolder(from) && isFormFile(file)) return "is a window in a core folder";
  if (!windowFile) {
    const std::string name = fs::path(header).filename().string();
    const bool widgetModule = header.rfind("QtWidgets", 0) == 0 || header.rfind("QtPrintSupport", 0) == 0;
    if (widgetModule || (to.empty() && widgetHeaders.count(name)))
      return "includes " + header + ": core code uses no Qt Widgets";
    if (!to.empty() && (isFormFile(fs::path(header)) || floorOf(to) == 3 || to == "app"))
      return "includes " + header + ": core code includes no window";
  }
  return {};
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

TEST(Layering, CheckerRefusesMisplacedIncludes)
{
  const std::set<std::string> widgets{"QWidget", "QDialog"};
  struct Case {
    const char* file;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"numerics/eigen.cpp", "numerics/svd.h", true},
      {"numerics/eigen.cpp", "QString", false},
      {"numerics/eigen.cpp", "workbench/selectionreaders.h", false},
      {"workbench/undo.cpp", "graphics/grcontext.h", false},
      {"workbench/undo.cpp", "QImage", true},
      {"workbench/undo.cpp", "QWidget", false},
      {"workbench/undoForm.cpp", "QWidget", false},
      {"graphics/grdraw.cpp", "fileformats/qarnfile.h", false},
      {"graphics/grdraw.cpp", "workbench/datasheet.h", true},
      {"fileformats/qarnfile.cpp", "widgets/sheethost.h", false},
      {"widgets/GraphView.cpp", "graphics/grcontext.h", true},
      {"widgets/GraphView.cpp", "QDialog", true},
      {"widgets/AnalysisForm.cpp", "app/mainForm.h", false},
      {"widgets/AnalysisForm.cpp", "plots/graphForm.h", false},
      {"plots/graphplot.cpp", "analyses/shared/pca.h", true},
      {"plots/graphplot.cpp", "widgets/GraphView.h", false},
      {"plots/graphplot.cpp", "QDialog", false},
      {"plots/graphForm.cpp", "widgets/GraphView.h", true},
      {"analyses/anova/anova.cpp", "analyses/shared/twosample.h", true},
      {"analyses/anova/anova.cpp", "analyses/univariate/twosampleForm.h", false},
      {"analyses/anova/anovaForm.cpp", "app/menudispatch.h", false},
      {"app/mainForm.cpp", "analyses/ordination/pcaForm.h", true},
      {"misc.cpp", "numerics/types.h", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(violation(c.file, c.header, widgets).empty(), c.allowed) << c.file << " -> " << c.header;
}

TEST(Layering, EveryIncludeOfTheTreeKeepsToItsFloor)
{
  const fs::path root(QARN_SOURCE_DIR);
  const auto widgetHeaders = widgetHeaderNames();
  ASSERT_TRUE(widgetHeaders.count("QWidget")) << "Qt Widgets headers not found";
  static const std::regex includeLine(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    EXPECT_FALSE(folderOf(rel).empty()) << "src/" << rel << " lies in no known folder";
    for (int lineno = 1; std::getline(in, line); ++lineno) {
      if (!std::regex_search(line, m, includeLine)) continue;
      const std::string why = violation(rel, m[1], widgetHeaders);
      EXPECT_TRUE(why.empty()) << "src/" << rel << ":" << lineno << " " << why;
    }
  }
  EXPECT_GT(files, 100);
}

} // namespace
