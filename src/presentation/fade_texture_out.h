#pragma once
// FadeTextureOut ("Vek_FadeTextureOut" in scene files): a timed overlay. It draws
// `fadeOutTexture` in the GUI pass over a rectangle given as fractions of the screen
// (top-left corner at positionX × W, positionY × H, size width × W by height × H), fading
// out at `fadeSpeed` alpha per second, and removes its object `lifeTimer` seconds after its
// first frame whatever its alpha is then. The fade step is taken in every GUI event
// (several per frame), so the overlay fades faster than fadeSpeed alone says. A texture
// that does not load gives one warning and nothing is drawn; the object still goes.
#include <string>

#include "platform/scene/behaviour.h"

namespace racer {

class FadeTextureOut : public Behaviour {
 public:
  std::string fadeOutTexture;  ///< texture drawn (asset name)
  float fadeSpeed = 0.05f;     ///< fade rate (alpha per second per GUI event, >= 0)
  int32_t lifeTimer = 4;       ///< lifetime of the object from its first frame (s)
  float positionX = 0.0f;      ///< left edge (fraction of the screen width)
  float positionY = 0.0f;      ///< top edge (fraction of the screen height)
  float width = 1.0f;          ///< width (fraction of the screen width)
  float height = 1.0f;         ///< height (fraction of the screen height)
  int32_t drawDepth = -1000;   ///< GUI drawing depth (lower draws on top)

  /// Converts the rectangle's fractions to pixels of the current screen.
  void calculateScale();
  /// Lets the alpha fall (it already does from the first frame).
  void fadeTextureOut() { alphaWait_ = false; }

  float alpha() const { return alpha_; }

  void onStart() override;
  void onGui(GuiEvent& event) override;

  template <class V>
  void reflect(V& v) {
    v("fadeOutTexture", fadeOutTexture)("fadeSpeed", fadeSpeed)("lifeTimer", lifeTimer)(
        "positionX", positionX)("positionY", positionY)("width", width)("height", height)(
        "drawDepth", drawDepth);
  }
  RACER_REFLECT()

 private:
  bool alphaWait_ = true;
  float alpha_ = 1.0f;
  float timePosX_ = 0, timePosY_ = 0, timeBoxWidth_ = 0, timeBoxHeight_ = 0;
  bool textureOk_ = true;
};

}  // namespace racer
