#include "platform/render/gui_backend.h"

#include <filesystem>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/log.h"
#include "platform/render/gl.h"
#include "platform/window/window.h"

// Debian's fonts-dejavu-core; the browser build ships the same file in its data (/fonts).
#ifndef RACER_FONT_DIR
#define RACER_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace racer {

GuiBackend::GuiBackend(Window& window) : window_(window) {
  if (!window.isOpen()) return;
  if (!ImGui::GetCurrentContext()) {
    ImGui::CreateContext();
    ownsContext_ = true;
  }
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  const char* font = RACER_FONT_DIR "/DejaVuSans.ttf";
  if (io.Fonts->Fonts.empty() && std::filesystem::exists(font))
    io.Fonts->AddFontFromFileTTF(font, 24.0f);  // large enough to stay sharp when scaled
  if (!ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext()) ||
      !ImGui_ImplOpenGL3_Init(RACER_GL_ES ? "#version 300 es" : "#version 330 core")) {
    Log::error("render", "cannot start the GUI back ends");
    return;
  }
  listener_ = window.addEventListener([](const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); });
  ready_ = true;
}

GuiBackend::~GuiBackend() {
  if (listener_) window_.removeEventListener(listener_);
  if (ready_) {
    // A frame still open is closed without drawing. The back ends shut down before the context,
    // since they keep their data in it.
    if (frameOpen_) ImGui::EndFrame();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  if (ownsContext_) ImGui::DestroyContext();
}

void GuiBackend::beginFrame() {
  if (!ready_ || frameOpen_) return;
  ImGui_ImplOpenGL3_NewFrame();
  // The font texture is made by the first frame (or again after the fonts change): the
  // atlas's copy of its pixels is not read again.
  ImGui::GetIO().Fonts->ClearTexData();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  frameOpen_ = true;
}

void GuiBackend::endFrame() {
  if (!ready_ || !frameOpen_) return;
  frameOpen_ = false;
  ImGui::Render();
  // The GUI goes to the window's own buffer at its full pixel size, whatever framebuffer or
  // viewport the scene left set.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_.drawableWidth(), window_.drawableHeight());
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace racer
