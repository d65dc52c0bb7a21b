#include "uplink/upload_queue.h"

#include <algorithm>
#include <utility>

namespace quarne {

void UploadQueue::Put(UploadFile file) {
  QueuedFile queued{std::make_shared<const std::string>(std::move(file.bytes)), ++last_version_};
  const auto same_name = std::find_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& entry) { return entry.name == file.name; });
  if (same_name != entries_.end()) {
    same_name->file = std::move(queued);
  } else {
    entries_.push_back(Entry{std::move(file.name), std::move(queued)});
  }
}

std::vector<std::string> UploadQueue::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return names;
}

std::optional<QueuedFile> UploadQueue::Find(const std::string& name) const {
  for (const Entry& entry : entries_) {
    if (entry.name == name) return entry.file;
  }
  return std::nullopt;
}

void UploadQueue::Sent(const std::string& name, std::uint64_t version) {
  std::erase_if(entries_, [&](const Entry& entry) {
    return entry.name == name && entry.file.version == version;
  });
}

}  // namespace quarne
