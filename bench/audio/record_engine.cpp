// record_engine: a car template accelerating flat out on a long flat road, heard from a
// chase camera, rendered offline through the software mixer into a WAV file.
//
//   record_engine [--car "Player Car"] [--seconds 24] [--rate 22050] [--out file.wav]
//
// Prints the gear changes (game time, gear, speed) and the level of the recording.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_registry.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/wav_file.h"
#include "platform/physics/reference_car.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"

namespace racer {
namespace {

/// Full throttle, straight ahead; reports every gear change.
class FullThrottle : public Behaviour {
 public:
  void onFixedUpdate() override {
    CarController& car = *getComponent<CarController>();
    car.move(0.0f, 1.0f, 0.0f, 0.0f);
    if (std::getenv("RECORD_DEBUG") && Time::frameCount() % 50 == 0)
      std::printf("  t %.1f speed %.1f torque %.1f y %.2f\n", Time::time(), car.currentSpeed(),
                  car.currentTorque(), transform().position().y);
    if (car.gearNum() != lastGear_) {
      lastGear_ = car.gearNum();
      std::printf("  %6.2f s  gear %d  %5.1f mph  revs %.2f\n", Time::time(), lastGear_ + 1,
                  car.currentSpeed(), car.revs());
    }
  }

 private:
  int lastGear_ = -1;
};

/// Follows the car from behind and above.
class ChaseCamera : public Behaviour {
 public:
  GameObject* target = nullptr;
  void onLateUpdate() override {
    const Transform& t = target->transform();
    transform().setPosition(t.position() - t.forward() * 7.0f + Vec3::up() * 2.5f);
    transform().lookAt(t.position() + Vec3::up() * 0.5f);
  }
};

}  // namespace
}  // namespace racer

int main(int argc, char** argv) {
  using namespace racer;
  std::string carName = "Player Car";
  std::string out = "docs/audio/engine_through_gears.wav";
  double seconds = 24.0;
  int rate = 22050;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--car")) carName = argv[i + 1];
    else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--rate")) rate = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
  }

  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  registerGameTypes();
  TypeRegistry::instance().add<FullThrottle>("FullThrottle");
  TypeRegistry::instance().add<ChaseCamera>("ChaseCamera");

  Scene& scene = engine.newScene("Engine Recording");
  // A long straight of 400 m floor tiles (one huge box makes the wheels lose the ground).
  for (int tile = 0; tile < 8; ++tile)
    buildFlatFloor(scene, 400.0f).transform().setPosition(Vec3{0.0f, -0.5f, 400.0f * tile});
  // The dashboard a player's car looks up.
  for (const char* label : {"Speed Text", "MPH Text", "Gear Text"})
    scene.createObject(label).addComponent<Text>();
  scene.createObject("RPM Slider").addComponent<Slider>();
  scene.createObject("Nitro Slider").addComponent<Slider>().maxValue = 100.0f;
  ObjectTemplate* tmpl = engine.assets().get<ObjectTemplate>(carName);
  if (!tmpl) {
    std::fprintf(stderr, "record_engine: no car template '%s'\n", carName.c_str());
    return 1;
  }
  GameObject& car = scene.instantiate(*tmpl, Vec3{0, 0.7f, -180.0f}, Quat::identity());
  if (auto* user = car.getComponent<CarUserControl>()) user->setEnabled(false);
  car.addComponent<FullThrottle>();
  GameObject& camera = scene.createObject("Main Camera");
  camera.setTag("MainCamera");
  camera.addComponent<Camera>();
  camera.addComponent<AudioListener>();
  camera.addComponent<ChaseCamera>().target = &car;

  std::printf("record_engine: '%s' flat out for %.1f s\n", carName.c_str(), seconds);
  AudioSystem& audio = *engine.findModule<AudioSystem>();
  const std::vector<float> mix = audio.renderOffline(seconds, rate);
  double sum = 0.0;
  float peak = 0.0f;
  for (float s : mix) {
    sum += double(s) * s;
    peak = std::max(peak, std::fabs(s));
  }
  const double rms = mix.empty() ? 0.0 : std::sqrt(sum / double(mix.size()));
  if (Status written = writeWav(out, mix, rate, 2); !written) {
    std::fprintf(stderr, "record_engine: %s\n", written.message().c_str());
    return 1;
  }
  std::printf("wrote %s: %.1f s at %d Hz, rms %.3f, peak %.3f\n", out.c_str(),
              double(mix.size()) / 2.0 / rate, rate, rms, peak);
  return 0;
}
