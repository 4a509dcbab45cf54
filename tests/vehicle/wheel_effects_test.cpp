// Tyre effects: one smoke emitter moved from slipping wheel to slipping wheel, skid marks
// that follow the wheel and stay where they were laid, the one-screech rule, the holder of
// finished marks per scene.
#include <memory>

#include "drive_test_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/object_template.h"
#include "vehicle/skid_trail.h"

namespace racer::test {
namespace {

// Runs a small car in a physics scene and checks what its wheels do when they slip: particles,
// marks and sound. The fixture owns the mark template and the clip and hands the wheels raw
// pointers to them, so both must outlive the cars that use them. Some tests provoke a slip through
// the controller, others call emitTyreSmoke and endSkidTrail on a wheel directly to stand for a
// slipping check and a regained grip. A mark then goes from the wheel to the holder, and after its
// time is put away as spare or destroyed. Lifetimes are probed by simulating to just before and
// just after the limit.
std::unique_ptr<ObjectTemplate> skidMarkTemplate(float persistTime) {
  auto made =
      ObjectTemplate::fromJson(nullptr, "Skid Trail",
                               {{"name", "Skid Trail"},
                                {"components",
                                 {{{"type", "TrailRenderer"}, {"time", 10}, {"width", 0.2}},
                                  {{"type", "SkidTrail"}, {"m_PersistTime", persistTime}}}}});
  EXPECT_TRUE(made) << made.message();
  return std::move(made.value());
}

struct WheelEffectsTest : DriveWorld {
  std::unique_ptr<ObjectTemplate> mark = skidMarkTemplate(30.0f);
  std::unique_ptr<AudioClip> screech = AudioClip::fromSamples(std::vector<float>(8000, 0.1f), 8000);
  ParticleSystem* smoke = nullptr;
  // A test may make several cars in one scene; this keeps the floor from being built again for the
  // second.
  bool floorBuilt = false;

  /// A car with a smoke emitter, a screech on every wheel and skid marks.
  Car makeEffectsCar(CarDriveType drive = CarDriveType::FourWheelDrive, float torque = 1000.0f) {
    if (!floorBuilt) buildFloor();
    floorBuilt = true;
    return makeCar([&](CarController& c, Car& car) {
      c.driveType = drive;
      c.fullTorqueOverAllWheels = torque;
      // Each call overwrites this pointer, so it refers to the emitter of the car made last.
      smoke = &scene.createObject("Tyre Smoke", car.root).addComponent<ParticleSystem>();
      smoke->playOnAwake = false;
      for (int i = 0; i < 4; ++i) {
        AudioSource& s = car.wheels[i]->gameObject().addComponent<AudioSource>();
        s.playOnAwake = false;
        // Looping keeps the source from falling silent by itself at the end of the clip, so only
        // the effects code decides whether it plays.
        s.loop = true;
        s.setClip(screech.get());
        car.effects[i]->skidTrailPrefab.set(mark.get());
      }
    });
  }

  // Follows the wheel's own up axis, so the point stays on the tyre when the car leans.
  static Vec3 tyreBottom(const WheelCollider& w) {
    return w.transform().position() - w.transform().up() * w.radius;
  }
};

TEST_F(WheelEffectsTest, TwoSlippingWheelsBothSmokeAndLayMarksButOnlyTheFirstScreeches) {
  // Rear drive with far too much torque: from rest only the rear wheels spin.
  Car car = makeEffectsCar(CarDriveType::RearWheelDrive, 8000.0f);
  settle(0.5);
  ASSERT_FALSE(smoke->isPlaying());
  // The first move and the step get the rear wheels spinning. The count is read only afterwards,
  // so whatever was emitted until then is left out.
  car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
  engine.step();
  const uint64_t before = smoke->emittedCount();
  // No step follows this move, so the wheels are still where they were when the smoke was placed
  // and the positions can be compared closely.
  car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);

  ASSERT_EQ(smoke->emittedCount(), before + 2);
  // The two newest particles are the last two, in wheel order: with n = 7, index 5 belongs to
  // wheel 2 and index 6 to wheel 3.
  const size_t n = smoke->particleCount();
  EXPECT_LT((smoke->particle(n - 2).position - tyreBottom(*car.wheels[2])).length(), 1e-4f);
  EXPECT_LT((smoke->particle(n - 1).position - tyreBottom(*car.wheels[3])).length(), 1e-4f);
  for (int i = 0; i < 4; ++i) {
    const bool rear = i >= 2;
    EXPECT_EQ(car.effects[i]->skidding(), rear) << i;
    GameObject* trail = car.effects[i]->currentSkidTrail();
    ASSERT_EQ(trail != nullptr, rear) << i;
    if (!trail) continue;
    EXPECT_EQ(trail->transform().parent(), &car.wheels[i]->transform());
    EXPECT_LT((trail->transform().localPosition() - Vec3{0, -0.35f, 0}).length(), 1e-5f);
  }
  // Wheel 2 is handled before wheel 3 and takes the one screech; wheel 3 slips just as much but
  // stays silent.
  EXPECT_TRUE(car.effects[2]->playingAudio());
  EXPECT_TRUE(car.wheels[2]->getComponent<AudioSource>()->isPlaying());
  EXPECT_FALSE(car.effects[3]->playingAudio());
  EXPECT_FALSE(car.wheels[3]->getComponent<AudioSource>()->isPlaying());
}

TEST_F(WheelEffectsTest,
       AMarkStaysWhereItWasLaidAndGoesAfterTheShorterOfTenSecondsAndItsPersistTime) {
  struct Case {
    float persist;
    double lifetime;
  };
  // The trail's own time is 10 s, so a persist time of 30 gives min(10, 30) = 10 and one of 2
  // gives min(10, 2) = 2.
  for (const Case c : {Case{30.0f, 10.0}, Case{2.0f, 2.0}}) {
    SCOPED_TRACE(c.persist);
    mark = skidMarkTemplate(c.persist);
    Car car = makeEffectsCar();
    settle(0.2);
    WheelEffects& wheel = *car.effects[1];
    wheel.emitTyreSmoke();  // one slipping check...
    engine.step();
    Ref<GameObject> laid = wheel.currentSkidTrail();
    ASSERT_TRUE(laid);
    // Taken while the mark still hangs on the wheel, so the later comparison also covers the move
    // to the holder.
    const Vec3 where = laid->transform().position();
    wheel.endSkidTrail();  // ...and grip again on the next
    EXPECT_FALSE(wheel.skidding());
    GameObject* holder = WheelEffects::skidTrailsDetachedParent.get();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), "Skid Trails - Detached");
    EXPECT_EQ(laid->transform().parent(), &holder->transform());

    // The car drives off; the mark stays.
    car.root->transform().setPosition(car.root->transform().position() + Vec3{5, 0, 5});
    // Looks 0.1 s before the end and then 0.1 s after it: at 9.9 and 10.1 s, or at 1.9 and 2.1 s.
    // A mark still tied to the car would be about 7 m off by now.
    simulate(c.lifetime - 0.1);
    ASSERT_TRUE(laid);
    EXPECT_LT((laid->transform().position() - where).length(), 1e-4f);
    EXPECT_TRUE(laid->activeInHierarchy());
    simulate(0.2);
    // Gone from the road: put away cleared, for the next skid to take.
    ASSERT_TRUE(laid);
    EXPECT_FALSE(laid->activeInHierarchy());
    EXPECT_EQ(laid->getComponent<TrailRenderer>()->pointCount(), 0u);
    EXPECT_TRUE(laid->getComponent<SkidTrail>()->spare());
    // The next round replaces the template this car's wheels point to, so the car has to go first.
    scene.destroyImmediate(*car.root);
  }
}

TEST_F(WheelEffectsTest, TheNextSkidTakesAFinishedMarkClearedButNeverOneStillLying) {
  Car car = makeEffectsCar();
  settle(0.2);
  // Fetches the mark before ending the skid, while it is still the wheel's current one.
  auto skid = [&](WheelEffects& wheel) {
    wheel.emitTyreSmoke();
    simulate(0.3);
    Ref<GameObject> laid = wheel.currentSkidTrail();
    wheel.endSkidTrail();
    return laid;
  };
  WheelEffects& front = *car.effects[0];
  WheelEffects& rear = *car.effects[3];
  Ref<GameObject> first = skid(front);
  ASSERT_TRUE(first);
  EXPECT_GT(first->getComponent<TrailRenderer>()->pointCount(), 0u);
  simulate(1.0);
  Ref<GameObject> second = skid(rear);  // the first still lies on the road
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first.get());

  // The first mark has now lain 1.0 + 0.3 s longer than this wait, the second only the wait
  // itself. With a lifetime of 10 s that is 10.3 s against 9 s.
  simulate(WheelEffects::kDetachedMarkLifetime - 1.0);  // the first has ended, the second not
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->activeInHierarchy());
  EXPECT_TRUE(second->activeInHierarchy());
  // An unchanged count after the next skid proves that the mark was taken over and not created
  // anew.
  const size_t objects = scene.objectCount();
  rear.emitTyreSmoke();
  GameObject* third = rear.currentSkidTrail();
  EXPECT_EQ(third, first.get());
  EXPECT_EQ(scene.objectCount(), objects);
  EXPECT_TRUE(third->activeInHierarchy());
  EXPECT_EQ(third->transform().parent(), &car.wheels[3]->transform());
  // The mark was last laid by wheel 0 and then hung under the holder, so its local position and
  // rotation must be set afresh for wheel 3.
  EXPECT_LT((third->transform().localPosition() - Vec3{0, -0.35f, 0}).length(), 1e-5f);
  EXPECT_LT((third->transform().localRotation() * Vec3{0, 0, 1} - Vec3{0, 0, 1}).length(), 1e-5f);
  EXPECT_EQ(third->getComponent<TrailRenderer>()->pointCount(), 0u);
  // A removal left over from the first laying would take the mark away in the middle of the new
  // skid.
  EXPECT_FALSE(third->getComponent<SkidTrail>()->removalScheduled());
  engine.step();
  EXPECT_EQ(third->getComponent<TrailRenderer>()->pointCount(), 1u);  // a new mark from here

  // Laid again, it stays its full time once more.
  simulate(0.3);
  const Vec3 where = third->transform().position();
  rear.endSkidTrail();
  car.root->transform().setPosition(car.root->transform().position() + Vec3{5, 0, 5});
  // The time runs from the latest endSkidTrail, not from the first laying.
  simulate(WheelEffects::kDetachedMarkLifetime - 0.1);
  EXPECT_TRUE(third->activeInHierarchy());
  EXPECT_LT((third->transform().position() - where).length(), 1e-4f);
  simulate(0.2);
  EXPECT_FALSE(third->activeInHierarchy());
}

TEST_F(WheelEffectsTest, MarksOfAnotherTemplateOrWithoutASkidTrailAreNotReused) {
  Car car = makeEffectsCar();
  settle(0.2);
  WheelEffects& wheel = *car.effects[1];
  wheel.emitTyreSmoke();
  engine.step();
  Ref<GameObject> laid = wheel.currentSkidTrail();
  wheel.endSkidTrail();
  simulate(WheelEffects::kDetachedMarkLifetime + 0.2);
  ASSERT_TRUE(laid);
  ASSERT_TRUE(laid->getComponent<SkidTrail>()->spare());

  // Another template: a copy of its own.
  std::unique_ptr<ObjectTemplate> other = skidMarkTemplate(30.0f);
  wheel.skidTrailPrefab.set(other.get());
  wheel.emitTyreSmoke();
  EXPECT_NE(wheel.currentSkidTrail(), laid.get());
  EXPECT_FALSE(laid->activeInHierarchy());
  wheel.endSkidTrail();

  // A template without a SkidTrail: the mark is destroyed after its 10 s.
  auto plain = ObjectTemplate::fromJson(
      nullptr, "Plain Mark",
      {{"name", "Plain Mark"}, {"components", {{{"type", "TrailRenderer"}}}}});
  ASSERT_TRUE(plain) << plain.message();
  wheel.skidTrailPrefab.set(plain.value().get());
  wheel.emitTyreSmoke();
  Ref<GameObject> bare = wheel.currentSkidTrail();
  ASSERT_TRUE(bare);
  wheel.endSkidTrail();
  simulate(WheelEffects::kDetachedMarkLifetime - 0.1);
  // A Ref turns false once its object is destroyed, which tells destruction apart from being put
  // away inactive.
  EXPECT_TRUE(bare);
  simulate(0.2);
  EXPECT_FALSE(bare);
}

TEST_F(WheelEffectsTest, ADisabledScreechSourceStaysSilentAndIsNotPlaying) {
  Car car = makeEffectsCar();
  settle(0.2);
  car.wheels[0]->getComponent<AudioSource>()->setEnabled(false);
  car.effects[0]->playAudio();
  EXPECT_FALSE(car.effects[0]->playingAudio());
  // The same call on a wheel with an enabled source shows that the silence above comes from the
  // disabled source.
  car.effects[1]->playAudio();
  EXPECT_TRUE(car.effects[1]->playingAudio());
  car.effects[1]->stopAudio();
  EXPECT_FALSE(car.effects[1]->playingAudio());
  EXPECT_FALSE(car.wheels[1]->getComponent<AudioSource>()->isPlaying());
}

TEST_F(WheelEffectsTest, EachSceneGetsItsOwnHolderOfFinishedMarks) {
  makeEffectsCar();
  engine.step();
  // No wheel has been made to skid here: the holder is there after one step.
  GameObject* first = WheelEffects::skidTrailsDetachedParent.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&first->scene(), &scene);

  Scene& next = engine.newScene("Next");
  buildFlatFloor(next, 50.0f);
  GameObject& car = buildReferenceCar(next, {0, ReferenceCar::kRideHeight, 0}, Quat::identity());
  // The holder is reached through one static reference, so a wheel starting in another scene must
  // repoint it to a holder there; one such wheel is enough.
  ReferenceCar::wheels(car)[0]->gameObject().addComponent<WheelEffects>();
  engine.step();
  GameObject* second = WheelEffects::skidTrailsDetachedParent.get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&second->scene(), &next);
  EXPECT_EQ(next.find("Skid Trails - Detached"), second);
}

}  // namespace
}  // namespace racer::test
