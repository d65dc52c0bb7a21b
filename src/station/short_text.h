#pragma once
// A text of at most 255 bytes held in place, like the station's stored strings:
// assigning a longer text keeps its first 255 bytes. Bytes are code page 437
// when they come from a file, plain ASCII or UTF-8 when they come from the source.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarne {

class ShortText {
 public:
  static constexpr std::size_t Capacity = 255;

  constexpr ShortText() = default;
  constexpr ShortText(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  constexpr ShortText(const char* text) { Assign(std::string_view(text)); }

  constexpr ShortText& operator=(std::string_view text) { Assign(text); return *this; }
  constexpr ShortText& operator=(const char* text) { Assign(std::string_view(text)); return *this; }

  constexpr void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.data(), length_, bytes_.data());
  }
  // Appends as much of `text` as still fits.
  constexpr void Append(std::string_view text) {
    const std::size_t room = Capacity - length_;
    const std::size_t n = std::min(room, text.size());
    std::copy_n(text.data(), n, bytes_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }

  constexpr std::string_view view() const { return {bytes_.data(), length_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr char operator[](std::size_t i) const { return bytes_[i]; }

  friend constexpr bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend constexpr bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend constexpr bool operator==(const ShortText& a, const char* b) { return a.view() == std::string_view(b); }

 private:
  std::array<char, Capacity> bytes_{};
  std::uint8_t length_ = 0;
};

}  // namespace quarne
