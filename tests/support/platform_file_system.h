// The file system of the platform the tests are built for (POSIX, or
// Windows under wine), with relative names taken from a folder.
#pragma once

#include <memory>
#include <string>

#include "files/file_system.h"

namespace tleconv::testing {

std::unique_ptr<FileSystem> makePlatformFileSystem(const std::string& folder);

}  // namespace tleconv::testing
