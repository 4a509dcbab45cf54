#pragma once
// FrameTarget: where the 3-D scene is drawn when it differs from the window's buffer:
// a smaller resolution (quality level's scale) and/or multisampling. present() copies
// it onto the window's buffer, resolving and scaling as needed.
namespace racer {

class FrameTarget {
 public:
  FrameTarget() = default;
  ~FrameTarget();
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;

  /// Sizes the target (re-creating the buffers when something changed). samples 0 = none.
  void ensure(int width, int height, int samples);
  void release();
  bool active() const { return drawFbo_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }
  void bind() const;
  /// Copies the picture onto the default framebuffer of `windowWidth` x `windowHeight`.
  void present(int windowWidth, int windowHeight) const;

 private:
  unsigned drawFbo_ = 0, colorRb_ = 0, depthRb_ = 0;  // where the scene is drawn
  unsigned resolveFbo_ = 0, resolveRb_ = 0;           // single-sample copy (MSAA + scaling)
  int width_ = 0, height_ = 0, samples_ = 0;
};

}  // namespace racer
