// Every car template carries its engine sound and tyre effects (added and refreshed with
// tools/car_effects/add_car_effects.py): the parts load and are wired the way the
// behaviours need them.
#include <filesystem>

#include "drive_test_support.h"
#include "platform/audio/audio_source.h"
#include "platform/render/particle_system.h"
#include "platform/scene/object_template.h"
#include "vehicle/car_audio.h"
#include "vehicle/car_self_righting.h"

namespace racer::test {
namespace {

// Loads each entry of the asset templates folder by its file stem and, where the root has a
// CarController, checks the engine sounds, tyre smoke and per-wheel skid effects. It reads the
// template's own objects: no car is instantiated and no frame is stepped, so the values seen are
// the authored ones. The fixture adds nothing to DriveWorld, which registers the game types and
// supplies the engine.
struct CarTemplateEffectsTest : DriveWorld {};

TEST_F(CarTemplateEffectsTest, EveryCarTemplateHasItsSoundsSmokeAndSkidMarks) {
  int cars = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(engine.config().assetRoot / "templates")) {
    const std::string name = entry.path().stem().string();
    ObjectTemplate* tmpl = engine.assets().get<ObjectTemplate>(name);
    ASSERT_NE(tmpl, nullptr) << name;
    const GameObject& car = tmpl->root();
    // Skipping comes after the load check, so a template of another kind that fails to load still
    // ends the test.
    if (!car.getComponent<CarController>()) continue;
    ++cars;
    SCOPED_TRACE(name + " (run tools/car_effects/add_car_effects.py on it)");
    const CarAudio* audio = car.getComponent<CarAudio>();
    ASSERT_NE(audio, nullptr);
    for (const auto* clip : {&audio->lowAccelClip, &audio->lowDecelClip, &audio->highAccelClip,
                             &audio->highDecelClip})
      EXPECT_TRUE(clip->isSet());
    ASSERT_TRUE(audio->shiftSource);
    EXPECT_NE(&audio->shiftSource->gameObject(), &car);  // the engine's stop removes the root's
    EXPECT_TRUE(audio->shiftSource->clip.isSet());
    EXPECT_NE(car.getComponent<CarSelfRighting>(), nullptr);

    // The search returns one system. The name check below ties it to the tyre smoke, so another
    // particle system found in its place fails here.
    const ParticleSystem* smoke = car.getComponentInChildren<ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->gameObject().name(), "Tyre Smoke");
    EXPECT_FALSE(smoke->playOnAwake);

    const CarController& controller = *car.getComponent<CarController>();
    for (int i = 0; i < 4; ++i) {
      const WheelEffects* effects = controller.wheelEffects[i].get();
      ASSERT_NE(effects, nullptr) << i;
      EXPECT_TRUE(effects->skidTrailPrefab.isSet()) << i;
      const AudioSource* screech = effects->gameObject().getComponent<AudioSource>();
      ASSERT_NE(screech, nullptr) << i;
      EXPECT_TRUE(screech->loop) << i;
      EXPECT_FALSE(screech->playOnAwake) << i;
      EXPECT_TRUE(screech->clip.isSet()) << i;
    }
  }
  // Without a minimum count, a folder holding no car templates would skip the checks above and
  // pass.
  EXPECT_GE(cars, 2);
}

}  // namespace
}  // namespace racer::test
