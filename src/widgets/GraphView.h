#pragma once
// The paint box of a graph: owns one graph context, shows its bitmap, and redraws the graph at
// the new size whenever it is resized.

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include "graphics/grcontext.h"

class TgraphprefForm;
class GraphView;

// A graph made in a window's background task: it starts with the settings of the view's graph
// (copied on the UI thread when the task starts, without its objects), the task builds its
// objects and draws its picture at the view's size, and the view then shows it at once
// (GraphView::take). Copies share the one graph.
class PreparedGraph {
public:
  // The graph to build on, in the task, scaled to the view's size (builders may lay out by it).
  grcontextP graph() const;
  // The size the view has now (the size it is laid out to while the task runs).
  QSize viewsize() const;
  // Scales the graph to a picture of `size` (the view's size when empty), for a builder that lays
  // out by the scale.
  void scale(QSize size = QSize()) const;
  // Scales and draws the graph at `size` (the view's size when empty), in the task. A view given
  // a picture of another size than its own takes that size when it shows it. The drawing stops
  // once the task is asked to (the kit asks the task running on this thread): false, the picture
  // unfinished, which the stopped task never shows.
  bool draw(QSize size = QSize()) const;

private:
  friend class GraphView;
  struct State {
    grcontextP grc = nullptr;
    std::shared_ptr<const std::atomic<quint64>> size;
    bool ownsize = false; // drawn at a size of its own, which the view takes
    bool scaled = false;
    // The settings the user may change meanwhile, as the view had them when the task started.
    std::shared_ptr<const grcontext> atstart;
    bool fresh = false;   // default settings: replaces the graph, its preferences dialog too
    ~State();
  };
  std::shared_ptr<State> state;
};

class GraphView : public QWidget, public GraphHost {
  Q_OBJECT
public:
  explicit GraphView(QWidget* parent = nullptr);
  ~GraphView() override;

  // The graph shown here; it lives as long as the view.
  grcontextP graph() const { return grc; }
  // Scales the graph to the current size, draws it and shows it (after a window changed objects
  // or the viewport); the picture is drawn when the view is next painted.
  void redraw();
  // Replaces the graph by a new one with default settings (and drops its preferences dialog).
  void resetGraph();
  // A graph laid out for its size in pixels and its font (pie titles kept clear of the pies) is
  // built again, not only redrawn, when the view is resized or the graph's font changes. The
  // builder builds and draws, or returns false when it has nothing to build from.
  void setbuilder(std::function<bool()> build) { builder = std::move(build); }
  // Builds the graph again where it has a builder (else draws it as it is) and shows it.
  void rebuild();
  // Draws now a picture left for the view's next paint (see redraw), before its bitmap is read.
  void drawpending();

  // A graph for a background task to make (see PreparedGraph), with this graph's settings, or
  // with fresh ones the default settings (it replaces the graph as resetGraph does, once shown).
  PreparedGraph prepare(bool fresh = false) const;
  // Shows a prepared graph in place of this one (its settings and objects, and its picture, drawn
  // again where the view has been resized since); the preferences dialog stays with the view, and
  // what was changed in it while the task ran is kept (the picture is then drawn again here).
  void take(const PreparedGraph& prepared);
  // The two graphs have the same settings of the preferences dialog that hold from one run to the
  // next: a picture drawn with the one shows the other.
  static bool samesettings(const grcontext& a, const grcontext& b);
  // Frees the objects of a picture no longer shown: millions (a network plot) take a fifth of a
  // second, and are freed off the UI thread.
  static void discard(std::vector<std::unique_ptr<grobject>>&& objects);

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
  // Tests: how many drawing passes views have made on the UI thread (a prepared graph is drawn in
  // its task and counts none).
  static long long drawpasses() { return passes; }

signals:
  // The graph asked for its settings; the window opens its preferences dialog.
  void preferencesRequested();
  // The viewport changed (the preferences dialog shows these values).
  void scaleChanged(double xstart, double xend, double ystart, double yend);
  // The window drew the graph anew (redraw, a picture taken), not a resize.
  void contentChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void resizeBitmap();
  grcontextP grc;
  std::function<bool()> builder;
  // The picture shown was drawn for a size the view is about to take: that resize needs no pass.
  bool drawnahead = false;
  // The picture is drawn at the next paint (after redraw, a resize, a picture taken for another
  // size): only what is seen is drawn, once however often it is asked for meanwhile.
  bool unshown = false;
  // ... after a resize: a graph laid out for its size is built again.
  bool resizedunshown = false;
  // A graph built again for a new size at a paint: no new content.
  bool resizing = false;
  // The view's size (width in the upper half), read by the tasks that draw for it.
  std::shared_ptr<std::atomic<quint64>> sizecell = std::make_shared<std::atomic<quint64>>(0);
  // Owned by the window; it may go before the view.
  QPointer<TgraphprefForm> prefForm;
  static inline long long passes = 0;
  void drawhere();
};
