/*
 * Derives a camera's view and projection matrices from its object's pose and its settings, lets an
 * override replace either one, and maps world points through both into viewport coordinates. The
 * three fire methods share one routine that calls the object's behaviours first and the registered
 * callbacks after them. A camera registers with the RenderWorld when it is created, and the search
 * for the main camera goes through that system's list.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/render/render_world.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(Camera)

Mat4 Camera::derivedWorldToCameraMatrix() const {
  const Transform& t = transform();
  const Quat q = t.rotation();
  const Vec3 eye = t.position();
  const Vec3 r = q.right(), u = q.up(), f = q.forward();
  Mat4 v = Mat4::identity();
  // The rows are the camera's axes, and the last column moves the eye to the origin. Unrotated
  // with the eye at z = -10, the world origin gets view z = 0 + 10 = 10, in front of the camera.
  v(0, 0) = r.x, v(0, 1) = r.y, v(0, 2) = r.z, v(0, 3) = -Vec3::dot(r, eye);
  v(1, 0) = u.x, v(1, 1) = u.y, v(1, 2) = u.z, v(1, 3) = -Vec3::dot(u, eye);
  v(2, 0) = f.x, v(2, 1) = f.y, v(2, 2) = f.z, v(2, 3) = -Vec3::dot(f, eye);
  return v;
}

Mat4 Camera::derivedProjectionMatrix() const {
  const float fov = mathf::clamp(fieldOfView, 1.0f, 179.0f);
  const float nearZ = std::max(nearClipPlane, 1e-4f);
  // Far stays beyond near, so the depth range cannot shrink to zero: near 0.3 with far 0.1 gives
  // far 0.3003.
  const float farZ = std::max(farClipPlane, nearZ * 1.001f);
  return Mat4::perspective(fov, aspect_, nearZ, farZ);
}

Mat4 Camera::worldToCameraMatrix() const {
  return viewOverride_ ? *viewOverride_ : derivedWorldToCameraMatrix();
}

Mat4 Camera::projectionMatrix() const {
  return projectionOverride_ ? *projectionOverride_ : derivedProjectionMatrix();
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Vec3 view = worldToCameraMatrix().multiplyPoint3x4(world);
  const Vec4 clip = projectionMatrix() * Vec4{view.x, view.y, view.z, 1.0f};
  if (clip.w == 0.0f) return {0.5f, 0.5f, view.z};
  return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, view.z};
}

int Camera::add(std::vector<Entry>& list, Callback cb) {
  // One counter serves all three lists, so an id is unique within the camera and removeCallback
  // can look for it in every list.
  list.push_back({nextId_, std::move(cb)});
  return nextId_++;
}

void Camera::removeCallback(int id) {
  for (auto* list : {&preCull_, &preRender_, &postRender_})
    std::erase_if(*list, [id](const Entry& e) { return e.id == id; });
}

void Camera::fire(std::vector<Entry>& list, void (Behaviour::*moment)(), const char* what) {
  // By index: a behaviour may add components to the object while it runs.
  const auto& components = gameObject().components();
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c == this || !c->isBehaviour() || c->destroyRequested()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (b->isActiveAndEnabled()) scene().safeCall(*b, what, [&] { (b->*moment)(); });
  }
  // Copy: a callback may remove itself.
  std::vector<Entry> snapshot = list;
  // A callback removed by an earlier one still runs this time, because the snapshot holds it.
  for (auto& e : snapshot) scene().safeCall(*this, what, [&] { e.fn(*this); });
}

void Camera::firePreCull() { fire(preCull_, &Behaviour::onPreCull, "onPreCull"); }
void Camera::firePreRender() { fire(preRender_, &Behaviour::onPreRender, "onPreRender"); }
void Camera::firePostRender() { fire(postRender_, &Behaviour::onPostRender, "onPostRender"); }

Camera* Camera::main(Scene& scene) {
  RenderWorld* world = scene.findSystem<RenderWorld>();
  if (!world) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : world->cameras()) {
    if (!c->isActiveAndEnabled() || !c->targetTexture.empty()) continue;
    if (c->gameObject().compareTag("MainCamera")) return c;
    // The strict comparison keeps the first camera found at equal depth: depths 0, -1, -1 pick the
    // second.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

Camera* Camera::main() {
  if (!Engine::exists() || !engine().hasScene()) return nullptr;
  return main(engine().scene());
}

void Camera::onCreate() { scene().system<RenderWorld>().add(*this); }

}  // namespace racer
