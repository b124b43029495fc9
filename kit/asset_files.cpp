// Asset files as every loader takes them: refused by size before a byte is
// read, read whole into memory, and (for PNG) checked chunk by chunk before
// the decoder sees them, so that no file can keep a decoder busy for minutes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/core.h"

namespace kit::core {
namespace {

// Every accepted image fits in this many pixels (64 MB as ARGB, over two
// hundred screens): the game's sprites are a fraction of one screen.
constexpr uint64_t kMaxImagePixels = uint64_t{4096} * 4096;
constexpr uint32_t kMaxImageSide = 16384;

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t crc32(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  static const bool filled = [] {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return true;
  }();
  (void)filled;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

// Bits per pixel of a valid colour type and depth pair, else 0.
int bitsPerPixel(uint8_t colourType, uint8_t depth) {
  const bool lowDepth = depth == 1 || depth == 2 || depth == 4;
  switch (colourType) {
    case 0:  // grey
      return lowDepth || depth == 8 || depth == 16 ? depth : 0;
    case 2:  // RGB
      return depth == 8 || depth == 16 ? 3 * depth : 0;
    case 3:  // palette
      return lowDepth || depth == 8 ? depth : 0;
    case 4:  // grey and alpha
      return depth == 8 || depth == 16 ? 2 * depth : 0;
    case 6:  // RGBA
      return depth == 8 || depth == 16 ? 4 * depth : 0;
    default:
      return 0;
  }
}

// The filtered pixel bytes an IHDR promises (an interlaced image's passes
// add at most a filter byte and a partial byte per pass row: 16 per row
// covers them), or 0 for a header we refuse.
uint64_t imageBytes(const uint8_t* ihdr) {
  const uint32_t width = be32(ihdr);
  const uint32_t height = be32(ihdr + 4);
  const int bits = bitsPerPixel(ihdr[9], ihdr[8]);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
      uint64_t{width} * height > kMaxImagePixels || bits == 0 || ihdr[10] != 0 || ihdr[11] != 0 ||
      ihdr[12] > 1) {
    return 0;
  }
  const uint64_t rowBytes = (uint64_t{width} * bits + 7) / 8;
  return height * (rowBytes + 16);
}

}  // namespace

bool isLoadableFile(const char* path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
         static_cast<uint64_t>(info.st_size) <= kMaxAssetBytes;
}

bool readAssetFile(const char* path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (path == nullptr)
    return false;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<uint64_t>(info.st_size) <= kMaxAssetBytes;
  if (ok) {
    // One byte more than the size, to see a file that grew since the check.
    bytes->resize(static_cast<size_t>(info.st_size) + 1);
    size_t got = 0;
    while (got < bytes->size()) {
      const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    ok = got == static_cast<size_t>(info.st_size);
    bytes->resize(ok ? got : 0);
  }
  close(fd);
  return ok;
}

bool pngWellFormed(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data == nullptr || size < sizeof kSignature || std::memcmp(data, kSignature, 8) != 0)
    return false;
  uint64_t pixelBytes = 0;
  uint64_t idatBytes = 0;
  bool first = true;
  size_t at = sizeof kSignature;
  for (;;) {
    // Length, type and CRC, and the data the length claims, all inside the file.
    if (size - at < 12)
      return false;
    const uint32_t length = be32(data + at);
    if (length > size - at - 12)
      return false;
    const uint8_t* type = data + at + 4;
    const uint8_t* body = type + 4;
    if (crc32(type, length + 4) != be32(body + length))
      return false;
    const bool isIhdr = std::memcmp(type, "IHDR", 4) == 0;
    if (first != isIhdr)
      return false;  // exactly one IHDR, and it comes first
    if (isIhdr) {
      pixelBytes = length == 13 ? imageBytes(body) : 0;
      if (pixelBytes == 0)
        return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idatBytes += length;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    first = false;
    at += 12 + size_t{length};
  }
  // Deflate never needs much more room than the bytes it holds; compressed
  // data beyond that is only more for the decoder to inflate for nothing.
  return idatBytes > 0 && idatBytes <= pixelBytes + pixelBytes / 8 + 1024;
}

}  // namespace kit::core
