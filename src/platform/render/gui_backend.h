#pragma once
// GuiBackend: Dear ImGui on the window (its SDL2 and OpenGL3 back ends).
// While a window exists an ImGui frame is open from the end of the render hook to the end
// of the frame, so GUI code draws with ImGui during the GUI pass; the renderer draws the
// GUI over the scene just before the frame is shown. It creates the ImGui context when
// nobody has made one yet and feeds it the window's events.
namespace racer {

class Window;

class GuiBackend {
 public:
  explicit GuiBackend(Window& window);
  ~GuiBackend();
  GuiBackend(const GuiBackend&) = delete;
  GuiBackend& operator=(const GuiBackend&) = delete;

  bool ready() const { return ready_; }
  /// Opens the ImGui frame (after the 3-D scene is drawn).
  void beginFrame();
  /// Closes the frame and draws it onto the window's buffer.
  void endFrame();
  bool frameOpen() const { return frameOpen_; }

 private:
  Window& window_;
  int listener_ = 0;
  bool ready_ = false;
  bool ownsContext_ = false;
  bool frameOpen_ = false;
};

}  // namespace racer
