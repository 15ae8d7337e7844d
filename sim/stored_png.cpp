/*
 * Turns an image into the bytes of a PNG held in memory. The pixels are first gathered into one
 * buffer of rows, which is then cut into stored deflate blocks inside a single IDAT chunk. Chunk
 * lengths are written ahead of their data, so sizes are worked out beforehand, while the checksums
 * follow once the bytes exist.
 */
#include "sim/stored_png.h"

#include <algorithm>
#include <cstring>

#include <opencv2/imgproc.hpp>
#include <zlib.h>

namespace {

constexpr std::size_t kStoredBlock = 65535;  // the most a stored deflate block holds

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Opens a chunk of `length` data bytes; returns where its type starts, from which its CRC runs.
std::size_t BeginChunk(std::vector<std::uint8_t>& out, std::size_t length, const char (&type)[5]) {
  Put32(out, static_cast<std::uint32_t>(length));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  return start;
}

void EndChunk(std::vector<std::uint8_t>& out, std::size_t start) {
  Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<std::uint8_t> StoredPng(const cv::Mat& bgr) {
  CV_Assert(bgr.type() == CV_8UC3);
  cv::Mat rgb;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  const std::size_t row_bytes = 1 + static_cast<std::size_t>(rgb.cols) * 3;  // filter byte "none", then pixels
  // Zero-filled, which already sets the filter byte of each row to "none"; the copy below starts
  // one byte in.
  std::vector<std::uint8_t> rows(row_bytes * rgb.rows);
  for (int y = 0; y < rgb.rows; ++y) std::memcpy(&rows[y * row_bytes + 1], rgb.ptr(y), row_bytes - 1);
  const std::size_t blocks = std::max<std::size_t>(1, (rows.size() + kStoredBlock - 1) / kStoredBlock);

  std::vector<std::uint8_t> out;
  // The fixed parts take 63 bytes: signature 8, IHDR 25, IDAT framing 18, IEND 12. With 64 spare
  // the buffer never has to grow.
  out.reserve(rows.size() + blocks * 5 + 64);
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  out.insert(out.end(), std::begin(kSignature), std::end(kSignature));

  std::size_t chunk = BeginChunk(out, 13, "IHDR");
  Put32(out, static_cast<std::uint32_t>(rgb.cols));
  Put32(out, static_cast<std::uint32_t>(rgb.rows));
  out.insert(out.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, adaptive filtering, no interlace
  EndChunk(out, chunk);

  // Must match what follows exactly: 2 header bytes, the rows, 5 bytes per block and 4 of
  // Adler-32.
  chunk = BeginChunk(out, 2 + rows.size() + blocks * 5 + 4, "IDAT");
  out.insert(out.end(), {0x78, 0x01});  // zlib header: deflate, 32 KiB window, no dictionary
  std::size_t offset = 0;
  do {
    const std::size_t n = std::min(kStoredBlock, rows.size() - offset);
    const bool last = offset + n == rows.size();
    // Final flag, then the length and its complement, low byte first: 1000 gives e8 03 17 fc.
    out.insert(out.end(), {static_cast<std::uint8_t>(last), static_cast<std::uint8_t>(n),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                           static_cast<std::uint8_t>(~n >> 8)});
    out.insert(out.end(), rows.begin() + offset, rows.begin() + offset + n);
    offset += n;
  } while (offset < rows.size());
  Put32(out, static_cast<std::uint32_t>(adler32(1, rows.data(), static_cast<uInt>(rows.size()))));
  EndChunk(out, chunk);

  EndChunk(out, BeginChunk(out, 0, "IEND"));
  return out;
}
