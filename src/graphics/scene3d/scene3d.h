#pragma once
// A small retained 3-D scene for the plot and landmark windows, drawn by render3d without any
// graphics hardware. Space is left-handed with Y pointing down and Z away from the viewer, as the
// windows' coordinates are written; sizes, rotations and materials follow the usual viewport
// vocabulary: an object of width, height and depth w, h, d spans that box about its position.

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <memory>
#include <vector>

// How a surface takes its colour.
struct Material3D {
  enum class Kind { Lit, Unlit };
  Kind kind = Kind::Lit;
  QColor diffuse = Qt::gray;   // lit: the colour under full light
  QColor ambient = Qt::black;  // lit: the colour added without light; unlit: unused
  QColor color = Qt::black;    // unlit: the flat colour
  // Optional texture (lit or unlit): sampled at the vertices' texture coordinates, it replaces
  // the diffuse (lit) or flat (unlit) colour.
  std::shared_ptr<const QImage> texture;

  static std::shared_ptr<Material3D> lit(QColor diffuse, QColor ambient);
  static std::shared_ptr<Material3D> unlit(QColor color);
};
using Material3DP = std::shared_ptr<Material3D>;

// A triangle mesh with its own vertex and index buffers; flat normals, one per vertex.
struct Mesh3D {
  std::vector<QVector3D> positions;
  std::vector<QVector2D> texcoords;
  std::vector<QVector3D> normals;
  std::vector<int> indices;  // three per triangle

  void clear();
  // Writes each triangle's normal to its three vertices (vertices are not shared between faces).
  void computeFaceNormals();
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};
using Mesh3DP = std::shared_ptr<Mesh3D>;

enum class Shape3D { Sphere, Cube, Cone, Cylinder, Text, Mesh, Grid };

struct Object3D {
  Shape3D kind = Shape3D::Cube;
  int tag = 0;
  bool visible = true;
  QVector3D position;
  QVector3D rotation;             // degrees about X, Y and Z, composed by eulerRotation
  QVector3D size{1, 1, 1};        // width, height, depth
  QVector3D scale{1, 1, 1};
  Material3DP material;
  bool twosided = false;          // meshes: both faces drawn (and lit)

  // Text: written in its width x height box (the glyphs 0.8 of its height), left-aligned
  // ("leading") from the box's left edge or centred, in the material's colour. The renderer
  // draws it level on the image from any side (render3d.h).
  QString text;
  bool centred = false;

  // Mesh: the data are stretched so that their bounding box fills the object's size.
  Mesh3DP mesh;

  // Grid: a translucent plane (the object's X-Y face) with lines every `frequency` of its size.
  QColor gridcolor{0x50, 0x50, 0x50, 0x50};
  double frequency = 0.1;
  double marks = 1;

  // The object's placement: translation, rotation, then size and scale.
  QMatrix4x4 transform() const;
};

// The rotation of Euler angles in degrees: about X first, then Y, then Z (fixed axes).
QMatrix4x4 eulerRotation(const QVector3D& degrees);

struct Camera3D {
  QVector3D position{0, 0, -5};
  QVector3D target;
  double angleofview = 45;  // across the shorter side of the view, degrees
};

// A directional light shining along its rotated +Z axis.
struct Light3D {
  QVector3D rotation;
  QColor color = Qt::white;
  bool enabled = true;
  QVector3D direction() const;
};

class Scene3D {
public:
  Camera3D camera;
  Light3D light;
  QColor background = Qt::white;

  Object3D& add(Shape3D kind, int tag = 0);
  void clear() { objects.clear(); }
  std::size_t size() const { return objects.size(); }
  Object3D& operator[](std::size_t i) { return *objects[i]; }
  const Object3D& operator[](std::size_t i) const { return *objects[i]; }

  // The objects of one kind with one tag, in the order they were added.
  std::vector<Object3D*> find(Shape3D kind, int tag);
  std::vector<const Object3D*> find(Shape3D kind, int tag) const;
  int count(Shape3D kind) const;
  // The triangles the renderer draws for the visible objects, to judge how long a frame takes.
  std::size_t trianglecount() const;

  // A copy to render on another thread while the window goes on changing this scene: objects and
  // materials are copied, the meshes (never changed once in a scene) shared.
  Scene3D snapshot() const;

private:
  std::vector<std::unique_ptr<Object3D>> objects;  // stable addresses
};
