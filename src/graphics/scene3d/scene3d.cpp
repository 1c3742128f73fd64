/*
 * Builds the retained scene and derives what drawing needs from it: placement matrices, light
 * direction, mesh normals and a triangle estimate. Objects placed through add are filled in by the
 * caller, then looked up by kind and tag. Object3D::transform and Light3D::direction share
 * eulerRotation, so both follow one angle order.
 */
#include "graphics/scene3d/scene3d.h"

std::shared_ptr<Material3D> Material3D::lit(QColor diffuse, QColor ambient)
{
  auto m = std::make_shared<Material3D>();
  m->kind = Kind::Lit;
  m->diffuse = diffuse;
  m->ambient = ambient;
  return m;
}

std::shared_ptr<Material3D> Material3D::unlit(QColor color)
{
  auto m = std::make_shared<Material3D>();
  m->kind = Kind::Unlit;
  m->color = color;
  return m;
}

void Mesh3D::clear()
{
  positions.clear();
  texcoords.clear();
  normals.clear();
  indices.clear();
}

void Mesh3D::computeFaceNormals()
{
  normals.assign(positions.size(), QVector3D());
  // Stops before an incomplete last triple: 7 indices give two triangles. A vertex used twice
  // would keep only the later triangle's normal.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
    const QVector3D n = QVector3D::normal(positions[std::size_t(a)], positions[std::size_t(b)], positions[std::size_t(c)]);
    normals[std::size_t(a)] = normals[std::size_t(b)] = normals[std::size_t(c)] = n;
  }
}

QMatrix4x4 eulerRotation(const QVector3D& degrees)
{
  QMatrix4x4 m;
  // Each rotate multiplies on the right, so the last call acts first on a vector: with degrees
  // (90, 90, 0), +Z goes to -Y about X, and Y then leaves it there.
  m.rotate(degrees.z(), 0, 0, 1);
  m.rotate(degrees.y(), 0, 1, 0);
  m.rotate(degrees.x(), 1, 0, 0);
  return m;
}

QMatrix4x4 Object3D::transform() const
{
  QMatrix4x4 m;
  m.translate(position);
  m *= eulerRotation(rotation);
  m.scale(size * scale);
  return m;
}

QVector3D Light3D::direction() const { return eulerRotation(rotation).map(QVector3D(0, 0, 1)).normalized(); }

Object3D& Scene3D::add(Shape3D kind, int tag)
{
  // Heap allocation keeps the returned reference valid while the vector grows, until clear.
  objects.push_back(std::make_unique<Object3D>());
  Object3D& o = *objects.back();
  o.kind = kind;
  o.tag = tag;
  return o;
}

std::size_t Scene3D::trianglecount() const
{
  std::size_t n = 0;
  for (const auto& o : objects) {
    if (!o->visible) continue;
    if (o->kind == Shape3D::Mesh) n += o->mesh ? o->mesh->indices.size() / 3 : 0;
    else if (o->kind != Shape3D::Text && o->kind != Shape3D::Grid) n += 200; // a solid's triangles, at most
  }
  return n;
}

Scene3D Scene3D::snapshot() const
{
  Scene3D copy;
  copy.camera = camera;
  copy.light = light;
  copy.background = background;
  for (const auto& o : objects) {
    copy.objects.push_back(std::make_unique<Object3D>(*o));
    // The object copy above still shares its material pointer; this detaches it from later edits,
    // though the texture stays shared.
    if (o->material) copy.objects.back()->material = std::make_shared<Material3D>(*o->material);
  }
  return copy;
}

std::vector<Object3D*> Scene3D::find(Shape3D kind, int tag)
{
  std::vector<Object3D*> out;
  for (auto& o : objects)
    if (o->kind == kind && o->tag == tag) out.push_back(o.get());
  return out;
}

std::vector<const Object3D*> Scene3D::find(Shape3D kind, int tag) const
{
  std::vector<const Object3D*> out;
  for (const auto& o : objects)
    if (o->kind == kind && o->tag == tag) out.push_back(o.get());
  return out;
}

int Scene3D::count(Shape3D kind) const
{
  int n = 0;
  for (const auto& o : objects) n += o->kind == kind;
  return n;
}
