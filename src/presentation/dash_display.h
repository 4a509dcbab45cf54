#pragma once
// DashDisplay: a lit read-out on the cockpit's dashboard that shows what a HUD label shows
// (the speed, the gear), in a small dot-matrix font: digits, a minus, space and the letters
// of the gear and unit labels (N, R, M, P, H, K). Other characters show as blanks.
//
// It builds the mesh of its object's MeshFilter (one quad per lit dot, facing -Z, towards a
// driver who looks along +Z), anew only when the label's text changes; the MeshRenderer
// beside it draws it with an emissive material. The label is found by its object's name
// before the first frame; without it the display stays dark.
//
// Scene file: {"type": "DashDisplay", "label": "Speed Text", "characters": 3, "dotSize": 0.006}
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Mesh;
class Text;

class DashDisplay : public Behaviour {
 public:
  std::string label;     ///< name of the HUD label object to mirror
  int characters = 3;    ///< cells on the display; the text is right-aligned in them (1..16)
  float dotSize = 0.006f;  ///< pitch of one dot (m, > 0); a character is 6 dots wide, 7 high

  template <class V>
  void reflect(V& v) {
    v("label", label)("characters", characters)("dotSize", dotSize);
  }
  RACER_REFLECT()

  void onStart() override;
  void onLateUpdate() override;

  /// What the display shows now.
  const std::string& shown() const { return shown_; }
  /// The dots lit for `text` in `characters` cells, as (column, row) pairs from the display's
  /// lower left (tests; the mesh has one quad per dot).
  static std::vector<std::pair<int, int>> dots(const std::string& text, int characters);

 private:
  void rebuild(const std::string& text);

  Ref<Text> source_;
  std::string shown_;
  bool built_ = false;
};

}  // namespace racer
