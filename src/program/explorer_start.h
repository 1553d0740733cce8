// Whether the program was started from Explorer (a double-click on
// tleconv.exe, or a file dropped on it): its parent process is explorer.exe
// and standard input is a console. Started that way, the current folder
// becomes the program's own, and a key is awaited at the end so the result
// can be read before the window closes.
#pragma once

#include <string_view>

namespace tleconv {

// `parentImage`: the parent process's image name (a Toolhelp snapshot's, a
// file name, possibly with a path), in UTF-8.
bool startedFromExplorer(std::string_view parentImage, bool inputIsConsole);

}  // namespace tleconv
