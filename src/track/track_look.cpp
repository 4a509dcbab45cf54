#include "track/track_look.h"

namespace racer {

const char* TrackLook::skyName(TrackSky sky) {
  switch (sky) {
    case TrackSky::Noon: return "noon";
    case TrackSky::Afternoon: return "afternoon";
    case TrackSky::Dusk: return "dusk";
    case TrackSky::Overcast: return "overcast";
  }
  return "noon";
}

SkyLook TrackLook::skyOf(TrackSky sky) {
  SkyLook s;
  switch (sky) {
    case TrackSky::Noon:  // high sun, deep blue above, light haze
      s.skyTop = {0.18f, 0.36f, 0.72f, 1};
      s.skyHorizon = {0.62f, 0.74f, 0.86f, 1};
      s.ground = {0.3f, 0.28f, 0.25f, 1};
      s.fog = {0.62f, 0.74f, 0.86f, 1};
      s.fogDensity = 0.004f;
      s.sunColor = {1.0f, 0.95f, 0.85f, 1};
      s.sunIntensity = 1.4f;
      s.sunPitch = 55;
      s.sunYaw = 35;
      break;
    case TrackSky::Afternoon:  // a low, golden sun and long shadows
      s.skyTop = {0.2f, 0.38f, 0.7f, 1};
      s.skyHorizon = {0.88f, 0.78f, 0.6f, 1};
      s.ground = {0.32f, 0.28f, 0.22f, 1};
      s.fog = {0.86f, 0.78f, 0.64f, 1};
      s.fogDensity = 0.0035f;
      s.ambient = 0.95f;
      s.sunColor = {1.0f, 0.84f, 0.6f, 1};
      s.sunIntensity = 1.55f;
      s.sunPitch = 26;
      s.sunYaw = 250;
      s.sunSize = 1.2f;
      break;
    case TrackSky::Dusk:  // the sun low over the water, an orange band under a darkening sky
      s.skyTop = {0.16f, 0.2f, 0.42f, 1};
      s.skyHorizon = {0.98f, 0.58f, 0.34f, 1};
      s.ground = {0.2f, 0.17f, 0.2f, 1};
      s.fog = {0.78f, 0.56f, 0.46f, 1};
      s.fogDensity = 0.0024f;
      s.ambient = 1.0f;
      s.sunColor = {1.0f, 0.62f, 0.36f, 1};
      s.sunIntensity = 1.8f;
      s.sunPitch = 14;
      s.sunYaw = 100;
      s.sunSize = 1.7f;
      s.shadowStrength = 0.75f;
      break;
    case TrackSky::Overcast:  // a grey lid of cloud: soft light from above, faint shadows, mist
      s.skyTop = {0.5f, 0.54f, 0.6f, 1};
      s.skyHorizon = {0.72f, 0.74f, 0.77f, 1};
      s.ground = {0.3f, 0.31f, 0.28f, 1};
      s.fog = {0.7f, 0.72f, 0.75f, 1};
      s.fogDensity = 0.0058f;
      s.ambient = 1.3f;
      s.sunSize = 0;
      s.sunColor = {0.86f, 0.88f, 0.92f, 1};
      s.sunIntensity = 0.65f;
      s.sunPitch = 62;
      s.sunYaw = 20;
      s.shadowStrength = 0.35f;
      break;
  }
  return s;
}

}  // namespace racer
