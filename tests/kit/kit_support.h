// Shared pieces of the kit tests: a fixture that brings the test kit up in a
// scratch folder, pixel helpers, and small PNG and WAV writers so that every
// test makes its own files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/testkit.h"

namespace kittest {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

inline uint32_t pixel(int x, int y) {
  return kit::backBuffer()[y * kit::kScreenWidth + x];
}

inline std::vector<uint32_t> screenCopy() {
  return {kit::backBuffer(), kit::backBuffer() + kit::kScreenWidth * kit::kScreenHeight};
}

inline void fillScreen(uint32_t colour) {
  kit::setBlendMode(kit::BlendNone, 255);
  kit::drawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour, 1);
}

inline uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r << 16) | (g << 8) | b;
}

// --- files -------------------------------------------------------------------

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes that are neither an image, a sound nor a font.
inline std::vector<uint8_t> noiseBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  uint32_t x = 0x12345678;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  bytes[0] = 0x13;  // no known file signature starts this way
  return bytes;
}

// --- PNG, written by hand: uncompressed deflate blocks ------------------------

namespace png {

inline uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}

// colourType: 0 grey, 2 RGB, 3 palette, 6 RGBA; `rows` holds each row's
// bytes without the filter byte. Bit depth 8.
inline std::vector<uint8_t> encode(int width, int height, int colourType,
                                   const std::vector<uint8_t>& rows,
                                   const std::vector<uint8_t>& palette = {},
                                   const std::vector<uint8_t>& transparency = {}) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, static_cast<uint8_t>(colourType), 0, 0, 0});
  chunk(out, "IHDR", header);
  if (!palette.empty())
    chunk(out, "PLTE", palette);
  if (!transparency.empty())
    chunk(out, "tRNS", transparency);

  const size_t rowBytes = height > 0 ? rows.size() / static_cast<size_t>(height) : 0;
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rows.begin() + static_cast<long>(y * rowBytes),
               rows.begin() + static_cast<long>((y + 1) * rowBytes));
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

// RGBA image from 0xAARRGGBB pixels.
inline std::vector<uint8_t> fromArgb(int width, int height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rows;
  for (uint32_t p : argb) {
    rows.insert(rows.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                             static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
  }
  return encode(width, height, 6, rows);
}

}  // namespace png

// --- WAV: 16-bit PCM ----------------------------------------------------------

inline std::vector<uint8_t> wav(int rate, int channels, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(static_cast<uint32_t>(channels), 2);
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate * channels * 2), 4);
  put(static_cast<uint32_t>(channels * 2), 2);
  put(16, 2);
  tag("data");
  put(dataBytes, 4);
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  return out;
}

// A quiet stereo tone at the mixer's own rate, `ms` long.
inline std::vector<uint8_t> toneWav(int ms) {
  const int frames = 44100 * ms / 1000;
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>((i % 100) * 20 - 1000);
    samples.push_back(v);
    samples.push_back(static_cast<int16_t>(-v));
  }
  return wav(44100, 2, samples);
}

// A silent MPEG-1 layer III stream (128 kbit/s, 44.1 kHz, joint stereo) of
// `frames` frames after a first frame holding an "Info" tag with the frame
// count and the stream's length in bytes, as encoders write it.
inline std::vector<uint8_t> silentMp3(int frames) {
  constexpr size_t kFrameBytes = 417;
  std::vector<uint8_t> out;
  for (int i = 0; i <= frames; ++i) {
    const size_t at = out.size();
    out.resize(at + kFrameBytes, 0);
    out[at] = 0xFF;
    out[at + 1] = 0xFB;
    out[at + 2] = 0x90;
    out[at + 3] = 0x64;
  }
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  const size_t tag = 4 + 32;  // after the header and the side information
  out[tag] = 'I';
  out[tag + 1] = 'n';
  out[tag + 2] = 'f';
  out[tag + 3] = 'o';
  put32(tag + 4, 3);  // frame count and byte count present
  put32(tag + 8, static_cast<uint32_t>(frames));
  put32(tag + 12, static_cast<uint32_t>(out.size()));
  return out;
}

// --- fixture -------------------------------------------------------------------

// A started test kit and a scratch folder of its own for every test.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::reset();
    ASSERT_EQ(kit::init(), 0);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/')
        c = '_';  // parameterised tests
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("talvo-kit-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    kit::end();
    testkit::reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string p = path(name);
    writeBytes(p, bytes);
    return p;
  }

  // Loads an image made of the given 0xAARRGGBB pixels.
  int loadArgb(int width, int height, const std::vector<uint32_t>& argb) {
    const std::string p =
        writeFile("image" + std::to_string(serial_++) + ".png", png::fromArgb(width, height, argb));
    return kit::loadImage(p.c_str(), 0);
  }

  std::filesystem::path dir_;
  int serial_ = 0;
};

}  // namespace kittest
