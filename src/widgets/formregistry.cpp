/*
 * Keeps the open windows in one list of guarded pointers, which turn null when a window is
 * destroyed; the list does not own the windows.
 */
#include "widgets/formregistry.h"

#include <algorithm>

namespace {
std::vector<QPointer<QWidget>>& registry()
{
  static std::vector<QPointer<QWidget>> forms;
  return forms;
}
} // namespace

void registerform(QWidget* form)
{
  auto& forms = registry();
  if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.emplace_back(form);
}

std::vector<QWidget*> openforms()
{
  auto& forms = registry();
  // Null entries go first, so callers get pointers to windows that still exist at this moment.
  forms.erase(std::remove_if(forms.begin(), forms.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }), forms.end());
  std::vector<QWidget*> out;
  out.reserve(forms.size());
  for (const auto& p : forms) out.push_back(p.data());
  return out;
}

void unregisterform(QWidget* form)
{
  auto& forms = registry();
  forms.erase(std::remove_if(forms.begin(), forms.end(), [form](const QPointer<QWidget>& p) { return p.isNull() || p.data() == form; }),
              forms.end());
}
