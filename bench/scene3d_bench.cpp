// 3-D frames at 640 x 480: a scatter of 10,000 points with sticks, and a 200 x 200 surface, each
// built once; the loop renders again after a camera change, as the windows do. And the landmark
// scene of 500 landmarks with links at 800 x 600 (target: under 50 ms a frame).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>

#include "analyses/landmarks/landscene3d.h"
#include "graphics/scene3d/render3d.h"
#include "plots/plot3d.h"
#include "plots/surface.h"

namespace {

void BM_scatter10000sticks(benchmark::State& state)
{
  const int n = 10000;
  Tmyarray a;
  a.numrows = n;
  a.numcolumns = 3;
  a.arr.assign(std::size_t(n) + 1, TarrayD(4, 0));
  for (int i = 1; i <= n; ++i) {
    a.arr[std::size_t(i)] = {0, std::sin(i * 0.37) * 10, std::cos(i * 0.11) * 10, std::sin(i * 0.023) * 5};
    a.rowsymbols << QStringLiteral("Dot");
  }
  a.rowcolors.assign(std::size_t(n) + 1, 0xffff0000u);
  a.colnames = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
  Plot3dPoints pts;
  plot3dpoints(a, pts);
  Scene3D scene;
  plotpoints(scene, pts, 1);
  setplot3dtype(scene, 1);
  scene.light.rotation = plot3dlight(120);
  double azimuth = -90;
  for (auto _ : state) {
    scene.camera.position = plot3dcamera(azimuth, 20, 7);
    azimuth += 1;
    const QImage img = render3d(scene, QSize(640, 480));
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_scatter10000sticks)->Unit(benchmark::kMillisecond);

void BM_surface200(benchmark::State& state)
{
  const int n = 200;
  Tmyarray a;
  a.numrows = a.numcolumns = n;
  a.arr.assign(std::size_t(n) + 1, TarrayD(std::size_t(n) + 1, 0));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a.arr[std::size_t(i)][std::size_t(j)] = std::sin(i * 0.05) * std::cos(j * 0.07);
  QVector3D scale;
  Scene3D scene;
  buildsurfacescene(scene, GenerateMesh(a, scale), scale, std::make_shared<const QImage>(colorramp()), true);
  setsurfacestyle(scene, static_cast<int>(state.range(0)), std::make_shared<const QImage>(colorramp()));
  double azimuth = 0;
  for (auto _ : state) {
    scene.camera.position = surfacecamera(azimuth, 45, 80);
    azimuth += 1;
    const QImage img = render3d(scene, QSize(640, 480));
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_surface200)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// 500 landmarks on a helix, each displaced, joined in a chain of links (one rod each) and a closed
// ring of the first 50: 500 spheres, 500 rods with arrowheads, 549 link rods and the axes.
void BM_landmarkscene500(benchmark::State& state)
{
  const int n = 500;
  TarrayD ref(3 * n + 1, 0), target(3 * n + 1, 0);
  for (int p = 1; p <= n; ++p) {
    const double t = p * 0.05;
    ref[std::size_t(3 * p - 2)] = std::cos(t);
    ref[std::size_t(3 * p - 1)] = std::sin(t);
    ref[std::size_t(3 * p)] = 0.004 * p;
    target[std::size_t(3 * p - 2)] = ref[std::size_t(3 * p - 2)] + 0.05 * std::sin(3 * t);
    target[std::size_t(3 * p - 1)] = ref[std::size_t(3 * p - 1)];
    target[std::size_t(3 * p)] = ref[std::size_t(3 * p)] + 0.05 * std::cos(2 * t);
  }
  landlink3d::Links links;
  for (int p = 1; p < n; ++p) links.push_back({p, p + 1});
  std::vector<int> ring;
  for (int p = 1; p <= 50; ++p) ring.push_back(p);
  links.push_back(ring);
  Scene3D scene;
  landscene3d::plotpoints(scene, n, ref, target, links, {});
  landscene3d::setlight(scene, 120);
  double azimuth = -90;
  for (auto _ : state) {
    landscene3d::setcamera(scene, azimuth, 20, 7);
    azimuth += 1;
    const QImage img = render3d(scene, QSize(800, 600));
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_landmarkscene500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
