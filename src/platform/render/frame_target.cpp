/*
 * Owns the OpenGL framebuffers for an offscreen picture and copies that picture to the window.
 * ensure() must run before bind() or present(), since it creates the buffers and records the size
 * that present() copies from. Drawing goes into the draw framebuffer; when that one is
 * multisampled, a second single-sample framebuffer sits between it and the window. A zero name
 * means an object does not exist, and the other methods test for that.
 */
#include "platform/render/frame_target.h"

#include <initializer_list>

#include "platform/render/gl.h"

namespace racer {

FrameTarget::~FrameTarget() { release(); }

// Can be called repeatedly, because each name is zeroed once deleted. The OpenGL context must
// still be current, also when the destructor calls this.
void FrameTarget::release() {
  for (unsigned* fbo : {&drawFbo_, &resolveFbo_})
    if (*fbo) glDeleteFramebuffers(1, fbo), *fbo = 0;
  for (unsigned* rb : {&colorRb_, &depthRb_, &resolveRb_})
    if (*rb) glDeleteRenderbuffers(1, rb), *rb = 0;
  width_ = height_ = samples_ = 0;
}

void FrameTarget::ensure(int width, int height, int samples) {
  if (active() && width == width_ && height == height_ && samples == samples_) return;
  release();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (samples > maxSamples) samples = maxSamples;
  glGenFramebuffers(1, &drawFbo_);
  glGenRenderbuffers(1, &colorRb_);
  glGenRenderbuffers(1, &depthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  // With samples 0 this allocates ordinary single-sample storage, so one path serves both cases.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  // Only a multisampled target gets the resolve pair. It needs no depth buffer, as only colour is
  // copied into it.
  if (samples > 0) {
    glGenFramebuffers(1, &resolveFbo_);
    glGenRenderbuffers(1, &resolveRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  width_ = width;
  height_ = height;
  samples_ = samples;
}

void FrameTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_); }

void FrameTarget::present(int windowWidth, int windowHeight) const {
  // The scissor test also clips blits, so a leftover scissor box would cut the picture. It stays
  // disabled afterwards.
  glDisable(GL_SCISSOR_TEST);
  unsigned source = drawFbo_;
  // OpenGL does not allow a multisampled blit to change size, so resolving and scaling take two
  // steps.
  if (resolveFbo_) {
    // Multisampled pictures resolve at their own size first.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolveFbo_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Equal sizes copy pixel for pixel; otherwise, as with 1280x720 shown at 1920x1080, linear
  // filtering smooths the scaling.
  const bool sameSize = width_ == windowWidth && height_ == windowHeight;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace racer
