#include "machine/readme_location.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "install_paths.h"

namespace quarne {

namespace {
namespace fs = std::filesystem;

bool Within(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The prefix whose bin folder `folder` is, or an empty path.
fs::path PrefixOfBinFolder(fs::path folder, const fs::path& bin) {
  if (bin.is_absolute()) return folder == bin ? fs::path("/") : fs::path();
  std::vector<fs::path> parts(bin.begin(), bin.end());
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (folder.filename() != *part) return {};
    folder = folder.parent_path();
  }
  return folder;
}
}  // namespace

fs::path ReadmePathFor(const fs::path& program) {
  const fs::path folder = program.parent_path().lexically_normal();
  const fs::path source_readme(SourceReadme);
  if (Within(folder, fs::path(BuildTreeDir))) return source_readme;
  const fs::path prefix = PrefixOfBinFolder(folder, fs::path(InstallBinDir));
  if (prefix.empty()) return source_readme;
  return prefix / fs::path(InstallDocDir) / "README.md";
}

fs::path ReadmePath() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path(SourceReadme) : ReadmePathFor(program);
}

fs::path PluginFolderFor(const fs::path& program) {
  const fs::path folder = program.parent_path().lexically_normal();
  if (Within(folder, fs::path(BuildTreeDir))) return folder;
  const fs::path prefix = PrefixOfBinFolder(folder, fs::path(InstallBinDir));
  if (prefix.empty()) return {};
  return prefix / fs::path(InstallPluginDir);
}

fs::path PluginFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : PluginFolderFor(program);
}

std::string PathWithin(std::string_view path, std::size_t columns, std::string_view home) {
  std::string text(path);
  if (text.size() <= columns) return text;
  if (!home.empty() && home != "/" && text.starts_with(home) && text.size() > home.size() &&
      text[home.size()] == '/')
    text = "~" + text.substr(home.size());
  constexpr std::string_view Elided = ".../";
  // Folders dropped from the front, one at a time, until the rest fits after "...".
  std::size_t cut = 0;
  while (text.size() - cut + (cut == 0 ? 0 : Elided.size()) > columns) {
    const std::size_t slash = text.find('/', cut + 1);
    if (slash == std::string::npos) break;
    cut = slash + 1;
  }
  if (cut != 0) text = std::string(Elided) + text.substr(cut);
  // A file name longer than the room: its end.
  if (text.size() > columns) text = text.substr(text.size() - columns);
  return text;
}

std::string PathWithin(std::string_view path, std::size_t columns) {
  const char* home = std::getenv("HOME");
  return PathWithin(path, columns, home == nullptr ? std::string_view() : std::string_view(home));
}

}  // namespace quarne
