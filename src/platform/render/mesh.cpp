/*
 * Builds, checks and maintains triangle data, and tracks whether the vectors are still in memory.
 * load tries the built-in primitives and then a JSON file, which fromJson parses, validates and
 * completes with normals and bounds. A version number tells caches when their copy is stale:
 * construction, assignment and markChanged each take a new one. After releaseCpuCopy only the
 * saved counts, ranges and bounds remain, and methods that need the vectors assert until
 * markChanged or an assignment brings data back.
 */
#include "platform/render/mesh.h"

#include <filesystem>

#include "platform/assets/asset_database.h"
#include "platform/core/errors.h"
#include "platform/json/json_file.h"
#include "platform/render/mesh_primitives.h"

namespace racer {

// One counter serves all meshes, so a new mesh at a freed address cannot repeat the old one's
// version. The first value is 1; 0 is never handed out.
uint64_t Mesh::nextVersion() {
  static uint64_t counter = 0;
  return ++counter;
}

// Members not listed take their initialisers from the header: the copy has its own version and
// lifetime token, and releaseAfterUpload is off even if the source had it on.
Mesh::Mesh(const Mesh& other)
    : Asset(other), positions(other.positions), normals(other.normals), uvs(other.uvs),
      colors(other.colors), indices(other.indices), subMeshes(other.subMeshes),
      boundsMin_(other.boundsMin_), boundsMax_(other.boundsMax_) {
  RACER_ASSERT(!other.released_);  // its data is on the GPU only
}

Mesh& Mesh::operator=(const Mesh& other) {
  // Self-assignment leaves the version alone and is accepted even for a released mesh, which the
  // assertion below would stop.
  if (this == &other) return *this;
  RACER_ASSERT(!other.released_);
  Asset::operator=(other);
  released_ = false;
  positions = other.positions;
  normals = other.normals;
  uvs = other.uvs;
  colors = other.colors;
  indices = other.indices;
  subMeshes = other.subMeshes;
  boundsMin_ = other.boundsMin_;
  boundsMax_ = other.boundsMax_;
  // The address and lifetime_ stay the same here, so only the new version shows a cache that the
  // contents were replaced.
  version_ = nextVersion();
  return *this;
}

void Mesh::releaseCpuCopy() {
  // A second call would overwrite the saved counts with the sizes of the emptied vectors, which
  // are 0.
  if (released_) return;
  // Ranges and counts must be saved before the vectors go: with no sub-meshes, drawRanges takes
  // its single range from indices.size().
  releasedRanges_ = drawRanges();
  releasedVertices_ = positions.size();
  releasedIndices_ = indices.size();
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  for (auto* v : {&positions, &normals}) std::vector<Vec3>().swap(*v);
  std::vector<Vec2>().swap(uvs);
  std::vector<Color>().swap(colors);
  std::vector<uint32_t>().swap(indices);
  std::vector<SubMesh>().swap(subMeshes);
  released_ = true;
}

// Returns a copy, never an empty list for a mesh that holds its data: without indices or
// sub-meshes it is one range {0, 0}.
std::vector<Mesh::SubMesh> Mesh::drawRanges() const {
  if (released_) return releasedRanges_;
  if (!subMeshes.empty()) return subMeshes;
  return {SubMesh{0, uint32_t(indices.size())}};
}

void Mesh::recalculateNormals() {
  RACER_ASSERT(!released_);
  normals.assign(positions.size(), Vec3::zero());
  // Leftover indices after the last full triple are ignored, and triangles naming a missing vertex
  // are skipped, so this may run on a mesh that was not validated.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Clockwise seen from the front in a left-handed frame: (b - a) x (c - a) points out.
    const Vec3 n = Vec3::cross(positions[b] - positions[a], positions[c] - positions[a]);
    // The cross product is left unnormalised because its length is twice the triangle's area: legs
    // of 2 and 3 at a right angle add a vector of length 6, legs of 1 and 1 only 1, so larger
    // faces weigh more.
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const Vec3 u = n.normalized();
    // A vertex used by no triangle, or whose face normals cancel out, has no direction of its own
    // and gets up.
    n = u == Vec3::zero() ? Vec3::up() : u;
  }
}

void Mesh::recalculateBounds() {
  RACER_ASSERT(!released_);
  if (positions.empty()) {
    boundsMin_ = boundsMax_ = Vec3::zero();
    return;
  }
  // Starts from a real vertex, not from zero, which would pull the origin into the box: x values 5
  // and 7 must give 5..7, not 0..7.
  boundsMin_ = boundsMax_ = positions[0];
  for (const Vec3& p : positions) {
    boundsMin_ = Vec3::min(boundsMin_, p);
    boundsMax_ = Vec3::max(boundsMax_, p);
  }
}

void Mesh::markChanged() {
  // A released mesh changes only by being filled again.
  RACER_ASSERT(!released_ || !positions.empty());
  // Cleared before recalculateBounds, which asserts that the mesh is not released.
  released_ = false;
  releasedRanges_.clear();
  recalculateBounds();
  version_ = nextVersion();
}

// Returns the first problem found. Empty normals, uvs or colours pass as absent, and a mesh with
// no vertices and no indices passes too.
Status Mesh::validate(const std::string& label) const {
  RACER_ASSERT(!released_);
  const size_t n = positions.size();
  if (!normals.empty() && normals.size() != n)
    return Status::error(label + ": " + std::to_string(normals.size()) + " normals for " +
                         std::to_string(n) + " positions");
  if (!uvs.empty() && uvs.size() != n)
    return Status::error(label + ": " + std::to_string(uvs.size()) + " uvs for " +
                         std::to_string(n) + " positions");
  if (!colors.empty() && colors.size() != n)
    return Status::error(label + ": " + std::to_string(colors.size()) + " colours for " +
                         std::to_string(n) + " positions");
  if (indices.size() % 3 != 0)
    return Status::error(label + ": the index count " + std::to_string(indices.size()) +
                         " is not a multiple of 3");
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= n)
      return Status::error(label + ": /indices/" + std::to_string(i) + ": index " +
                           std::to_string(indices[i]) + " is past the last vertex (" +
                           std::to_string(n) + " vertices)");
  }
  for (size_t s = 0; s < subMeshes.size(); ++s) {
    const SubMesh& sm = subMeshes[s];
    // Added in 64 bits, since firstIndex 4294967295 plus indexCount 3 would wrap to 2 in 32 bits
    // and look valid. Ranges may overlap or leave indices undrawn.
    if (sm.indexCount % 3 != 0 || uint64_t(sm.firstIndex) + sm.indexCount > indices.size())
      return Status::error(label + ": /subMeshes/" + std::to_string(s) +
                           ": expected a whole number of triangles inside the index list");
  }
  return Status::ok();
}

namespace {

// Elements of out past the item's length keep the caller's values, which is how optional trailing
// numbers get defaults. On failure out may be partly written.
template <size_t N>
bool readFloats(const nlohmann::json& item, float (&out)[N], size_t minCount) {
  if (!item.is_array() || item.size() < minCount || item.size() > N) return false;
  for (size_t i = 0; i < item.size(); ++i) {
    if (!item[i].is_number()) return false;
    out[i] = item[i].get<float>();
  }
  return true;
}

}  // namespace

Result<std::unique_ptr<Mesh>> Mesh::fromJson(const nlohmann::json& doc, const std::string& label) {
  using R = Result<std::unique_ptr<Mesh>>;
  if (!doc.is_object()) return R::failure(label + ": expected an object, got " + jsonTypeName(doc));
  // Refuses unknown keys, so a misspelt optional list is reported and not silently dropped.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    static const char* kKeys[] = {"positions", "normals", "uvs", "colors", "indices", "subMeshes"};
    bool known = false;
    for (const char* k : kKeys) known = known || it.key() == k;
    if (!known) return R::failure(label + ": /" + it.key() + ": unknown key");
  }
  auto mesh = std::make_unique<Mesh>();
  auto list = [&](const char* key, size_t minCount, size_t maxCount, auto&& store) -> Status {
    // A missing list counts as success and leaves its vector empty; positions, which is required,
    // is therefore checked separately below.
    if (!doc.contains(key)) return Status::ok();
    const auto& arr = doc[key];
    if (!arr.is_array()) return Status::error(label + ": /" + key + ": expected an array");
    for (size_t i = 0; i < arr.size(); ++i) {
      // The last 1 is the default alpha: a colour [1, 0.5, 0] is stored as (1, 0.5, 0, 1).
      float v[4] = {0, 0, 0, 1};
      // readFloats alone allows up to four numbers, the size of v; maxCount is what rejects a
      // position with four.
      if (!readFloats(arr[i], v, minCount) || arr[i].size() > maxCount)
        return Status::error(label + ": /" + key + "/" + std::to_string(i) + ": expected " +
                             std::to_string(minCount) +
                             (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) +
                             " numbers");
      store(v);
    }
    return Status::ok();
  };
  Status s = list("positions", 3, 3, [&](float* v) { mesh->positions.push_back({v[0], v[1], v[2]}); });
  if (s) s = list("normals", 3, 3, [&](float* v) { mesh->normals.push_back(Vec3{v[0], v[1], v[2]}.normalized()); });
  if (s) s = list("uvs", 2, 2, [&](float* v) { mesh->uvs.push_back({v[0], v[1]}); });
  if (s) s = list("colors", 3, 4, [&](float* v) { mesh->colors.push_back({v[0], v[1], v[2], v[3]}); });
  if (!s) return R(s);
  if (!doc.contains("positions")) return R::failure(label + ": /positions: missing");
  if (!doc.contains("indices") || !doc["indices"].is_array())
    return R::failure(label + ": /indices: expected an array of vertex numbers");
  const auto& idx = doc["indices"];
  for (size_t i = 0; i < idx.size(); ++i) {
    // Negative and fractional numbers fail here. So do signed integers in a document built in
    // code, even positive ones; parsed text stores non-negative integers as unsigned.
    if (!idx[i].is_number_unsigned())
      return R::failure(label + ": /indices/" + std::to_string(i) + ": expected a vertex number");
    mesh->indices.push_back(idx[i].get<uint32_t>());
  }
  if (doc.contains("subMeshes")) {
    const auto& sm = doc["subMeshes"];
    if (!sm.is_array()) return R::failure(label + ": /subMeshes: expected an array");
    for (size_t i = 0; i < sm.size(); ++i) {
      if (!sm[i].is_array() || sm[i].size() != 2 || !sm[i][0].is_number_unsigned() ||
          !sm[i][1].is_number_unsigned())
        return R::failure(label + ": /subMeshes/" + std::to_string(i) +
                          ": expected [firstIndex, indexCount]");
      mesh->subMeshes.push_back({sm[i][0].get<uint32_t>(), sm[i][1].get<uint32_t>()});
    }
  }
  // Runs before normals are computed, so bad indices are reported; recalculateNormals would just
  // skip those triangles.
  if (Status v = mesh->validate(label); !v) return R(v);
  if (mesh->normals.empty()) mesh->recalculateNormals();
  mesh->recalculateBounds();
  return mesh;
}

Result<std::unique_ptr<Asset>> Mesh::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  // Built-in names come first, so a mesh file called cube.json is never loaded by that name.
  if (std::unique_ptr<Mesh> primitive = MeshPrimitives::byName(name))
    return std::unique_ptr<Asset>(std::move(primitive));
  auto path = assets.pathOf("meshes", name, ".json");
  if (!path) return R::failure("mesh " + path.message());
  if (!std::filesystem::exists(path.value()))
    return R::failure("there is no mesh named '" + std::string(name) + "' (" +
                      path.value().string() + "; built-in: cube, sphere, cylinder, plane, quad)");
  auto doc = readJsonFile(path.value());
  if (!doc) return R::failure(doc.message());
  auto mesh = fromJson(doc.value(), path.value().string());
  if (!mesh) return R::failure(mesh.message());
  return std::unique_ptr<Asset>(std::move(mesh.value()));
}

}  // namespace racer
