/*
 * Turns a BGR frame into the bytes a device would print for a capture command. AnswerScreencap
 * picks the route: PNG encoding, a raw dump, or that dump run through GzipBytes. RawScreencap
 * writes a header of little-endian words and then the pixels as Pixels converts them. An unknown
 * command yields nullopt, while a raw dump in an unsupported pixel format throws.
 */
#include "sim/adb/screencap_answer.h"

#include <zlib.h>

#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "common/png_codec.h"

namespace tarnell::sim {
using namespace tarnell::common;

namespace {

constexpr const char* kPng = "screencap -p";
constexpr const char* kRaw = "screencap";
constexpr const char* kGzip = "screencap | gzip -1";
// What Android's sh says for a tool it does not have; exec services send
// stderr down the same stream as stdout.
constexpr const char* kNoGzip = "/system/bin/sh: gzip: inaccessible or not found\n";
// HAL_DATASPACE sRGB as screencap writes it.
constexpr std::uint32_t kSrgb = 1;

// Low byte first: 900 (0x384) becomes 84 03 00 00.
void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Formats 1 and 2 share one layout, their fourth byte being the opaque alpha of 255 that cvtColor
// fills in.
cv::Mat Pixels(const cv::Mat& bgr, std::uint32_t pixel_format) {
  cv::Mat pixels;
  switch (pixel_format) {
    case 1:
    case 2:
      cv::cvtColor(bgr, pixels, cv::COLOR_BGR2RGBA);
      break;
    case 3:
      cv::cvtColor(bgr, pixels, cv::COLOR_BGR2RGB);
      break;
    case 4:
      cv::cvtColor(bgr, pixels, cv::COLOR_BGR2BGR565);
      break;
    default:
      throw std::invalid_argument("pixel format " + std::to_string(pixel_format) + " is not simulated");
  }
  return pixels;
}

}  // namespace

bool IsScreencapCommand(const std::string& command) {
  return command == kPng || command == kRaw || command == kGzip;
}

std::optional<std::vector<std::uint8_t>> AnswerScreencap(const std::string& command, const cv::Mat& bgr,
                                                         const ScreencapOptions& options) {
  if (command == kPng) return EncodePng(bgr, options.png_level);
  if (command == kRaw) return RawScreencap(bgr, options.pixel_format, options.raw_header_bytes);
  if (command != kGzip) return std::nullopt;
  // The message goes out without its terminating NUL, and no dump is built for it.
  if (!options.gzip)
    return std::vector<std::uint8_t>(kNoGzip, kNoGzip + std::char_traits<char>::length(kNoGzip));
  return GzipBytes(RawScreencap(bgr, options.pixel_format, options.raw_header_bytes), 1);
}

std::vector<std::uint8_t> RawScreencap(const cv::Mat& bgr, std::uint32_t pixel_format, int header_bytes) {
  const cv::Mat pixels = Pixels(bgr, pixel_format);
  // A freshly converted Mat is continuous, so its pixels form one run: 900 x 1600 at 4 bytes each
  // gives 5,760,000 bytes, or 5,760,016 with a 16-byte header.
  const std::size_t body = pixels.total() * pixels.elemSize();
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(header_bytes) + body);
  PutWord(out, static_cast<std::uint32_t>(bgr.cols));
  PutWord(out, static_cast<std::uint32_t>(bgr.rows));
  PutWord(out, pixel_format);
  // The shorter 12-byte header ends after the format word.
  if (header_bytes == 16) PutWord(out, kSrgb);
  out.insert(out.end(), pixels.data, pixels.data + body);
  return out;
}

std::vector<std::uint8_t> GzipBytes(std::span<const std::uint8_t> bytes, int level) {
  z_stream stream{};
  // 16 + the largest window: gzip's header and trailer around the deflate data.
  if (deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib could not start");
  // deflateBound covers the worst case, so a single deflate call with Z_FINISH can take all the
  // input and end the stream.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Runs before the status check so that the throw below cannot leak zlib's state.
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib could not finish");
  return out;
}

}  // namespace tarnell::sim
