#pragma once
// Car bodies built from a few shape numbers: a lower body lofted through rounded cross-sections
// (bevelled edges, rounded corners seen from above, wheel arches cut round the wheels), a
// glasshouse with windscreen, side and rear windows between painted pillars and roof, head and
// tail lights, grille, mirrors, exhausts, a stripe and a race number, and the extras of the
// body's style (roof spoiler, bonnet scoop, rear wing, roof rack, bull bar...). Wheels have a
// rounded tyre and a dished rim with spokes. Every car template carries its own numbers, so the
// roster looks different car by car without any mesh files.
//
// Car space: +X right, +Y up, +Z forward, the origin at the car object's origin. The body
// mesh has six sub-meshes in the order of CarBodyPart. The wheel mesh, centred on the wheel's
// axle, has two: tyre, rim. The calliper mesh has one.
//
// The body is visual only: it neither collides nor weighs anything; the wheels' places come
// from the car (CarWheelLayout) and the body is cut round them.
#include <cstdint>
#include <memory>

#include "platform/json/enum_names.h"
#include "platform/math/vec3.h"
#include "platform/render/mesh.h"

namespace racer {

/// The kind of body: decides the extras and how the roof line ends.
enum class CarBodyStyle : int32_t {
  Saloon,    ///< three boxes: bonnet, cabin, boot
  Hatch,     ///< short bonnet, the cabin runs to a near-upright tailgate, roof spoiler
  Coupe,     ///< long bonnet, fastback roof, boot lip spoiler
  Muscle,    ///< long bonnet with a scoop, short deck with a ducktail, twin exhausts
  Supercar,  ///< low and wide, cab forward, side intakes, rear wing
  OffRoad,   ///< tall, black arch flares, roof rack, bull bar, spare wheel
};
RACER_ENUM_NAMES(CarBodyStyle, "Saloon", "Hatch", "Coupe", "Muscle", "Supercar", "OffRoad")

/// Decal stripes painted along the body.
enum class CarStripe : int32_t { None, Centre, Side };
RACER_ENUM_NAMES(CarStripe, "None", "Centre", "Side")

struct CarBodyShape {
  CarBodyStyle style = CarBodyStyle::Saloon;  ///< kind of body
  float length = 4.2f;          ///< body length, bumper to bumper (m, 2.5..6)
  float width = 1.8f;           ///< body width without the arch flares (m, 1.2..2.6)
  float floorHeight = -0.45f;   ///< underside of the body, car space y (m, -1..0.5)
  float deckHeight = 0.6f;      ///< body side height from the floor to the waist (m, 0.2..1.5)
  float noseLength = 0.9f;      ///< length of the sloped bonnet (m, 0..length/2)
  float noseDrop = 0.25f;       ///< how far the nose tip lies below the waist (m, 0..deckHeight)
  float tailLength = 0.5f;      ///< length of the sloped boot lid (m, 0..length/2)
  float tailDrop = 0.12f;       ///< how far the tail tip lies below the waist (m, 0..deckHeight)
  float cabinLength = 2.0f;     ///< glasshouse footprint along the car (m, 0.5..length)
  float cabinHeight = 0.45f;    ///< glasshouse height above the waist (m, 0.1..1.5)
  float cabinOffset = -0.2f;    ///< glasshouse centre along the car, + forward (m)
  float cabinInset = 0.12f;     ///< glasshouse foot inset from the body side (m, 0..width/4)
  float roofInset = 0.15f;      ///< roof inset from the glasshouse foot on each side (m, 0..width/4)
  float windscreenRake = 0.6f;  ///< fore-aft run of the windscreen (m, 0..cabinLength/2)
  float rearRake = 0.35f;       ///< fore-aft run of the rear window (m, 0..cabinLength/2)
  float spoilerHeight = 0.0f;   ///< rear wing height above the deck (m, 0 = the style's own, 0..0.6)
  float wheelRadius = 0.35f;    ///< tyre radius (m, 0.2..0.6)
  float wheelWidth = 0.26f;     ///< tyre width (m, 0.1..0.5)
  float rimRatio = 0.65f;       ///< rim radius over tyre radius (0.3..0.9)
  float bevel = 0.07f;          ///< rounding of the body's edges (m, 0.01..0.2)
  float cornerRadius = 0.4f;    ///< rounding of the four corners seen from above (m, 0.05..width/2)
  float noseTaper = 0.0f;       ///< how much narrower the nose tip is than the body (0..0.4)
  float archFlare = 0.04f;      ///< how far the wheel arches stand out of the sides (m, 0..0.15)
  float archGap = 0.05f;        ///< gap between the tyre and its arch (m, 0..0.2)
  /// How far each front arch runs on ahead of its wheel at full height: an opening in front of
  /// the tyre where the front suspension shows (m, 0..0.4).
  float frontArchOpening = 0.0f;
  /// How far each wheel well reaches in from its tyre's inner face: the room where the hub,
  /// the coil-over and the wishbone show through the arch (m, 0.03..0.4).
  float wellDepth = 0.2f;
  int32_t rimSpokes = 5;        ///< spokes per rim (3..12; 0 = a plain disc with holes)
  CarStripe stripe = CarStripe::None;  ///< decal stripes
  int32_t number = 0;           ///< race number on the doors (1..99; 0 = none)
  /// 1: hollow under the glasshouse, with a floor and inner walls, for a car whose cockpit is
  /// seen from the driver's seat; 0: a closed top at the waist (0 or 1).
  int32_t openCabin = 0;

  template <class V>
  void reflect(V& v) {
    v("style", style)("length", length)("width", width)("floorHeight", floorHeight)(
        "deckHeight", deckHeight)("noseLength", noseLength)("noseDrop", noseDrop)(
        "tailLength", tailLength)("tailDrop", tailDrop)("cabinLength", cabinLength)(
        "cabinHeight", cabinHeight)("cabinOffset", cabinOffset)("cabinInset", cabinInset)(
        "roofInset", roofInset)("windscreenRake", windscreenRake)("rearRake", rearRake)(
        "spoilerHeight", spoilerHeight)("wheelRadius", wheelRadius)("wheelWidth", wheelWidth)(
        "rimRatio", rimRatio)("bevel", bevel)("cornerRadius", cornerRadius)(
        "noseTaper", noseTaper)("archFlare", archFlare)("archGap", archGap)(
        "frontArchOpening", frontArchOpening)("wellDepth", wellDepth)("rimSpokes", rimSpokes)("stripe", stripe)(
        "number", number)("openCabin", openCabin);
  }
  bool operator==(const CarBodyShape&) const = default;
};

/// Where the car's wheels are, in car space: the body's arches are cut round them.
struct CarWheelLayout {
  float halfTrack = 0.8f;   ///< wheel centre's distance from the middle of the car (m)
  float frontAxle = 1.3f;   ///< z of the front axle (m)
  float rearAxle = -1.3f;   ///< z of the rear axle (m)
  float axleHeight = -0.35f;  ///< y of the wheel centres at rest (m)
  bool operator==(const CarWheelLayout&) const = default;
};

/// Places on a body that other parts are fitted to (driver, cockpit, effects, mudguards), in
/// car space. Derived from the shape and the wheels alone, so they hold for every copy.
struct CarBodyAnchors {
  Vec3 seat;            ///< driver's hip point on the seat cushion (left-hand drive)
  Vec3 head;            ///< the driver's eyes when sitting upright
  Vec3 steeringWheel;   ///< centre of the steering wheel rim
  float steeringTilt = 0;  ///< wheel's tilt from upright, top towards the driver (degrees)
  float steeringRadius = 0.18f;  ///< rim radius (m)
  Vec3 dashboard;       ///< middle of the dashboard top, under the windscreen base
  Vec3 windscreenBase;  ///< middle of the windscreen's lower edge
  Vec3 exhaust[2];      ///< tail pipe mouths, pointing backwards (-Z)
  int exhaustCount = 1; ///< how many of exhaust[] are fitted
  Vec3 archTop[4];      ///< top of each wheel arch on the body side (FL, FR, RL, RR)
  float archRadius = 0.4f;  ///< arch radius round the wheel centre (m)
  Vec3 wheel[4];        ///< wheel centres at rest (FL, FR, RL, RR)
  float roofHeight = 0.6f;   ///< y of the roof's middle
  float bodyHalfWidth = 0.9f;  ///< widest half width of the body, flares included (m)
};

/// Sub-mesh indices of the body mesh.
enum CarBodyPart : int {
  kCarPaint = 0,       ///< painted panels (the garage's paint colour)
  kCarGlass = 1,       ///< windows (the garage's tint)
  kCarHeadlights = 2,
  kCarTaillights = 3,
  kCarTrim = 4,        ///< black plastic: grille, bumper lips, wheel wells, interior lining
  kCarDecal = 5,       ///< stripes and the number roundel
  kCarBodyPartCount = 6
};

class CarBodyMesh {
 public:
  /// Lower body, glasshouse, lights, trim and decals round the given wheels.
  static std::unique_ptr<Mesh> body(const CarBodyShape& shape, const CarWheelLayout& wheels);
  /// The default wheel layout of a body of this shape (wheelbase 62 % of the length, track
  /// 0.1 m in from the sides, axles at y = -0.35).
  static CarWheelLayout defaultWheels(const CarBodyShape& shape);
  static std::unique_ptr<Mesh> body(const CarBodyShape& shape) {
    return body(shape, defaultWheels(shape));
  }
  /// The fitting places of a body of this shape on these wheels.
  static CarBodyAnchors anchors(const CarBodyShape& shape, const CarWheelLayout& wheels);
  /// One wheel centred on its axle (along X): tyre and rim. `outward` is +1 for a right-hand
  /// wheel, -1 for a left-hand one: the rim face looks out of the car.
  static std::unique_ptr<Mesh> wheel(const CarBodyShape& shape, float outward);
  /// A brake calliper gripping the disc behind the rim, centred on the axle.
  static std::unique_ptr<Mesh> calliper(const CarBodyShape& shape, float outward);
  /// The shape with every number inside its range (what the builders use).
  static CarBodyShape clamped(const CarBodyShape& shape);
};

}  // namespace racer
