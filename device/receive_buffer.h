#pragma once
// Bytes read from a socket into memory kept from one answer to the next: a
// capture is megabytes, and memory taken fresh for each one is zero-filled
// and faulted in again every time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace tarnell::device {

class ReceiveBuffer {
 public:
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  void Clear() { size_ = 0; }

  // Room for at least `n` bytes after the data, left as it was (never
  // zero-filled); Added(k) then counts the first k of them in.
  std::uint8_t* Room(std::size_t n) {
    if (capacity_ - size_ < n) {
      const std::size_t capacity = std::max(2 * capacity_, size_ + n);
      auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
      if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void Added(std::size_t n) { size_ += n; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tarnell::device
