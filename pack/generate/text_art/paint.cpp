// Noise, shapes, sprites and the small cell touches of the pictures.
#include "paint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace art {

float hash01(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

float value_noise(float x, float y, uint32_t seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = hash01(xi, yi, seed), b = hash01(xi + 1, yi, seed);
  float c = hash01(xi, yi + 1, seed), d = hash01(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += value_noise(x, y, seed + uint32_t(i) * 101u) * amp;
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

void vertical_gradient(Raster& r, int y0, int y1, std::initializer_list<Rgb> stops) {
  std::vector<Rgb> s(stops);
  for (int y = y0; y <= y1; ++y) {
    float t = y1 == y0 ? 0 : float(y - y0) / float(y1 - y0);
    Rgb c = gradient(s.data(), int(s.size()), t);
    for (int x = 0; x < r.width(); ++x) r.set(x, y, c);
  }
}

void rect(Raster& r, int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) r.set(x, y, c);
}

void disc(Raster& r, float cx, float cy, float radius, Rgb c) {
  for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
    for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
      float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
      if (dx * dx + dy * dy <= radius * radius) r.set(x, y, c);
    }
}

void sphere(Raster& r, float cx, float cy, float radius, float lx, float ly,
            std::initializer_list<Rgb> dark_to_bright) {
  std::vector<Rgb> s(dark_to_bright);
  float lz = std::sqrt(std::max(0.0f, 1 - lx * lx - ly * ly));
  for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
    for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
      float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
      float d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      float dz = std::sqrt(1 - d2);
      float light = std::clamp(dx * lx + dy * ly + dz * lz, 0.0f, 1.0f);
      r.set(x, y, gradient(s.data(), int(s.size()), light));
    }
}

void polygon(Raster& r, const std::vector<std::pair<float, float>>& pts, Rgb c) {
  if (pts.size() < 3) return;
  float ymin = pts[0].second, ymax = ymin;
  for (auto& p : pts) ymin = std::min(ymin, p.second), ymax = std::max(ymax, p.second);
  for (int y = std::max(0, int(ymin)); y <= std::min(r.height() - 1, int(ymax)); ++y) {
    float py = float(y) + 0.5f;
    std::vector<float> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      auto a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.second <= py) != (b.second <= py))
        xs.push_back(a.first + (py - a.second) / (b.second - a.second) * (b.first - a.first));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = int(std::ceil(xs[i] - 0.5f)); float(x) + 0.5f <= xs[i + 1]; ++x) r.set(x, y, c);
  }
}

void line(Raster& r, float x0, float y0, float x1, float y1, Rgb c) {
  int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / float(steps);
    r.set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), c);
  }
}

void sprite(Raster& r, int x, int y, std::initializer_list<const char*> rows, bool mirror) {
  int dy = 0;
  for (const char* row : rows) {
    int n = int(std::char_traits<char>::length(row));
    for (int i = 0; i < n; ++i) {
      char ch = row[mirror ? n - 1 - i : i];
      int colour = -1;
      if (ch >= '0' && ch <= '9') colour = ch - '0';
      if (ch >= 'a' && ch <= 'f') colour = ch - 'a' + 10;
      if (colour >= 0) r.set_vga(x + i, y + dy, colour);
    }
    ++dy;
  }
}

void stars(Canvas& c, int y0, int y1, int count, uint32_t seed) {
  Rng rng(seed);
  // No control codes: code 7 looks like a star on a DOS screen, but the
  // console rings the bell for it.
  static constexpr uint8_t kStar[] = {cp::kDot, cp::kDot, cp::kDot, cp::kBullet, '.', '*', '+', cp::kDegree};
  static constexpr int kColour[] = {8, 7, 15, 7, 8, 15, 11, 15};
  for (int i = 0; i < count; ++i) {
    int x = rng.range(0, kCols - 1), y = rng.range(y0, y1);
    int k = rng.range(0, 7);
    if (!c.inside(x, y)) continue;
    Cell& cell = c.at(x, y);
    if (cell.ch == ' ' && cell.bg == 0) cell = Cell{kStar[k], uint8_t(kColour[k]), 0};
  }
}

void signature(Canvas& c, int x, int y, std::string_view artist, int colour1, int colour2) {
  std::string name;
  for (char ch : artist)
    if (ch != ' ') name += char(std::tolower(static_cast<unsigned char>(ch)));
  c.put(x, y, 196, 8, 0);
  c.put(x + 1, y, 196, colour2, 0);
  c.text(x + 3, y, name, colour1, 0);
  int end = x + 3 + int(name.size());
  c.put(end, y, '/', 8, 0);
  c.text(end + 1, y, "drav", colour2, 0);
  c.put(end + 6, y, 196, colour2, 0);
  c.put(end + 7, y, 196, 8, 0);
}

}  // namespace art
