/*
 * Turns a label's text into a mesh of small quads. After each frame's updates the label's text is
 * compared with the text last built, and only a difference leads to a rebuild. The rebuild has
 * dots() look up each character's bit pattern and list the lit (column, row) pairs, then makes one
 * quad of each pair. dots() depends on its arguments alone, so its result can be checked without a
 * scene.
 */
#include "presentation/dash_display.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/math/mathf.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace racer {

RACER_REFLECT_IMPL(DashDisplay)

namespace {

constexpr int kCellWidth = 6;  // five dots and a gap
constexpr int kRows = 7;

/// Rows of a 5 x 7 glyph, top row first, bit 4 the leftmost dot; null for a blank.
const std::array<uint8_t, kRows>* glyph(char c) {
  static const std::array<uint8_t, kRows> kDigits[10] = {
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
      {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};
  static const std::array<uint8_t, kRows> kN = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
  static const std::array<uint8_t, kRows> kR = {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
  static const std::array<uint8_t, kRows> kM = {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11};
  static const std::array<uint8_t, kRows> kP = {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
  static const std::array<uint8_t, kRows> kH = {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
  static const std::array<uint8_t, kRows> kK = {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
  static const std::array<uint8_t, kRows> kMinus = {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00};
  // The digit is used as an index, so kDigits must stay in the order 0 to 9.
  if (c >= '0' && c <= '9') return &kDigits[c - '0'];
  switch (c) {
    case 'N': return &kN;
    case 'R': return &kR;
    case 'M': return &kM;
    case 'P': return &kP;
    case 'H': return &kH;
    case 'K': return &kK;
    case '-': return &kMinus;
    // Spaces end here too. dots() skips a null glyph but still counts its cell, so the characters
    // around it keep their places.
    default: return nullptr;
  }
}

}  // namespace

std::vector<std::pair<int, int>> DashDisplay::dots(const std::string& text, int characters) {
  std::vector<std::pair<int, int>> out;
  characters = mathf::clamp(characters, 1, 16);
  // Right-aligned: the last characters that fit.
  const std::string shown =
      text.size() > size_t(characters) ? text.substr(text.size() - size_t(characters)) : text;
  // Empty cells left of the text: "87" in 3 cells gives first = 1, so its glyphs start at columns
  // 6 and 12. It cannot be negative, as the text was cut to fit above.
  const int first = characters - int(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto* g = glyph(shown[i]);
    if (!g) continue;
    // Glyph rows run downwards but display rows upwards, so table row 0 comes out as row 6.
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < 5; ++col)
        if ((*g)[size_t(row)] & (0x10 >> col))
          out.emplace_back((first + int(i)) * kCellWidth + col, kRows - 1 - row);
  }
  return out;
}

void DashDisplay::onStart() {
  if (GameObject* o = scene().find(label)) source_ = o->getComponent<Text>();
  rebuild("");
}

void DashDisplay::onLateUpdate() {
  const Text* t = source_.get();
  // With a label this is a copy of its text, not a reference into it: the two branches merge into
  // a temporary, which the reference keeps alive until the function returns.
  const std::string& now = t ? t->text : std::string();
  if (!built_ || now != shown_) rebuild(now);
}

void DashDisplay::rebuild(const std::string& text) {
  // Recorded before the filter is looked up, so an object without a MeshFilter does not try again
  // every frame and shown() still follows the label.
  shown_ = text;
  built_ = true;
  auto* filter = getComponent<MeshFilter>();
  if (!filter) return;
  // One mesh for the display's life, refilled in place (the renderer uploads it again).
  std::shared_ptr<Mesh> mesh = filter->ownMesh() ? filter->ownMesh() : std::make_shared<Mesh>();
  mesh->positions.clear();
  mesh->normals.clear();
  mesh->indices.clear();
  const int cells = mathf::clamp(characters, 1, 16);
  // The lower limit keeps a zero or negative dotSize from collapsing or flipping the quads. At a
  // pitch of 0.006 a dot is 0.0048 wide, which leaves a dark gap of 0.0012.
  const float pitch = std::max(1e-4f, dotSize), dot = pitch * 0.8f;
  // Centred on the object: the display spans cells x 6 dots across and 7 up.
  const float x0 = -0.5f * float(cells * kCellWidth - 1) * pitch;
  // Rows 0 to 6 thus lie from -3 to +3 pitches.
  const float y0 = -0.5f * float(kRows - 1) * pitch;
  for (const auto& [col, row] : dots(text, cells)) {
    const Vec3 c{x0 + float(col) * pitch, y0 + float(row) * pitch, 0};
    // Taken before the four corners are added, so the indices below refer to this quad.
    const uint32_t base = uint32_t(mesh->positions.size());
    const float h = dot * 0.5f;
    // Clockwise seen from -Z (the front).
    mesh->positions.insert(mesh->positions.end(),
                           {c + Vec3{-h, -h, 0}, c + Vec3{-h, h, 0}, c + Vec3{h, h, 0}, c + Vec3{h, -h, 0}});
    for (int k = 0; k < 4; ++k) mesh->normals.push_back(Vec3::back());
    mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh->markChanged();
  // Only true on the first build; later ones refill the mesh the filter already owns.
  if (filter->ownMesh() != mesh) filter->setMesh(std::move(mesh));
}

}  // namespace racer
