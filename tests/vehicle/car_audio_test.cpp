// Engine sound: the four-channel cross-fade, the fade-in, sources only near the camera,
// and the gear-shift sound on every change of the car's own gear.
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
  Car car;
  CarAudio* audio = nullptr;
  AudioSource* shiftSource = nullptr;

  CarAudioTest() { camera.addComponent<Camera>(); }

  struct AudioCar {
    Car car;
    CarAudio* audio = nullptr;
    AudioSource* shift = nullptr;
  };

  AudioCar addAudioCar(Vec3 position, CarAudio::EngineAudioOptions style) {
    AudioCar made;
    made.car = makeCar(
        [&](CarController&, Car& c) {
          made.audio = &c.root->addComponent<CarAudio>();
          made.audio->engineSoundStyle = style;
          for (auto* clip : {&made.audio->lowAccelClip, &made.audio->lowDecelClip,
                             &made.audio->highAccelClip, &made.audio->highDecelClip})
            clip->set(loop.get());
          // The shift sound lives on a child: stopping the engine sound removes the car's own.
          made.shift = &scene.createObject("Gear Shift", c.root).addComponent<AudioSource>();
          made.shift->playOnAwake = false;
          made.shift->setClip(shift.get());
          made.audio->shiftSource = made.shift;
        },
        position);
    return made;
  }

  void makeAudioCar(CarAudio::EngineAudioOptions style = CarAudio::EngineAudioOptions::FourChannel) {
    buildFloor();
    AudioCar made = addAudioCar({}, style);
    car = made.car;
    audio = made.audio;
    shiftSource = made.shift;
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

// Counts restarts of a shift sound between two looks (the clip is long, so a restart is the
// only jump of its position).
struct ShiftCounter {
  AudioSource* source;
  uint32_t serial = source->seekSerial();
  int take() {
    const uint32_t now = source->seekSerial();
    const int plays = now != serial ? 1 : 0;
    serial = now;
    return plays;
  }
};

TEST_F(CarAudioTest, EachCarPlaysItsShiftOnItsOwnGearChangesOnly) {
  buildFloor();
  buildDashboard();  // the player's "Gear Text" label is there, and is not what the cars hear
  Text& playerGear = *scene.find("Gear Text")->getComponent<Text>();
  AudioCar player = addAudioCar({-4, 0, 0}, CarAudio::EngineAudioOptions::FourChannel);
  AudioCar rival = addAudioCar({4, 0, 0}, CarAudio::EngineAudioOptions::FourChannel);
  CarDashboard& dashboard = addDashboard(*player.car.controller);
  player.car.controller->autoFindGearText = true;
  ShiftCounter playerShifts{player.shift}, rivalShifts{rival.shift};
  settle(0.3);
  ASSERT_TRUE(player.audio->soundStarted());
  ASSERT_TRUE(rival.audio->soundStarted());

  // Drives `who` for a few steps at `mph` with this throttle and brake, then lets a frame run.
  auto drive = [&](const Car& who, float mph, float accel, float footbrake) {
    for (int k = 0; k < 3; ++k) {
      setSpeed(who, mph);
      who.controller->move(0.0f, accel, footbrake, 0.0f);
    }
    dashboard.refresh();
    engine.step();
  };
  struct Step {
    const char* what;
    bool rivalDrives;
    float mph, accel, footbrake;
    const char* label;  // the driven car's gear label afterwards
    int playerPlays, rivalPlays;
  };
  const Step steps[] = {
      {"the player's first gear label is where it starts", false, 0, 0, 0, "N", 0, 0},
      {"the rival's first gear label is where it starts", true, 0, 0, 0, "N", 0, 0},
      {"the player pulls away: N to 1", false, 0, 1, 0, "1", 1, 0},
      {"the player changes up to third", false, 45, 1, 0, "3", 1, 0},
      {"the player stays in third", false, 45, 1, 0, "3", 0, 0},
      {"the rival pulls away", true, 0, 1, 0, "1", 0, 1},
      {"the rival changes up to second", true, 25, 1, 0, "2", 0, 1},
      {"the rival rolls on without throttle: the label stays", true, 25, 0, 0, "2", 0, 0},
      {"the player backs off into reverse", false, 0, 0, -1, "R", 1, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const Car& driven = s.rivalDrives ? rival.car : player.car;
    drive(driven, s.mph, s.accel, s.footbrake);
    ASSERT_STREQ(driven.controller->gearLabel(), s.label);
    EXPECT_EQ(playerShifts.take(), s.playerPlays);
    EXPECT_EQ(rivalShifts.take(), s.rivalPlays);
  }
  EXPECT_EQ(playerGear.text, "R");  // the label followed the player all along

  // The label itself changing (another car's dashboard, a script) is nobody's shift.
  playerGear.text = "5";
  engine.step();
  EXPECT_EQ(playerShifts.take(), 0);
  EXPECT_EQ(rivalShifts.take(), 0);
}

TEST_F(CarAudioTest, ShiftsSoundInASceneWithoutAGearLabel) {
  LogCapture log;
  makeAudioCar();
  ShiftCounter shifts{shiftSource};
  simulate(0.3);
  for (const char* label : {"N", "1"}) {
    setSpeed(car, 0.0f);
    car.controller->move(0.0f, label[0] == '1' ? 1.0f : 0.0f, 0.0f, 0.0f);
    engine.step();
  }
  EXPECT_STREQ(car.controller->gearLabel(), "1");
  EXPECT_EQ(shifts.take(), 1);
  for (const LogCapture::Line& line : log.lines())
    EXPECT_NE(line.level, LogLevel::Error) << line.tag << ": " << line.message;
}

TEST_F(CarAudioTest, ACarOutOfEarshotShiftsSilentlyAndComesBackWithoutAClunk) {
  makeAudioCar();
  ShiftCounter shifts{shiftSource};
  settle(0.3);
  setSpeed(car, 0.0f);
  car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);  // "N"
  engine.step();
  const Vec3 carPos = car.root->transform().position();
  camera.transform().setPosition(carPos + Vec3{0, 0, 600});
  engine.step();
  ASSERT_FALSE(audio->soundStarted());
  setSpeed(car, 0.0f);
  car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);  // "1", far from the camera
  engine.step();
  camera.transform().setPosition(car.root->transform().position() + Vec3{0, 0, 10});
  simulate(0.2);
  ASSERT_TRUE(audio->soundStarted());
  EXPECT_EQ(shifts.take(), 0);
}

}  // namespace
}  // namespace racer::test
