// make_name_cards: the track name cards a race shows over its start, one PNG per race, into
// assets/textures/Name Card - <race name>.png: a dark band fading out at both ends with an
// accent bar, the race's name in bold capitals and "ROUND <n>" above it.
//
//   make_name_cards --out assets/textures [--data assets/data/RaceData.json] [--font FILE]
//   make_name_cards --out assets/textures --check   write nothing; fail naming each stale card
//
// The build's `name_cards` target runs it over the shipped races.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <stb_truetype.h>

#include "platform/render/image.h"

namespace {

// Draws a transparent image for each entry of raceNames and saves it as PNG. card() lays out the
// band, the bar and two centred lines of text, measuring each line with textWidth before drawText
// draws it; every pixel goes through blend, so later layers cover earlier ones. Round numbers
// follow the order of the list, starting at 1. In check mode the same drawing goes to a scratch
// folder and is compared byte for byte with the existing cards.
constexpr int kWidth = 1024, kHeight = 256;

// stb_truetype copies nothing: `info` points into `data`, so the buffer must stay unchanged as
// long as the font is used, and a copied Font would still read the original's buffer.
struct Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), {});
    return stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) != 0;
  }
};

// Blends `alpha` (0..1) of `rgb` over the pixel.
void blend(racer::Image& image, int x, int y, const float rgb[3], float alpha) {
  // Clipping here lets callers draw glyphs and shadows that reach over the edge.
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || alpha <= 0) return;
  uint8_t* p = image.pixel(x, y);
  // Alpha is stored unmultiplied, so the colour is divided by the combined alpha. Half-covering
  // text over the band at 0.82 gives 0.5 + 0.82 * 0.5 = 0.91.
  const float a0 = p[3] / 255.0f, a = alpha + a0 * (1 - alpha);
  for (int c = 0; c < 3; ++c) {
    const float under = p[c] / 255.0f;
    const float out = a > 0 ? (rgb[c] * alpha + under * a0 * (1 - alpha)) / a : 0.0f;
    p[c] = uint8_t(std::lround(std::clamp(out, 0.0f, 1.0f) * 255));
  }
  p[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
}

// Adds advances and kerning exactly as drawText moves its pen; if the two differed, text would sit
// off centre. Spacing is added after each glyph and taken off once at the end, so three letters
// with spacing 4 get 8 pixels of it.
float textWidth(const Font& f, const std::string& s, float scale, float spacing) {
  float w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    int advance, lsb;
    stbtt_GetCodepointHMetrics(&f.info, s[i], &advance, &lsb);
    w += float(advance) * scale + spacing;
    if (i + 1 < s.size()) w += float(stbtt_GetCodepointKernAdvance(&f.info, s[i], s[i + 1])) * scale;
  }
  return w - spacing;
}

// Draws `s` with its baseline at y, starting at x, with a soft shadow.
void drawText(racer::Image& image, const Font& f, const std::string& s, float x, float baseline, float pixels,
              const float rgb[3], float spacing) {
  const float scale = stbtt_ScaleForPixelHeight(&f.info, pixels);
  const float black[3] = {0, 0, 0};
  // The whole shadow is drawn first, so no letter's shadow falls on its neighbour. At 96 pixels it
  // is shifted by 3.84 right and 4.8 down.
  for (int pass = 0; pass < 2; ++pass) {
    const float dx = pass == 0 ? pixels * 0.04f : 0, dy = pass == 0 ? pixels * 0.05f : 0;
    float pen = x;
    for (size_t i = 0; i < s.size(); ++i) {
      int w, h, ox, oy;
      // ox and oy lead from the pen on the baseline to the bitmap's top left corner. A space has
      // an empty bitmap, so it only moves the pen.
      unsigned char* glyph = stbtt_GetCodepointBitmap(&f.info, scale, scale, s[i], &w, &h, &ox, &oy);
      for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx) {
          const float a = glyph[gy * w + gx] / 255.0f;
          // The pen keeps its fraction and is rounded only here, so rounding errors don't add up
          // along the line.
          blend(image, int(std::lround(pen + dx)) + ox + gx, int(std::lround(baseline + dy)) + oy + gy,
                pass == 0 ? black : rgb, pass == 0 ? a * 0.45f : a);
        }
      stbtt_FreeBitmap(glyph, nullptr);
      int advance, lsb;
      stbtt_GetCodepointHMetrics(&f.info, s[i], &advance, &lsb);
      pen += float(advance) * scale + spacing;
      if (i + 1 < s.size()) pen += float(stbtt_GetCodepointKernAdvance(&f.info, s[i], s[i + 1])) * scale;
    }
  }
}

racer::Image card(const Font& bold, const Font& regular, const std::string& name, int round) {
  racer::Image image(kWidth, kHeight);  // transparent
  const float band[3] = {0.05f, 0.06f, 0.09f}, accent[3] = {0.98f, 0.62f, 0.10f}, white[3] = {1, 1, 1};
  const int top = 48, bottom = kHeight - 40;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Opaque in the middle, fading out over the outer fifth on each side.
      const float edge = std::min(x, kWidth - 1 - x) / (kWidth * 0.2f);
      blend(image, x, y, band, 0.82f * std::clamp(edge, 0.0f, 1.0f));
    }
  for (int y = bottom - 8; y < bottom; ++y)
    for (int x = kWidth / 4; x < kWidth * 3 / 4; ++x) blend(image, x, y, accent, 1.0f);
  std::string upper = name;
  // toupper is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  float pixels = 96;
  const float spacing = 4;
  // Shrinks in steps of 4 until the name fits in about 676 pixels. The size never goes below 40,
  // even for a name that is still wider there.
  while (pixels > 40 && textWidth(bold, upper, stbtt_ScaleForPixelHeight(&bold.info, pixels), spacing) > kWidth * 0.66f)
    pixels -= 4;
  const float w = textWidth(bold, upper, stbtt_ScaleForPixelHeight(&bold.info, pixels), spacing);
  drawText(image, bold, upper, (kWidth - w) * 0.5f, float(bottom) - 30, pixels, white, spacing);
  const std::string sub = "ROUND " + std::to_string(round);
  // Size 34 and spacing 6 must match those passed to drawText below, or the line is no longer
  // centred.
  const float subW = textWidth(regular, sub, stbtt_ScaleForPixelHeight(&regular.info, 34), 6);
  drawText(image, regular, sub, (kWidth - subW) * 0.5f, float(top) + 40, 34, accent, 6);
  return image;
}


/// True when both files hold the same bytes (false when either cannot be read).
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::ostringstream ta, tb;
  ta << fa.rdbuf();
  tb << fb.rdbuf();
  return ta.str() == tb.str();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes the race name cards (PNG) from RaceData"};
  std::string out, data = RACER_ASSET_DIR "/data/RaceData.json";
  std::string boldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string regularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  app.add_option("--out", out, "Folder the cards go to")->required();
  app.add_option("--data", data, "The RaceData file naming the races");
  app.add_option("--font", boldFile, "Bold font (TrueType)");
  bool check = false;
  app.add_flag("--check", check, "Write nothing; fail when a card in --out is not what would be written");
  CLI11_PARSE(app, argc, argv);
  Font bold, regular;
  if (!bold.load(boldFile) || !regular.load(regularFile)) {
    std::fprintf(stderr, "make_name_cards: cannot read the fonts %s, %s\n", boldFile.c_str(), regularFile.c_str());
    return 1;
  }
  std::ifstream in(data);
  // Parsing without exceptions yields a discarded value for bad JSON and for a file that could not
  // be opened, so both end in the message below.
  nlohmann::json races = nlohmann::json::parse(in, nullptr, false);
  if (races.is_discarded() || !races.contains("raceNames") || !races["raceNames"].is_array()) {
    std::fprintf(stderr, "make_name_cards: %s has no raceNames list\n", data.c_str());
    return 1;
  }
  // A check draws into a scratch folder and compares; --out is left alone.
  const std::filesystem::path folder =
      check ? std::filesystem::temp_directory_path() / ("make_name_cards_check_" + std::to_string(::getpid()))
            : std::filesystem::path(out);
  std::filesystem::create_directories(folder);
  std::vector<std::string> stale;
  int round = 1;
  for (const auto& n : races["raceNames"]) {
    const std::string name = n.get<std::string>();
    const std::string fileName = "Name Card - " + name + ".png";
    const auto file = folder / fileName;
    if (auto s = card(bold, regular, name, round++).savePng(file); !s) {
      std::fprintf(stderr, "make_name_cards: %s\n", s.message().c_str());
      return 1;
    }
    if (check) {
      // A card missing from --out counts as stale too, since sameBytes is false for a file it
      // cannot open.
      if (!sameBytes(file, std::filesystem::path(out) / fileName))
        stale.push_back((std::filesystem::path(out) / fileName).string());
      continue;
    }
    std::printf("wrote %s\n", file.string().c_str());
  }
  if (check) {
    std::error_code ec;
    // With the error code a failed cleanup does not throw, and the comparison alone decides the
    // exit status.
    std::filesystem::remove_all(folder, ec);
    for (const std::string& s : stale) std::fprintf(stderr, "make_name_cards: stale: %s\n", s.c_str());
    if (!stale.empty()) {
      std::fprintf(stderr, "make_name_cards: rewrite with: cmake --build <build dir> --target name_cards\n");
      return 1;
    }
    std::printf("make_name_cards: every card in %s is up to date\n", out.c_str());
  }
  return 0;
}
