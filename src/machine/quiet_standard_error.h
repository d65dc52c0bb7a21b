#pragma once
// Standard error sent to /dev/null for the life of the object. The libraries under
// SDL, SoapySDR and its modules print their own complaints while they look for a
// display, a sound device or a radio; the station reports the outcome itself, in one
// line or not at all. With the libraries' messages let through (--verbose), it does
// nothing. Standard error as a whole is held meanwhile: use it on the main thread,
// around a search or an opening only.

namespace quarne {

void LetLibraryMessagesThrough(bool through);
bool LibraryMessagesLetThrough();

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
