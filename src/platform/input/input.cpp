/*
 * Turns key, pad, mouse and touch events into the held states, edges and axis values that game
 * code polls. Buttons, touches and mouse movement are queued or summed as they arrive and take
 * effect in update(), which the frame loop reaches through beginFrame(); endFrame() then clears
 * the button edges. update() settles buttons and touches first, because the key axes and the touch
 * stick are computed from them. The axis getters merge the stored device, virtual and touch stick
 * values, unless an override is set. Pad axes, overrides and virtual values skip the queue and
 * show at once.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/math/mathf.h"
#include "platform/time/time.h"

namespace racer {

namespace {

constexpr bool kMobileBuild =
#if defined(__ANDROID__) || defined(__IPHONE_OS_VERSION_MIN_REQUIRED)
    true;
#else
    false;
#endif

/// The value farther from 0; `a` on a tie.
float fartherFromZero(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

size_t keyIndex(Key key) {
  RACER_ASSERT(key < Key::Count);
  return static_cast<size_t>(key);
}

}  // namespace

Input::Input(InputSettings settings) : settings_(std::move(settings)), mobile_(kMobileBuild) {
  for (const AxisSettings& s : settings_.axes) {
    RACER_ASSERT(!s.name.empty());
    axes_.push_back(AxisState{s});
  }
}

// Aborts unless an engine exists and a module was added to it under the type Input.
Input& Input::get() { return engine().module<Input>(); }

// ---- Axes ---------------------------------------------------------------------------------

const Input::AxisState* Input::findAxis(std::string_view name) const {
  // If two axes share a name, the first one wins and the other cannot be reached by name.
  for (const AxisState& a : axes_)
    if (a.settings.name == name) return &a;
  return nullptr;
}

Input::AxisState* Input::findAxis(std::string_view name) {
  return const_cast<AxisState*>(static_cast<const Input*>(this)->findAxis(name));
}

// The set of reported names lets each unknown name be logged once, so code polling a misspelt axis
// every frame does not flood the log.
const Input::AxisState* Input::axisOrReport(std::string_view name) const {
  const AxisState* a = findAxis(name);
  if (!a && reportedUnknown_.insert(std::string(name)).second)
    Log::error("input", "there is no input axis named '" + std::string(name) + "'");
  return a;
}

bool Input::hasAxis(std::string_view name) const { return findAxis(name) != nullptr; }

std::vector<std::string> Input::axisNames() const {
  std::vector<std::string> out;
  for (const AxisState& a : axes_) out.push_back(a.settings.name);
  return out;
}

float Input::padValueOf(const AxisState& axis) const {
  if (axis.settings.padAxis == PadAxis::None) return 0.0f;
  float v = padAxes_[static_cast<size_t>(axis.settings.padAxis)];
  // Values inside the dead zone become 0 and the rest is not rescaled: with a zone of 0.2, 0.19
  // reads as 0 and 0.2 as 0.2.
  if (std::fabs(v) < settings_.padDeadZone) return 0.0f;
  return axis.settings.invertPad ? -v : v;
}

float Input::getDeviceAxis(std::string_view name) const {
  const AxisState* a = axisOrReport(name);
  if (!a) return 0.0f;
  if (a->settings.source != AxisSource::Keys) return a->mouseSmooth;
  return fartherFromZero(a->keyValue, padValueOf(*a));
}

float Input::getDeviceAxisRaw(std::string_view name) const {
  const AxisState* a = axisOrReport(name);
  if (!a) return 0.0f;
  if (a->settings.source != AxisSource::Keys) return a->mouseRaw;
  return fartherFromZero(a->keyRaw, padValueOf(*a));
}

// The sources compete instead of adding up, so the result is the one farthest from 0: device 0.4,
// virtual -0.7 and stick 0.5 give -0.7. An override beats them all, even when it is 0.
float Input::getAxis(std::string_view name) const {
  const AxisState* a = axisOrReport(name);
  if (!a) return 0.0f;
  if (a->overrideValue) return *a->overrideValue;
  return fartherFromZero(fartherFromZero(getDeviceAxis(name), a->virtualValue.value_or(0.0f)),
                         a->touchStickValue.value_or(0.0f));
}

float Input::getAxisRaw(std::string_view name) const {
  const AxisState* a = axisOrReport(name);
  if (!a) return 0.0f;
  if (a->overrideValue) return *a->overrideValue;
  return fartherFromZero(fartherFromZero(getDeviceAxisRaw(name), a->virtualValue.value_or(0.0f)),
                         a->touchStickValue.value_or(0.0f));
}

void Input::setAxisOverride(std::string_view name, float value) {
  AxisState* a = findAxis(name);
  if (!a) {
    // Called only for its error message; the lookup has already failed.
    axisOrReport(name);
    return;
  }
  // Only key axes are limited to [-1, 1]. The other axes carry movement per frame, which may well
  // be larger.
  a->overrideValue = a->settings.source == AxisSource::Keys ? mathf::clamp(value, -1.0f, 1.0f) : value;
}

void Input::clearAxisOverride(std::string_view name) {
  if (AxisState* a = findAxis(name)) a->overrideValue.reset();
}

void Input::clearAllOverrides() {
  for (AxisState& a : axes_) a.overrideValue.reset();
}

void Input::setVirtualAxis(std::string_view name, float value) {
  AxisState* a = findAxis(name);
  if (!a) {
    axisOrReport(name);
    return;
  }
  a->virtualValue = mathf::clamp(value, -1.0f, 1.0f);
}

void Input::clearVirtualAxis(std::string_view name) {
  if (AxisState* a = findAxis(name)) a->virtualValue.reset();
}

// ---- Keys ---------------------------------------------------------------------------------

Key Input::mouseKey(int button) {
  RACER_ASSERT(button >= 0 && button <= 2);
  // Relies on the three mouse buttons having consecutive values in Key, starting at Mouse0.
  return static_cast<Key>(static_cast<int>(Key::Mouse0) + button);
}

bool Input::getKey(Key key) const { return key != Key::None && keys_.held(keyIndex(key)); }
bool Input::getKeyDown(Key key) const { return key != Key::None && keys_.wentDown(keyIndex(key)); }
bool Input::getKeyUp(Key key) const { return key != Key::None && keys_.wentUp(keyIndex(key)); }
bool Input::anyKey() const { return keys_.anyHeld(); }
bool Input::anyKeyDown() const { return keys_.anyDown(); }

void Input::injectKeyDown(Key key) {
  if (key != Key::None) keys_.queue(keyIndex(key), kKeyboardSource, true);
}

void Input::injectKeyUp(Key key) {
  if (key != Key::None) keys_.queue(keyIndex(key), kKeyboardSource, false);
}

// Opposite directions cancel to 0, and holding both keys of one direction still counts once. Reads
// the held states, so keys_.apply() has to run first in the frame.
float Input::keyTarget(const AxisSettings& s) const {
  auto held = [&](Key k) { return getKey(k); };
  float target = 0.0f;
  if (held(s.positiveKey) || held(s.altPositiveKey)) target += 1.0f;
  if (held(s.negativeKey) || held(s.altNegativeKey)) target -= 1.0f;
  return target;
}

// ---- Pads ---------------------------------------------------------------------------------

void Input::setPadAxis(PadAxis axis, float value) {
  RACER_ASSERT(axis > PadAxis::None && axis < PadAxis::Count);
  padAxes_[static_cast<size_t>(axis)] = mathf::clamp(value, -1.0f, 1.0f);
}

float Input::padAxis(PadAxis axis) const {
  RACER_ASSERT(axis > PadAxis::None && axis < PadAxis::Count);
  return padAxes_[static_cast<size_t>(axis)];
}

void Input::setPadButton(PadButton button, bool pressed) {
  RACER_ASSERT(button < PadButton::Count);
  padButtons_.queue(static_cast<size_t>(button), 1, pressed);
  // A mapped key is fed under the pad's own source bit, so letting go of the pad button does not
  // release a key that the keyboard still holds.
  for (const PadButtonKey& m : settings_.padKeys)
    if (m.button == button && m.key != Key::None) keys_.queue(keyIndex(m.key), kPadSource, pressed);
}

bool Input::getPadButton(PadButton b) const { return padButtons_.held(static_cast<size_t>(b)); }
bool Input::getPadButtonDown(PadButton b) const { return padButtons_.wentDown(static_cast<size_t>(b)); }
bool Input::getPadButtonUp(PadButton b) const { return padButtons_.wentUp(static_cast<size_t>(b)); }

// ---- Touches and mouse --------------------------------------------------------------------

const Touch& Input::getTouch(int index) const {
  RACER_ASSERT(index >= 0 && index < touchCount());
  return touches_[static_cast<size_t>(index)];
}

void Input::injectTouch(int fingerId, Vec2 position, TouchPhase phase) {
  touchQueue_.push_back({fingerId, position, phase});
}

void Input::setMousePosition(Vec2 pixels) {
  mousePosition_ = pixels;
  mousePresent_ = true;
}

void Input::injectMouseDelta(Vec2 pixels) { pendingMouseDelta_ += pixels; }
void Input::injectScroll(float steps) { pendingScroll_ += steps; }

// Brings the touch list up to date from the queued events. A tap whose Began and Ended arrive
// together shows as Began this frame and Ended the next, so pollers see both.
void Input::applyTouches() {
  // Touches lifted last frame are gone; the rest hold still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2::zero();
  }
  // A finger begins or ends at most once a frame; later events for it wait a frame.
  std::vector<int> changed;
  std::vector<TouchEvent> later;
  auto isChanged = [&](int id) { return std::find(changed.begin(), changed.end(), id) != changed.end(); };
  for (const TouchEvent& e : touchQueue_) {
    // Searched again for each event, because push_back below can invalidate iterators into the
    // list.
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    if (isChanged(e.fingerId) &&
        (e.phase != TouchPhase::Moved && e.phase != TouchPhase::Stationary)) {
      later.push_back(e);
      continue;
    }
    // Once a finger has lifted this frame, its moves wait as well. They belong to a following
    // Began, which is already in the waiting list ahead of them.
    if (isChanged(e.fingerId) && it != touches_.end() &&
        (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled)) {
      later.push_back(e);
      continue;
    }
    switch (e.phase) {
      case TouchPhase::Began:
        if (it == touches_.end()) {
          touches_.push_back({e.fingerId, e.position, Vec2::zero(), TouchPhase::Began});
        } else {
          *it = Touch{e.fingerId, e.position, Vec2::zero(), TouchPhase::Began};
        }
        changed.push_back(e.fingerId);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (it == touches_.end()) break;  // a finger we never saw go down
        // Deltas add up, so several moves in one frame give the whole distance travelled.
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        // A touch that began this frame stays Began even if it also moved; otherwise pollers would
        // miss its start.
        if (it->phase != TouchPhase::Began && it->deltaPosition != Vec2::zero())
          it->phase = TouchPhase::Moved;
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (it == touches_.end()) break;
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        it->phase = e.phase;
        changed.push_back(e.fingerId);
        break;
    }
  }
  touchQueue_.swap(later);
}

// ---- Touch move and look ------------------------------------------------------------------

void Input::setScreenSize(Vec2 pixels) {
  // An empty size is ignored and the last usable one kept, since the left/right split and the
  // stick radius depend on it.
  if (pixels.x > 0 && pixels.y > 0) screenSize_ = pixels;
}

void Input::setTouchMoveLook(bool on) {
  // Setting the same value again must not drop a stick that is being held.
  if (on == touchMoveLook_) return;
  touchMoveLook_ = on;
  stick_ = {};
  lookFinger_ = -1;
  claimedFingers_.clear();
  setTouchStickAxes(std::nullopt);
}

void Input::setTouchStickAxes(std::optional<Vec2> value) {
  if (AxisState* x = findAxis("Horizontal")) x->touchStickValue = value ? std::optional(value->x) : std::nullopt;
  if (AxisState* y = findAxis("Vertical")) y->touchStickValue = value ? std::optional(value->y) : std::nullopt;
}

// Gives each finger its role when it goes down and keeps it until it lifts, even if it crosses the
// middle of the screen. Claimed touches go to neither role, the left half drives the stick and the
// rest looks around. A second finger on a side already taken is ignored. Returns the scaled look
// movement; the stick goes straight to its axes.
Vec2 Input::applyTouchMoveLook() {
  Vec2 look;
  auto lifted = [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; };
  auto claimed = [&](int id) { return std::find(claimedFingers_.begin(), claimedFingers_.end(), id) != claimedFingers_.end(); };
  for (const Touch& t : touches_) {
    if (t.phase == TouchPhase::Began) {
      if (touchClaimed_ && touchClaimed_(t.position)) {
        claimedFingers_.push_back(t.fingerId);
      } else if (t.position.x < screenSize_.x * 0.5f) {
        if (!stick_.active) stick_ = {true, t.fingerId, t.position, t.position, {}};
      } else if (lookFinger_ < 0) {
        lookFinger_ = t.fingerId;
      }
    }
    if (stick_.active && t.fingerId == stick_.fingerId) {
      stick_.position = t.position;
      if (lifted(t)) stick_ = {};
    } else if (t.fingerId == lookFinger_) {
      look += t.deltaPosition;
      if (lifted(t)) lookFinger_ = -1;
    } else if (lifted(t) && claimed(t.fingerId)) {
      std::erase(claimedFingers_, t.fingerId);
    }
  }
  if (stick_.active) {
    // The radius is a share of the screen height: 0.1 of 1080 pixels is 108, so a 54 pixel drag
    // gives 0.5. The minimum of one pixel prevents division by zero.
    const float radius = std::max(1.0f, settings_.touchMoveLook.stickRadius * screenSize_.y);
    Vec2 v = (stick_.position - stick_.origin) / radius;
    // Past the radius the direction is kept and the length held at 1.
    if (v.length() > 1.0f) v = v.normalized();
    stick_.value = v;
    setTouchStickAxes(v);
  } else {
    setTouchStickAxes(std::nullopt);
  }
  return look * settings_.touchMoveLook.lookScale;
}

// Up edges appear immediately, without waiting for update(). Key axis values are left alone and
// fall back to 0 at their gravity over the next updates.
void Input::releaseAll() {
  keys_.releaseAll();
  padButtons_.releaseAll();
  padAxes_.fill(0.0f);
  touchQueue_.clear();
  for (Touch& t : touches_) t.phase = TouchPhase::Canceled;
}

// ---- Frame --------------------------------------------------------------------------------

void Input::update(float dt) {
  keys_.apply();
  padButtons_.apply();
  applyTouches();
  mouseDelta_ = pendingMouseDelta_;
  scrollDelta_ = pendingScroll_;
  // Emptied once taken, or the same movement would count again next frame.
  pendingMouseDelta_ = Vec2::zero();
  pendingScroll_ = 0.0f;
  const Vec2 look = touchMoveLook_ ? applyTouchMoveLook() : Vec2::zero();
  // Touch look joins the mouse movement here, so it gets the same sensitivity and smoothing.
  const Vec2 movement = mouseDelta_ + look;

  auto mouse = [dt](AxisState& a, float raw) {
    a.mouseRaw = raw;
    // With tau and dt both 0.02, a single movement of 10 comes out as about 6.3, 2.3, 0.9 and so
    // on, adding up to 10.
    const float tau = a.settings.smoothTime;
    // An exponential low-pass: every movement is passed on in full, spread over frames.
    if (tau <= 0.0f || dt <= 0.0f) a.mouseSmooth = raw;
    else a.mouseSmooth += (raw - a.mouseSmooth) * (1.0f - std::exp(-dt / tau));
  };
  for (AxisState& a : axes_) {
    const AxisSettings& s = a.settings;
    switch (s.source) {
      case AxisSource::MouseX: mouse(a, movement.x * s.sensitivity); break;
      case AxisSource::MouseY: mouse(a, movement.y * s.sensitivity); break;
      case AxisSource::MouseScroll: mouse(a, scrollDelta_ * s.sensitivity); break;
      case AxisSource::Keys: {
        const float target = keyTarget(s);
        a.keyRaw = target;
        if (target == 0.0f) {
          // Gravity sets the speed back to rest, sensitivity the speed towards a held key: at
          // sensitivity 3 and dt 0.02 the value grows by 0.06 a frame and reaches 1 in 17 frames.
          a.keyValue = mathf::moveTowards(a.keyValue, 0.0f, s.gravity * dt);
        } else {
          // The product is negative when the value still points the other way. Snapping restarts
          // from 0, so a reversal does not first have to unwind the old direction.
          if (s.snap && a.keyValue * target < 0.0f) a.keyValue = 0.0f;
          a.keyValue = mathf::moveTowards(a.keyValue, target, s.sensitivity * dt);
        }
        break;
      }
    }
  }
}

// Modules begin the frame before step() advances the clock, so this is the previous frame's
// length. Unscaled time keeps the axes moving at time scale 0.
void Input::beginFrame(Engine&) { update(Time::unscaledDeltaTime()); }

// Edges must survive until every update and GUI pass has seen them, yet not into the next frame.
// Held states are untouched.
void Input::endFrame(Engine&) {
  keys_.clearEdges();
  padButtons_.clearEdges();
}

// Axis overrides are not reset here, so they carry over into the next scene.
void Input::sceneUnloading(Engine&, Scene&) {
  // On-screen controls, the cursor lock and the touch stick belong to the scene that set them.
  for (AxisState& a : axes_) a.virtualValue.reset();
  cursorLocked_ = false;
  setTouchMoveLook(false);
}

}  // namespace racer
