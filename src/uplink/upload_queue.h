#pragma once
// The files waiting to be uploaded, one per name: newer bytes of a name replace the
// older ones, even while those are on their way. Not locked: its owner guards it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uplink/report_uploader.h"

namespace quarne {

struct QueuedFile {
  std::shared_ptr<const std::string> bytes;  // shared with a transfer under way
  std::uint64_t version = 0;                 // grows with every Put
};

class UploadQueue {
 public:
  // A name already waiting keeps its place with the new bytes; a new name goes last.
  void Put(UploadFile file);
  // The names waiting, in the order they first came.
  std::vector<std::string> Names() const;
  std::optional<QueuedFile> Find(const std::string& name) const;
  // The `version` of `name` has reached the server: it stops waiting, unless newer
  // bytes came in the meantime.
  void Sent(const std::string& name, std::uint64_t version);
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::string name;
    QueuedFile file;
  };
  std::vector<Entry> entries_;
  std::uint64_t last_version_ = 0;
};

}  // namespace quarne
