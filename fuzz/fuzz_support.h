#pragma once
// What the fuzz targets share: a reader's documented stop (a run-time error with
// one of the codes it may give) is a normal outcome, anything else is a finding.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "machine/runtime_error.h"

namespace quarne::fuzz {

struct DocumentedStop {
  int code;
};

// Runs `reader`; a run-time error it raises comes back as an exception instead of
// ending the process, and one with a code outside `allowed` aborts (a finding).
template <class Reader>
void RunReader(std::initializer_list<int> allowed, Reader&& reader) {
  static const bool hooked = [] {
    SetRunTimeErrorHook([](int code, std::string_view) { throw DocumentedStop{code}; });
    return true;
  }();
  (void)hooked;
  try {
    reader();
  } catch (const DocumentedStop& stop) {
    if (std::find(allowed.begin(), allowed.end(), stop.code) == allowed.end()) std::abort();
  }
}

// A property that must hold; a broken one is a finding.
inline void Check(bool holds) {
  if (!holds) std::abort();
}

inline std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace quarne::fuzz
