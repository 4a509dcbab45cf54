/*
 * Turns a JSON document into an animation clip and computes curve values at a given time. Loading
 * runs from load through fromJson, which checks the length first and then hands each curve and
 * event to its own reader; problems are gathered in one ReadContext, and any problem makes the
 * whole clip fail. Sampling finds the key segment around the time and holds, blends or eases
 * between its two keys. It relies on what the readers enforce: key times strictly rise, and
 * neighbouring rotation keys have matching signs.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/assets/asset_database.h"
#include "platform/json/json_file.h"
#include "platform/json/json_reader.h"

namespace racer {

namespace {

/// The segment holding `time`: the last key at or before it (keys.size() - 1 past the end).
size_t segmentAt(const std::vector<ClipKey>& keys, float time) {
  // Finds the first key later than `time` and steps back one. With keys at 0, 0.5 and 1.2, time
  // 0.5 finds index 2 and gives segment 1. The binary search needs the times in rising order.
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const ClipKey& k) { return t < k.time; });
  // Before the first key there is nothing to step back to, and subtracting 1 from an unsigned 0
  // would wrap around.
  return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}

/// Slope at key i for smooth keys: the rise across its neighbours, level at either end.
Vec4 slopeAt(const std::vector<ClipKey>& keys, size_t i) {
  // This test also keeps the accesses to i - 1 and i + 1 below inside the vector.
  if (i == 0 || i + 1 >= keys.size()) return Vec4::zero();
  const float span = keys[i + 1].time - keys[i - 1].time;
  return (keys[i + 1].value - keys[i - 1].value) / span;
}

/// Cubic Hermite between keys i and i + 1 at fraction u.
Vec4 hermite(const std::vector<ClipKey>& keys, size_t i, float u) {
  const float h = keys[i + 1].time - keys[i].time;
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  // Slopes are per second while u runs from 0 to 1, so each is scaled by the segment's duration h.
  // For keys at 0, 1 and 3 s with values 0, 10 and 30, the slope at the middle key is 30 / 3 = 10;
  // halfway through the first segment the result is 5 - 0.125 * 10 = 3.75.
  return keys[i].value * h00 + slopeAt(keys, i) * (h10 * h) + keys[i + 1].value * h01 +
         slopeAt(keys, i + 1) * (h11 * h);
}

Quat asQuat(const Vec4& v) { return Quat{v.x, v.y, v.z, v.w}; }

/// "0..1.2 s (the clip's length)" for messages.
std::string timeRange(float length) {
  char text[48];
  std::snprintf(text, sizeof text, "0..%g s (the clip's length)", double(length));
  return text;
}

}  // namespace

Vec3 ClipCurve::sampleVector(float time) const {
  if (keys.empty()) return Vec3::zero();
  const size_t i = segmentAt(keys, time);
  // Covers times before the first key, exactly on a key and past the last one. Below it, key i + 1
  // exists and u lies above 0, with a divisor above 0 because key times strictly rise.
  if (i + 1 >= keys.size() || time <= keys[i].time) return keys[i].value.xyz();
  const ClipKey& a = keys[i];
  const ClipKey& b = keys[i + 1];
  const float u = (time - a.time) / (b.time - a.time);
  // The earlier key of the segment decides the interpolation; the later key's setting applies only
  // from that key on.
  switch (a.interpolation) {
    case Interpolation::Constant: return a.value.xyz();
    case Interpolation::Linear: return Vec3::lerpUnclamped(a.value.xyz(), b.value.xyz(), u);
    case Interpolation::Smooth: return hermite(keys, i, u).xyz();
  }
  return a.value.xyz();
}

Quat ClipCurve::sampleRotation(float time) const {
  if (keys.empty()) return Quat::identity();
  const size_t i = segmentAt(keys, time);
  if (i + 1 >= keys.size() || time <= keys[i].time) return asQuat(keys[i].value);
  const ClipKey& a = keys[i];
  const ClipKey& b = keys[i + 1];
  const float u = (time - a.time) / (b.time - a.time);
  switch (a.interpolation) {
    case Interpolation::Constant: return asQuat(a.value);
    case Interpolation::Linear: return Quat::slerpUnclamped(asQuat(a.value), asQuat(b.value), u);
    // The cubic blends the four components separately, which does not keep unit length, so the
    // result is normalised before it is used as a rotation.
    case Interpolation::Smooth: return asQuat(hermite(keys, i, u)).normalized();
  }
  return asQuat(a.value);
}

namespace {

struct KeyFields {
  float time = 0.0f;
  // Kept as raw JSON because its form depends on the curve's property: a rotation or a three-part
  // vector.
  nlohmann::json value;
  Interpolation interpolation = Interpolation::Linear;
  template <class V>
  void reflect(V& v) {
    v("time", time)("value", value)("interpolation", interpolation);
  }
};

struct CurveFields {
  std::string path;
  ClipProperty property = ClipProperty::Position;
  Interpolation interpolation = Interpolation::Linear;
  template <class V>
  void reflect(V& v) {
    v("path", path)("property", property)("interpolation", interpolation);
  }
};

void readCurve(const nlohmann::json& doc, const JsonPath& at, ReadContext& ctx, ClipCurve& curve,
               float length) {
  if (!doc.is_object()) return ctx.error(at, "expected a curve object, found " + jsonTypeName(doc));
  CurveFields fields;
  JsonReader reader(doc, at, ctx);
  fields.reflect(reader);
  // The keys are read by hand below, so the reader is told to pass over them.
  reader.ignore("keys");
  reader.finish();
  curve.path = fields.path;
  curve.property = fields.property;
  const JsonPath keysAt(at, "keys");
  auto keys = doc.find("keys");
  if (keys == doc.end()) return ctx.error(at, "a curve needs \"keys\"");
  if (!keys->is_array() || keys->empty())
    return ctx.error(keysAt, "expected an array of at least one key, found " + jsonTypeName(*keys));
  for (size_t i = 0; i < keys->size(); ++i) {
    const JsonPath keyAt(keysAt, i);
    const nlohmann::json& k = (*keys)[i];
    if (!k.is_object()) {
      ctx.error(keyAt, "expected a key object {\"time\", \"value\"}, found " + jsonTypeName(k));
      continue;
    }
    KeyFields kf;
    // Set before the key is read, so the curve's interpolation serves as the default and a key can
    // override it.
    kf.interpolation = fields.interpolation;
    JsonReader keyReader(k, keyAt, ctx);
    kf.reflect(keyReader);
    keyReader.finish();
    // Presence is tested in the JSON itself, since a missing time would otherwise pass as the
    // default 0.
    if (!k.contains("time") || !k.contains("value")) {
      ctx.error(keyAt, "a key needs \"time\" and \"value\"");
      continue;
    }
    ClipKey key;
    key.time = kf.time;
    key.interpolation = kf.interpolation;
    const JsonPath valueAt(keyAt, "value");
    if (curve.property == ClipProperty::Rotation) {
      Quat q;
      keyReader.readAt(kf.value, q, valueAt);
      key.value = {q.x, q.y, q.z, q.w};
    } else {
      Vec3 v;
      keyReader.readAt(kf.value, v, valueAt);
      key.value = Vec4::fromVec3(v, 0.0f);
    }
    // NaN needs the isfinite test because both range comparisons are false for it. A key with a
    // bad time is still added, so later keys are checked too; the recorded error makes fromJson
    // discard the clip.
    if (!std::isfinite(key.time) || key.time < 0.0f || key.time > length)
      ctx.error(JsonPath(keyAt, "time"),
                "expected a time in " + timeRange(length));
    else if (!curve.keys.empty() && key.time <= curve.keys.back().time)
      ctx.error(JsonPath(keyAt, "time"), "key times must rise from key to key");
    // q and -q are the same rotation, but blending between opposite signs takes the long way
    // round. A negative dot product reveals this: after (0, 0, 0, 1), a key of (0, 0, 0, -1) gives
    // -1 and is negated. Each key is compared with the already adjusted one before it.
    if (curve.property == ClipProperty::Rotation && !curve.keys.empty()) {
      const Vec4& prev = curve.keys.back().value;
      if (prev.x * key.value.x + prev.y * key.value.y + prev.z * key.value.z +
              prev.w * key.value.w < 0.0f)
        key.value = -key.value;
    }
    curve.keys.push_back(key);
  }
}

void readEvent(const nlohmann::json& doc, const JsonPath& at, ReadContext& ctx, ClipEvent& event,
               float length) {
  if (!doc.is_object()) return ctx.error(at, "expected an event object, found " + jsonTypeName(doc));
  JsonReader reader(doc, at, ctx);
  reader("time", event.time)("function", event.function);
  reader.ignore("argument");
  reader.finish();
  if (event.function.empty()) ctx.error(at, "an event needs a \"function\" name");
  if (!std::isfinite(event.time) || event.time < 0.0f || event.time > length)
    ctx.error(JsonPath(at, "time"),
              "expected a time in " + timeRange(length));
  if (auto arg = doc.find("argument"); arg != doc.end()) {
    // The integer test has to precede is_number, which is also true for integers: 2 is stored as
    // an int, 2.5 as a float. A null counts as no argument.
    if (arg->is_boolean())
      event.argument = arg->get<bool>();
    else if (arg->is_number_integer())
      event.argument = arg->get<int>();
    else if (arg->is_number())
      event.argument = arg->get<float>();
    else if (!arg->is_null())
      ctx.error(JsonPath(at, "argument"),
                "expected a number, true or false, found " + jsonTypeName(*arg));
  }
}

}  // namespace

Result<std::unique_ptr<AnimationClip>> AnimationClip::fromJson(const nlohmann::json& document,
                                                               const std::string& fileLabel) {
  using R = Result<std::unique_ptr<AnimationClip>>;
  ReadContext ctx;
  ctx.file = fileLabel;
  if (!document.is_object()) {
    ctx.error("", "expected an object, found " + jsonTypeName(document));
    return R::failure(ctx.message());
  }
  auto clip = std::make_unique<AnimationClip>();
  JsonReader reader(document, "", ctx);
  reader("length", clip->length)("wrap", clip->wrap);
  reader.ignore("curves");
  reader.ignore("events");
  reader.ignore("comment");
  reader.finish();
  if (!document.contains("length"))
    ctx.error("", "a clip needs a \"length\" in seconds");
  else if (!(clip->length > 0.0f) || !std::isfinite(clip->length))
    ctx.error("/length", "expected a length above 0 seconds, found " + document["length"].dump());
  // Stops early because the length is the upper limit for every key and event time checked below.
  if (!ctx.ok()) return R::failure(ctx.message());

  const JsonPath root;
  if (auto curves = document.find("curves"); curves != document.end()) {
    const JsonPath curvesAt(root, "curves");
    if (!curves->is_array()) {
      ctx.error(curvesAt, "expected an array of curves, found " + jsonTypeName(*curves));
    } else {
      clip->curves.resize(curves->size());
      for (size_t i = 0; i < curves->size(); ++i)
        readCurve((*curves)[i], JsonPath(curvesAt, i), ctx, clip->curves[i], clip->length);
    }
  }
  if (auto events = document.find("events"); events != document.end()) {
    const JsonPath eventsAt(root, "events");
    if (!events->is_array()) {
      ctx.error(eventsAt, "expected an array of events, found " + jsonTypeName(*events));
    } else {
      clip->events.resize(events->size());
      for (size_t i = 0; i < events->size(); ++i)
        readEvent((*events)[i], JsonPath(eventsAt, i), ctx, clip->events[i], clip->length);
      // A stable sort keeps events with equal times in their file order.
      std::stable_sort(clip->events.begin(), clip->events.end(),
                       [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
  }
  if (!ctx.ok()) return R::failure(ctx.message());
  return clip;
}

// Each step passes its failure message on: finding the path, reading the JSON, building the clip.
// Success hands ownership over as the base Asset type.
Result<std::unique_ptr<Asset>> AnimationClip::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  auto path = assets.pathOf("animations", name, ".json");
  if (!path) return R::failure(path.message());
  auto doc = readJsonFile(path.value());
  if (!doc) return R::failure(doc.message());
  auto clip = fromJson(doc.value(), path.value().string());
  if (!clip) return R::failure(clip.message());
  return std::unique_ptr<Asset>(std::move(clip.value()));
}

}  // namespace racer
