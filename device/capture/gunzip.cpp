/*
 * Inflates a gzip stream held in memory into a buffer that doubles up to a limit; a result comes
 * back only if the stream's end is reached.
 */
#include "device/capture/gunzip.h"

#include <zlib.h>

#include <algorithm>

namespace tarnell::device {

std::optional<std::vector<std::uint8_t>> Gunzip(std::span<const std::uint8_t> bytes, std::size_t expected,
                                                std::size_t limit) {
  z_stream stream{};
  // 16 + the largest window: a gzip header and trailer, nothing else.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  // At least one byte, because doubling zero would never grow.
  std::vector<std::uint8_t> out(std::clamp<std::size_t>(expected, 1, limit));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.total_out == out.size()) {
      if (out.size() >= limit) break;
      out.resize(std::min(limit, out.size() * 2));
    }
    // Recomputed each time, as a resize may move the buffer.
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    status = inflate(&stream, Z_NO_FLUSH);
  }
  const std::size_t size = stream.total_out;
  inflateEnd(&stream);
  // Truncated or damaged input ends in an error status, and output beyond the limit leaves Z_OK;
  // neither gives partial data.
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace tarnell::device
