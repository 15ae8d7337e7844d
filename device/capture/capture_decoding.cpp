/*
 * Turns captured bytes into a frame according to their method. Gzip data is unpacked and then
 * parsed like a raw dump, while PNG goes to its own decoder.
 */
#include "device/capture/capture_decoding.h"

#include "common/png_codec.h"
#include "device/capture/gunzip.h"
#include "device/capture/raw_screencap.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

constexpr std::size_t kFrameDump = 16 + 900 * 1600 * 4;
// A frame four times the screen's is no screen any more.
constexpr std::size_t kDumpLimit = 4 * kFrameDump;

DecodedCapture FromRaw(RawFrame raw) { return {std::move(raw.frame), std::move(raw.problem)}; }

}  // namespace

DecodedCapture DecodeCapture(CaptureMethod method, std::span<const std::uint8_t> bytes, cv::Mat* room) {
  switch (method) {
    case CaptureMethod::Raw:
      return FromRaw(ParseRawScreencap(bytes, room));
    case CaptureMethod::RawGzip: {
      // Output starts with room for one 900 x 1600 dump, 5,760,016 bytes, and may grow to
      // 23,040,064.
      const auto dump = Gunzip(bytes, kFrameDump, kDumpLimit);
      if (!dump) return {cv::Mat(), "gzip数据无法解压"};
      return FromRaw(ParseRawScreencap(*dump, room));
    }
    case CaptureMethod::Png:
      break;
  }
  // PNG carries no problem text, so callers word that failure themselves.
  return {DecodePng(bytes), {}};
}

}  // namespace tarnell::device
