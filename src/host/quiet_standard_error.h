#pragma once
// Standard error sent to /dev/null for the life of the object. The libraries under
// SDL print their own complaints while they look for a display or a sound device;
// the station reports the outcome itself, in one line or not at all.

namespace quarne {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_fd_ = -1;
};

}  // namespace quarne
