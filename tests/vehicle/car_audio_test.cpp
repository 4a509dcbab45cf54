// Engine sound: the four-channel cross-fade, the fade-in, sources only near the camera,
// and the gear-shift sound on every change of the gear label.
#include <memory>

#include "drive_test_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "vehicle/car_audio.h"

namespace racer::test {
namespace {

// Puts a car with an engine sound, a camera and a gear label into the drive world, then checks
// which sources the sound creates, how loud and high they play, and when the shift clip starts.
// makeAudioCar has to run first, because car, audio and shiftSource are empty until then. The
// tests step the engine and read what the component did, or call shapeSources directly with chosen
// revs and throttle. The clips are constant samples made in memory, so no sound file is needed.
std::unique_ptr<AudioClip> tone(double seconds) {
  return AudioClip::fromSamples(std::vector<float>(size_t(seconds * 8000), 0.1f), 8000);
}

struct CarAudioTest : DriveWorld {
  std::unique_ptr<AudioClip> loop = tone(2.0);
  std::unique_ptr<AudioClip> shift = tone(30.0);  // long: a restart is the only position jump
  GameObject& camera = scene.createObject("Main Camera");
  Text& gearLabel = scene.createObject("Gear Text").addComponent<Text>();
  Car car;
  CarAudio* audio = nullptr;
  AudioSource* shiftSource = nullptr;

  CarAudioTest() { camera.addComponent<Camera>(); }

  // The callback sets the style and the clips before the first frame, and the engine sources
  // appear once the engine steps. A test must therefore step at least once before it reads them.
  void makeAudioCar(CarAudio::EngineAudioOptions style = CarAudio::EngineAudioOptions::FourChannel) {
    buildFloor();
    car = makeCar([&](CarController&, Car& c) {
      audio = &c.root->addComponent<CarAudio>();
      audio->engineSoundStyle = style;
      for (auto* clip : {&audio->lowAccelClip, &audio->lowDecelClip, &audio->highAccelClip,
                         &audio->highDecelClip})
        clip->set(loop.get());
      // The shift sound lives on a child: stopping the engine sound removes the car's own.
      shiftSource = &scene.createObject("Gear Shift", c.root).addComponent<AudioSource>();
      // Keeps the source from starting by itself, so a play seen later comes from the gear label.
      shiftSource->playOnAwake = false;
      shiftSource->setClip(shift.get());
      audio->shiftSource = shiftSource;
    });
  }

  // Looks at the car's root object alone. The shift source sits on a child and is not counted, so
  // a four-channel car gives 4 and not 5.
  size_t sourcesOnCar() const { return car.root->getComponents<AudioSource>().size(); }
};

TEST_F(CarAudioTest, FourChannelVolumesAndPitchesFollowRevsAndThrottle) {
  makeAudioCar();
  engine.step();
  ASSERT_TRUE(audio->soundStarted());
  struct Case {
    float revs, accel;
    float lowAcc, lowDec, highAcc, highDec;  // before the fade gain
    float lowPitch, highPitch;
  };
  // Low pitch runs from 1 to 6, so half revs give 1 + 0.5 x 5 = 3.5; high pitch is a quarter of
  // that, 0.875. Halfway on both inputs the four channels are equally loud at 0.75 x 0.75 = 9/16.
  const Case cases[] = {
      {0.0f, 0.0f, 0, 1, 0, 0, 1.0f, 0.25f},       // idle: only low revs off throttle
      {1.0f, 1.0f, 0, 0, 1, 0, 6.0f, 1.5f},        // flat out: only high revs on throttle
      {0.5f, 0.5f, 9 / 16.f, 9 / 16.f, 9 / 16.f, 9 / 16.f, 3.5f, 0.875f},
  };
  for (const Case& c : cases) {
    // A gain of one half makes a channel that ignores the fade show up: 9/16 must come out as
    // 9/32.
    audio->fadeInVolume = 0.5f;
    audio->shapeSources(c.revs, c.accel);
    SCOPED_TRACE(testing::Message() << "revs " << c.revs << " throttle " << c.accel);
    EXPECT_NEAR(audio->lowAccel()->volume, c.lowAcc * 0.5f, 1e-6f);
    EXPECT_NEAR(audio->lowDecel()->volume, c.lowDec * 0.5f, 1e-6f);
    EXPECT_NEAR(audio->highAccel()->volume, c.highAcc * 0.5f, 1e-6f);
    EXPECT_NEAR(audio->highDecel()->volume, c.highDec * 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(audio->lowAccel()->pitch, c.lowPitch);
    EXPECT_FLOAT_EQ(audio->lowDecel()->pitch, c.lowPitch);
    EXPECT_FLOAT_EQ(audio->highAccel()->pitch, c.highPitch);
    EXPECT_FLOAT_EQ(audio->highDecel()->pitch, c.highPitch);
    EXPECT_FLOAT_EQ(audio->highDecel()->dopplerLevel, 1.0f);
  }
}

TEST_F(CarAudioTest, EngineSourcesLoopAndFadeInOverTwoAndAHalfSeconds) {
  makeAudioCar();
  engine.step();
  ASSERT_EQ(sourcesOnCar(), 4u);
  for (AudioSource* s : {audio->lowAccel(), audio->lowDecel(), audio->highAccel(), audio->highDecel()}) {
    EXPECT_TRUE(s->loop);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->minDistance, 5.0f);
    EXPECT_FLOAT_EQ(s->maxDistance, 500.0f);
  }
  simulate(1.0);
  // One second of a 2.5 second fade is 1 / 2.5 = 0.4. Two more seconds run past its end, where the
  // gain must stop at exactly 1.
  EXPECT_NEAR(audio->fadeInVolume, 0.4f, 0.01f);
  simulate(2.0);
  EXPECT_FLOAT_EQ(audio->fadeInVolume, 1.0f);
  // At rest with no throttle the idle loop carries the whole sound.
  EXPECT_FLOAT_EQ(audio->lowDecel()->volume, 1.0f);
}

TEST_F(CarAudioTest, SimpleStyleUsesOneFullVolumeLoop) {
  makeAudioCar(CarAudio::EngineAudioOptions::Simple);
  engine.step();
  EXPECT_EQ(sourcesOnCar(), 1u);
  ASSERT_NE(audio->highAccel(), nullptr);
  EXPECT_EQ(audio->lowDecel(), nullptr);
  EXPECT_FLOAT_EQ(audio->highAccel()->volume, 1.0f);
  EXPECT_FLOAT_EQ(audio->highAccel()->pitch, 0.25f);  // revs 0: 1 x 1 x 0.25
}

TEST_F(CarAudioTest, SourcesExistOnlyWithinTheRolloffDistanceOfTheCamera) {
  makeAudioCar();
  const Vec3 carPos = car.root->transform().position();
  // The sources reach 500 m, so 501 and 499 lie just outside and just inside the limit.
  camera.transform().setPosition(carPos + Vec3{0, 0, 501});
  simulate(0.2);
  EXPECT_FALSE(audio->soundStarted());
  EXPECT_EQ(sourcesOnCar(), 0u);

  camera.transform().setPosition(carPos + Vec3{0, 0, 499});
  engine.step();
  EXPECT_TRUE(audio->soundStarted());
  EXPECT_EQ(sourcesOnCar(), 4u);
  // With the camera left where it is, the sources must survive the following frames and not just
  // the one that made them.
  simulate(1.0);
  EXPECT_TRUE(audio->soundStarted());

  camera.transform().setPosition(carPos + Vec3{0, 0, 501});
  engine.step();
  EXPECT_FALSE(audio->soundStarted());
  EXPECT_EQ(sourcesOnCar(), 0u);
  EXPECT_NE(shiftSource->gameObject().getComponent<AudioSource>(), nullptr);  // on its child

  // Coming back starts over with a new fade-in.
  camera.transform().setPosition(carPos + Vec3{0, 0, 10});
  engine.step();
  EXPECT_EQ(sourcesOnCar(), 4u);
  // The earlier second of sound had brought the gain to about 0.4, so a value this low shows that
  // the fade began again.
  EXPECT_LT(audio->fadeInVolume, 0.05f);
}

TEST_F(CarAudioTest, EveryChangeOfTheGearLabelPlaysTheShiftSoundOnce) {
  gearLabel.text = "N";
  makeAudioCar();
  // The serial changes when the clip restarts, even if it is still sounding. isPlaying could not
  // show that, since the 30 second clip outlasts the test's frames.
  uint32_t serial = shiftSource->seekSerial();
  auto playsDuring = [&](const char* label, int frames) {
    gearLabel.text = label;
    int plays = 0;
    // Compares after each frame, so a label that set off the sound again on later frames would
    // give a count above 1.
    for (int i = 0; i < frames; ++i) {
      engine.step();
      if (shiftSource->seekSerial() != serial) ++plays;
      serial = shiftSource->seekSerial();
    }
    return plays;
  };
  EXPECT_EQ(playsDuring("N", 5), 1);  // the first look after the sound starts counts as a change
  EXPECT_EQ(playsDuring("1", 5), 1);
  EXPECT_EQ(playsDuring("1", 5), 0);
  EXPECT_EQ(playsDuring("2", 5), 1);
  EXPECT_EQ(playsDuring("R", 5), 1);
  EXPECT_TRUE(shiftSource->isPlaying());
}

}  // namespace
}  // namespace racer::test
