#include "workbench/sheetremove.h"

#include <string>
#include <string_view>
#include <vector>

#include "numerics/numbers.h"
#include "workbench/workbook.h"

namespace {

// The figures of one row or column.
class LineFigures {
public:
  explicit LineFigures(char sep) : sep(sep) {}

  void add(std::string_view text)
  {
    if (text.empty()) return;
    ++total;
    if (text == "?") return;
    ++known;
    double v;
    scratch.assign(text);
    if (parsenumber(scratch, sep, v)) {
      if (v != 0) ++nonzero;
      if (numbers == 0) firstnumber = v;
      else if (v != firstnumber) numbersequal = false;
      ++numbers;
    } else {
      ++nonzero;
      if (labels == 0) firstlabel.assign(text);
      else if (text != firstlabel) labelsequal = false;
      ++labels;
    }
  }

  bool matches(const RemoveKinds& kinds) const
  {
    if (total == 0) return false;
    // A line of labels only is constant when they are all the same, so that a Group or String
    // column with several labels is kept.
    const bool constant = numbers > 0 ? numbersequal : labelsequal;
    return (kinds.allzero && nonzero == 0) || (kinds.allmissing && known == 0) || (kinds.singleton && nonzero == 1) ||
           (kinds.constant && constant);
  }

private:
  char sep;
  int total = 0, known = 0, nonzero = 0, numbers = 0, labels = 0;
  double firstnumber = 0;
  bool numbersequal = true, labelsequal = true;
  std::string firstlabel, scratch;
};

bool anykind(const RemoveKinds& k) { return k.allzero || k.allmissing || k.singleton || k.constant; }

} // namespace

void removeuninformative(Workbook& book, const RemoveKinds& rows, const RemoveKinds& columns)
{
  const char sep = numberSettings().decimalSeparator;
  SheetGrid g = book.sheet.grid();
  if (anykind(columns)) {
    std::vector<int> gone;
    for (int c = 4; c < g.colcount(); ++c) {
      LineFigures f(sep);
      for (int r = 3; r < g.rowcount(); ++r) f.add(g.cell(r, c));
      if (f.matches(columns)) gone.push_back(c);
    }
    g.removecolumns(gone);
  }
  if (anykind(rows)) {
    std::vector<int> gone;
    for (int r = 3; r < g.rowcount(); ++r) {
      LineFigures f(sep);
      for (int c = 4; c < g.colcount(); ++c) f.add(g.cell(r, c));
      if (f.matches(rows)) gone.push_back(r);
    }
    g.removerows(gone);
  }
  book.undostore.doundo = false;
  book.sheet.setgrid(g);
  book.sheet.requestscroll(3, 4);
  book.undostore.doundo = true;
  book.sheet.dirtyflag = true;
  book.undostore.undosave(false);
}
