#pragma once
// UiPainter: draws the scene's UI widgets (the Images and Texts under each Canvas) over
// the 3-D picture, through ImGui's background draw list, in the order the UI module
// hit-tests them: canvases by sortingOrder, then depth first in child order, later
// siblings on top.
namespace racer {

class AssetDatabase;
class GameObject;
class GpuResources;
class Scene;
class UiSystem;

class UiPainter {
 public:
  /// Draws into the open ImGui frame. `pointsPerPixel` converts drawable pixels to ImGui's
  /// screen points (1 / pixel density).
  void paint(Scene& scene, const UiSystem& ui, GpuResources& gpu, AssetDatabase& assets,
             float pointsPerPixel);

 private:
  void paintTree(const GameObject& object, float canvasScale);

  const UiSystem* ui_ = nullptr;
  GpuResources* gpu_ = nullptr;
  AssetDatabase* assets_ = nullptr;
  float pointsPerPixel_ = 1.0f;
  float screenHeight_ = 0.0f;
};

}  // namespace racer
