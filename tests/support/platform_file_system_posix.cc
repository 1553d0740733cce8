/*
 * Serves relative names from the given folder through the POSIX file system class.
 */
#include "files/file_system_posix.h"
#include "support/platform_file_system.h"

namespace tleconv::testing {

std::unique_ptr<FileSystem> makePlatformFileSystem(const std::string& folder) {
  return std::make_unique<PosixFileSystem>(folder);
}

}  // namespace tleconv::testing
