/*
 * Checks mesh data from its creation to the release of its CPU copy. Meshes come from the built-in
 * shapes or from JSON, and the tests compare their counts, bounds, normals and winding with values
 * worked out by hand. The arrays are public and edited directly, so a change is completed by
 * markChanged, which renews the version and the bounds. The last tests empty a mesh, see what it
 * still answers, and fill it again or expect the process to die.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/render/mesh.h"
#include "platform/render/mesh_primitives.h"

namespace racer {
namespace {

// The sphere's grid makes 32 x 16 x 2 = 1024 triangles; 32 at each pole have no area and are
// dropped, which leaves 960.
struct PrimitiveCase {
  const char* name;
  size_t vertices;
  size_t triangles;
  Vec3 boundsMin;
  Vec3 boundsMax;
};

// Vertex counts follow from the construction: cube 4 per face; sphere (32+1) x (16+1) with the
// pole triangles dropped; cylinder 2 x 25 side + 2 x (1 + 24) cap vertices; plane 11 x 11.
const PrimitiveCase kPrimitives[] = {
    {"cube", 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"sphere", 33 * 17, 32 * 16 * 2 - 2 * 32, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"cylinder", 100, 24 * 2 + 24 * 2, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
    {"plane", 121, 200, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
    {"quad", 4, 2, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
};

TEST(MeshPrimitives, CountsBoundsAndAttributes) {
  for (const auto& c : kPrimitives) {
    SCOPED_TRACE(c.name);
    auto mesh = MeshPrimitives::byName(c.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), c.vertices);
    EXPECT_EQ(mesh->triangleCount(), c.triangles);
    EXPECT_EQ(mesh->normals.size(), c.vertices);
    EXPECT_EQ(mesh->uvs.size(), c.vertices);
    EXPECT_EQ(mesh->colors.size(), c.vertices);
    EXPECT_TRUE(mesh->validate(c.name));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(mesh->boundsMin()[i], c.boundsMin[i], 1e-5f);
      EXPECT_NEAR(mesh->boundsMax()[i], c.boundsMax[i], 1e-5f);
    }
  }
  EXPECT_EQ(MeshPrimitives::byName("teapot"), nullptr);
}

// Every normal is unit length, and every triangle's front (clockwise side, the one the
// renderer keeps) faces the way its corners' normals point: a wrong winding would make the
// surface vanish under back-face culling.
TEST(MeshPrimitives, UnitNormalsAndOutwardWinding) {
  for (const auto& c : kPrimitives) {
    SCOPED_TRACE(c.name);
    auto mesh = MeshPrimitives::byName(c.name);
    for (const Vec3& n : mesh->normals) EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], d = mesh->indices[t + 2];
      // This product points to the side from which the corners run clockwise: (0,0,0), (0,0,1),
      // (1,0,1) gives (0,1,0), which is up.
      const Vec3 face = Vec3::cross(mesh->positions[b] - mesh->positions[a],
                                    mesh->positions[d] - mesh->positions[a]);
      // Comes before the direction check because a triangle without area has a zero product and
      // would be reported as facing inwards.
      ASSERT_GT(face.length(), 0.0f) << "degenerate triangle " << t / 3;
      const Vec3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[d];
      ASSERT_GT(Vec3::dot(face, n), 0.0f) << "triangle " << t / 3 << " faces inwards";
    }
  }
}

TEST(MeshPrimitives, QuadFacesACameraLookingAlongZ) {
  auto quad = MeshPrimitives::quad();
  for (const Vec3& n : quad->normals) EXPECT_EQ(n, Vec3::back());
}

TEST(Mesh, RecalculatedNormalsMatchTheBuiltInOnes) {
  // These shapes have flat faces that share no vertex across an edge: the cube's 24 vertices are
  // four for each of six faces, so averaging cannot bend a normal.
  for (const char* name : {"cube", "plane", "quad"}) {
    SCOPED_TRACE(name);
    auto mesh = MeshPrimitives::byName(name);
    const auto original = mesh->normals;
    mesh->recalculateNormals();
    for (size_t i = 0; i < original.size(); ++i)
      EXPECT_NEAR(Vec3::distance(mesh->normals[i], original[i]), 0.0f, 1e-4f) << i;
  }
}

TEST(Mesh, CopiesAndChangesGetNewVersions) {
  auto mesh = MeshPrimitives::cube();
  const uint64_t v = mesh->version();
  Mesh copy = *mesh;
  EXPECT_NE(copy.version(), v);
  // Moves one corner past 0.5 on all three axes, so the new upper bound is that corner itself.
  mesh->positions[0] = {5, 5, 5};
  mesh->markChanged();
  EXPECT_NE(mesh->version(), v);
  EXPECT_EQ(mesh->boundsMax(), (Vec3{5, 5, 5}));
}

TEST(Mesh, ReadsJsonWithSubMeshesAndComputesNormals) {
  auto doc = nlohmann::json::parse(R"({
    "positions": [[0,0,0],[0,0,1],[1,0,1],[1,0,0]],
    "indices": [0,1,2, 0,2,3],
    "colors": [[1,0,0],[1,0,0],[1,0,0],[1,0,0,0.5]],
    "subMeshes": [[0,3],[3,3]]})");
  auto mesh = Mesh::fromJson(doc, "quad.json");
  ASSERT_TRUE(mesh) << mesh.message();
  // Each pair in subMeshes is a first index and an index count, so [3,3] draws the second
  // triangle, indices 3 to 5.
  EXPECT_EQ(mesh.value()->drawRanges().size(), 2u);
  EXPECT_EQ(mesh.value()->colors[3].a, 0.5f);
  for (const Vec3& n : mesh.value()->normals) EXPECT_NEAR(Vec3::distance(n, Vec3::up()), 0.0f, 1e-5f);
}

TEST(Mesh, RefusesBadFilesWithThePlace) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // Each fragment names the place or the rule that was broken. In the first case the index at
  // position 2 is 1, but a single vertex allows only 0; in the subMeshes case a range of 6 runs
  // past 3 indices.
  const Case cases[] = {
      {R"({"positions": [[0,0,0]], "indices": [0,0,1]})", "/indices/2"},
      {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1]})", "multiple of 3"},
      {R"({"positions": [[0,0]], "indices": []})", "/positions/0"},
      {R"({"positions": [[0,0,0]], "normals": [], "indices": [], "uvs": [[0,0],[1,1]]})", "uvs"},
      {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,2], "subMeshes": [[0,6]]})", "/subMeshes/0"},
      {R"({"positions": [], "indices": [], "colour": []})", "/colour"},
      {R"({"indices": []})", "/positions"},
      {R"({"positions": [], "indices": [-1]})", "/indices/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto mesh = Mesh::fromJson(nlohmann::json::parse(c.json), "bad.json");
    ASSERT_FALSE(mesh);
    EXPECT_NE(mesh.message().find("bad.json"), std::string::npos) << mesh.message();
    EXPECT_NE(mesh.message().find(c.fragment), std::string::npos) << mesh.message();
  }
}

// A drawn-only mesh after the renderer uploaded it: what the renderer still reads stays, the
// data goes, and filling it again makes it an ordinary mesh.
TEST(MeshCpuCopy, ReleaseKeepsWhatDrawingReads) {
  auto mesh = MeshPrimitives::byName("cube");
  ASSERT_NE(mesh, nullptr);
  mesh->subMeshes = {{0, 18}, {18, 18}};
  mesh->markChanged();
  // Read after markChanged, which gives a new version; a value taken earlier would differ even if
  // the release left the version alone.
  const uint64_t version = mesh->version();
  const Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();

  mesh->releaseCpuCopy();
  EXPECT_TRUE(mesh->cpuCopyReleased());
  EXPECT_TRUE(mesh->positions.empty() && mesh->normals.empty() && mesh->uvs.empty() &&
              mesh->colors.empty() && mesh->indices.empty());
  // Clearing a vector keeps its memory, so the capacity is what shows that the memory was given
  // back.
  EXPECT_EQ(mesh->positions.capacity(), 0u);
  EXPECT_EQ(mesh->vertexCount(), 24u);
  EXPECT_EQ(mesh->indexCount(), 36u);
  EXPECT_EQ(mesh->triangleCount(), 12u);
  ASSERT_EQ(mesh->drawRanges().size(), 2u);
  EXPECT_EQ(mesh->drawRanges()[1].firstIndex, 18u);
  EXPECT_EQ(mesh->version(), version) << "a release is no change: the GPU copy stays current";
  EXPECT_EQ(mesh->boundsMin(), lo);
  EXPECT_EQ(mesh->boundsMax(), hi);

  auto quad = MeshPrimitives::byName("quad");
  mesh->positions = quad->positions;
  mesh->indices = quad->indices;
  mesh->markChanged();
  EXPECT_FALSE(mesh->cpuCopyReleased());
  EXPECT_NE(mesh->version(), version);
  EXPECT_EQ(mesh->indexCount(), 6u);
  // The two ranges of 18 from the cube are gone; they would reach past the quad's 6 indices.
  ASSERT_EQ(mesh->drawRanges().size(), 1u);
  EXPECT_EQ(mesh->drawRanges()[0].indexCount, 6u);
  EXPECT_TRUE(mesh->validate("refilled"));
}

TEST(MeshCpuCopy, ReadingReleasedDataFailsLoudly) {
  // In this style the child process starts the test program anew instead of going on from a fork,
  // which matters once other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Called inside the EXPECT_DEATH statements, so each child builds and empties its own mesh and
  // the parent process never holds a released one.
  auto released = [] {
    auto mesh = MeshPrimitives::byName("cube");
    mesh->releaseCpuCopy();
    return mesh;
  };
  EXPECT_DEATH({ Mesh copy(*released()); }, "released");
  EXPECT_DEATH({ Mesh copy; copy = *released(); }, "released");
  EXPECT_DEATH(released()->recalculateNormals(), "released");
  EXPECT_DEATH((void)released()->validate("cube"), "released");
  EXPECT_DEATH(released()->markChanged(), "released") << "a change must fill the mesh again";
}

TEST(MeshCpuCopy, EachMeshHasItsOwnLifetime) {
  auto mesh = std::make_unique<Mesh>();
  Mesh copy = *mesh;
  // Weak pointers watch the two lifetimes without prolonging them. If the copy shared the
  // original's token, the original would not expire here while the copy is alive.
  const std::weak_ptr<const void> original = mesh->lifetime(), copied = copy.lifetime();
  mesh.reset();
  EXPECT_TRUE(original.expired());
  EXPECT_FALSE(copied.expired()) << "a copy is another mesh for the renderer's caches";
}

}  // namespace
}  // namespace racer
