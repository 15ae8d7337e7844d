/*
 * Converts between PNG bytes and 8-bit BGR images through libpng, and writes encoded images to
 * files. DecodePng and EncodePng own whatever needs a destructor: the session, the image, the row
 * table, the byte vector. ReadImage and WriteImage make the libpng calls behind a setjmp. An error
 * in libpng jumps back there, the helper returns false, and the owner cleans up on the ordinary
 * path.
 */
#include "common/png_codec.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>

namespace tarnell::common {

namespace {

// Far beyond any screen (900 x 1600) or template: a header claiming more is
// refused before anything is allocated for it, so a broken or hostile file
// cannot make us ask for gigabytes.
constexpr png_uint_32 kMaxSide = 4096;

// offset never passes bytes.size(), so the subtraction in ReadFromSpan cannot wrap.
struct Input {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

void ReadFromSpan(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<Input*>(png_get_io_ptr(png));
  // png_error does not return, so the copy runs only when enough bytes are left: with 100 bytes
  // and offset 96, a request for 8 stops here.
  if (length > in->bytes.size() - in->offset) png_error(png, "truncated");
  std::memcpy(out, in->bytes.data() + in->offset, length);
  in->offset += length;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Has to be given: libpng's default flush would treat the io pointer, here a vector, as a FILE.
void NoFlush(png_structp) {}

// Warnings about harmless chunk oddities would only fill the console.
void IgnoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so nothing with a destructor may live in
// the frame that calls setjmp: the caller owns the image and the row table.
bool ReadImage(png_structp png, png_infop info, Input& input, cv::Mat& image, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &input, ReadFromSpan);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  const png_byte colour = png_get_color_type(png, info);
  const png_byte depth = png_get_bit_depth(png, info);
  // From here to png_set_bgr, whatever the file holds is brought to three 8-bit channels. These
  // requests need the header read above and must precede png_read_update_info.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (depth == 16) png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // libpng writes whole rows into the image, so their size must be exactly three bytes a pixel,
  // 2700 for a width of 900.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(png_get_image_width(png, info)) * 3)
    return false;
  image.create(static_cast<int>(png_get_image_height(png, info)),
               static_cast<int>(png_get_image_width(png, info)), CV_8UC3);
  rows.resize(image.rows);
  // The rows point into the image itself, so libpng decodes in place and the image must not be
  // reallocated before it is done.
  for (int y = 0; y < image.rows; ++y) rows[y] = image.ptr(y);
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels also counts as unreadable.
  png_read_end(png, nullptr);
  return true;
}

bool WriteImage(png_structp png, png_infop info, const cv::Mat& bgr, int level,
                std::vector<std::uint8_t>& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, AppendToVector, NoFlush);
  png_set_compression_level(png, level);
  if (level == 0) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // stored: filters would only cost time
  } else if (level == 1) {
    // OpenCV's choice at its default level: after filtering, screen pictures are mostly runs.
    png_set_compression_strategy(png, Z_RLE);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(bgr.cols), static_cast<png_uint_32>(bgr.rows), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // The header declares RGB; libpng swaps the channels of each row as it writes, leaving bgr
  // unchanged.
  png_set_bgr(png);
  for (int y = 0; y < bgr.rows; ++y) png_write_row(png, bgr.ptr(y));
  png_write_end(png, info);
  return true;
}

// png must be declared before info, which is created from it. A null info means that either
// creation failed; the destroy call accepts null pointers.
struct ReadSession {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  ~ReadSession() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteSession {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  ~WriteSession() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

cv::Mat DecodePng(std::span<const std::uint8_t> bytes) {
  // Only looks at the signature: Input starts at offset 0, so libpng reads these 8 bytes again.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return {};
  ReadSession session;
  Input input{bytes};
  cv::Mat image;
  std::vector<png_bytep> rows;
  // An error midway leaves the image partly filled, so it is released.
  if (session.info == nullptr || !ReadImage(session.png, session.info, input, image, rows)) image.release();
  return image;
}

std::vector<std::uint8_t> EncodePng(const cv::Mat& bgr, int level) {
  CV_Assert(bgr.type() == CV_8UC3 && level >= 0 && level <= 9);
  std::vector<std::uint8_t> out;
  // Stored data is slightly larger than the pixels, with one filter byte a row: 900 x 1600
  // reserves 4320000 + 1600 + 1024 bytes. Other levels start at a third of the pixel bytes, and
  // the vector grows if needed.
  out.reserve(level == 0 ? bgr.total() * 3 + bgr.rows + 1024 : bgr.total());
  WriteSession session;
  if (session.info == nullptr || !WriteImage(session.png, session.info, bgr, level, out)) {
    CV_Error(cv::Error::StsNoMem, "libpng could not encode the image");
  }
  return out;
}

bool WritePng(const std::filesystem::path& path, const cv::Mat& bgr, int level) {
  // Gives false where EncodePng would throw; a level outside 0 to 9 still throws.
  if (bgr.empty() || bgr.type() != CV_8UC3) return false;
  const std::vector<std::uint8_t> bytes = EncodePng(bgr, level);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes, so a failed last write shows in the state tested next.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace tarnell::common
