#include <gtest/gtest.h>

#include <QCloseEvent>

#include "widgets/AnalysisForm.h"
#include "widgets/formregistry.h"
#include "app/mainForm.h"

namespace {

class TfirstForm : public AnalysisForm {
public:
  using AnalysisForm::AnalysisForm;
  void makeBusy(bool on) { setBusy(on); }
};
class TderivedForm : public TfirstForm {
public:
  using TfirstForm::TfirstForm;
};
class TotherForm : public AnalysisForm {
public:
  using AnalysisForm::AnalysisForm;
};

TEST(FindOrCreateForm, OneWindowPerClassAndTheLastMatchWins)
{
  TmainForm owner;
  EXPECT_EQ(owner.windowTitle(), QStringLiteral("Untitled"));
  auto* a = findorcreateform<TfirstForm>(&owner);
  EXPECT_EQ(a->parentWidget(), &owner);
  EXPECT_TRUE(a->isWindow());
  EXPECT_FALSE(a->isVisible()) << "created, not shown";
  EXPECT_EQ(findorcreateform<TfirstForm>(&owner), a);
  EXPECT_NE(static_cast<QWidget*>(findorcreateform<TotherForm>(&owner)), static_cast<QWidget*>(a));

  // A window its caller created directly, later in the list, is the one found; a derived class
  // counts as a match.
  auto* direct = new TderivedForm(&owner);
  EXPECT_EQ(findorcreateform<TfirstForm>(&owner), direct);

  // Closed windows are freed and forgotten.
  direct->close();
  delete direct; // WA_DeleteOnClose would do this from the event loop
  EXPECT_EQ(findorcreateform<TfirstForm>(&owner), a);
}

TEST(AnalysisFormTest, RefusesToCloseWhileBusy)
{
  TmainForm owner;
  auto* form = findorcreateform<TfirstForm>(&owner);
  form->show();
  form->makeBusy(true);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  form->makeBusy(false);
  EXPECT_TRUE(form->close());
}

} // namespace
