#pragma once
// Where the README of the running program is: in the documents of the install the
// program belongs to (the package's under /usr, or the prefix of `cmake --install`),
// or the clone's own README for a program run from its build tree or elsewhere. And
// where its plug-ins are.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarne {

std::filesystem::path ReadmePathFor(const std::filesystem::path& program);
// For the program now running, as /proc/self/exe names it.
std::filesystem::path ReadmePath();

// The folder of the program's own plug-ins: <prefix>/lib/<multiarch>/quarne of the
// install whose bin folder holds `program`, or the program's own folder in the build tree;
// empty for a program anywhere else. Never from the environment: what is loaded
// from there runs as the station.
std::filesystem::path PluginFolderFor(const std::filesystem::path& program);
std::filesystem::path PluginFolder();

// `path` in at most `columns` characters: the home folder written "~", then as many
// leading folders as needed written "...", so that the file's name stays whole.
std::string PathWithin(std::string_view path, std::size_t columns, std::string_view home);
// The same with the home folder of $HOME.
std::string PathWithin(std::string_view path, std::size_t columns);

}  // namespace quarne
