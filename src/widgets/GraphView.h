#pragma once
// The paint box of a graph: owns one graph context, shows its bitmap, and redraws the graph at
// the new size whenever it is resized.

#include <QPointer>
#include <QWidget>

#include <functional>

#include "graphics/grcontext.h"

class TgraphprefForm;

class GraphView : public QWidget, public GraphHost {
  Q_OBJECT
public:
  explicit GraphView(QWidget* parent = nullptr);
  ~GraphView() override;

  // The graph shown here; it lives as long as the view.
  grcontextP graph() const { return grc; }
  // Scales the graph to the current size, draws it and shows it (after a window changed objects
  // or the viewport).
  void redraw();
  // Replaces the graph by a new one with default settings (and drops its preferences dialog).
  void resetGraph();
  // A graph laid out for its size in pixels and its font (pie titles kept clear of the pies) is
  // built again, not only redrawn, when the view is resized or the graph's font changes. The
  // builder builds and draws, or returns false when it has nothing to build from.
  void setbuilder(std::function<bool()> build) { builder = std::move(build); }
  // Builds the graph again where it has a builder (else draws it as it is) and shows it.
  void rebuild();

  void graphRepaint() override { update(); }
  void graphScaleChanged(double xstart, double xend, double ystart, double yend) override;
  void graphOpenPreferences() override { emit preferencesRequested(); }

  // This graph's preferences dialog, created on first use with the view's window as owner.
  TgraphprefForm* preferences();
  // Fills the dialog from the graph and shows it beside the window.
  void showPreferences();
  // The preferences dialog is on screen: a window that starts each drawing from a new graph
  // reuses this one meanwhile, so the dialog is not taken away under the user.
  bool preferencesOpen() const;
  // For windows that start each drawing from a new graph: resetGraph, or only grclear while the
  // preferences dialog is open.
  void startGraph();

  QSize sizeHint() const override { return QSize(640, 480); }

  // What the view shows in place of a graph too small to draw (inside its margins).
  static QString toosmalltext();

signals:
  // The graph asked for its settings; the window opens its preferences dialog.
  void preferencesRequested();
  // The viewport changed (the preferences dialog shows these values).
  void scaleChanged(double xstart, double xend, double ystart, double yend);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void resizeBitmap();
  grcontextP grc;
  std::function<bool()> builder;
  // Owned by the window; it may go before the view.
  QPointer<TgraphprefForm> prefForm;
};
