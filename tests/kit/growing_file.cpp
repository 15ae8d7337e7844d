/*
 * Reads on from the byte count already held, so the file must only grow, never be rewritten.
 */
#include "tests/kit/growing_file.h"

#include <fstream>
#include <iterator>

namespace tarnell::tests {

const std::string& GrowingFile::Read() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return text_;
  in.seekg(static_cast<std::streamoff>(text_.size()));
  text_.append(std::istreambuf_iterator<char>(in), {});
  return text_;
}

}  // namespace tarnell::tests
