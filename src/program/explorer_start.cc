/*
 * Compares what follows the last slash or backslash of the parent's image name with explorer.exe,
 * ignoring ASCII letter case, but only when standard input is a console.
 */
#include "program/explorer_start.h"

namespace tleconv {

bool startedFromExplorer(std::string_view parentImage, bool inputIsConsole) {
  if (!inputIsConsole) return false;
  
  const std::size_t slash = parentImage.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? parentImage : parentImage.substr(slash + 1);
  constexpr std::string_view kExplorer = "explorer.exe";
  // Equal lengths keep the index into kExplorer within range below.
  if (name.size() != kExplorer.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kExplorer[i]) return false;
  }
  return true;
}

}  // namespace tleconv
