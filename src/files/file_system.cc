/*
 * Opens the program's own output file, falling back to creation only when it is missing.
 */
#include "files/file_system.h"

#include "base/errors.h"

namespace tleconv {

FileSystem::Handle FileSystem::openOwnFile(std::string_view name) {
  try {
    return openForWriting(name);
  } catch (const RaisedError& error) {
    // After any other failure the file may exist, and createFile would empty it.
    if (error.number() != kFileNotFound) throw;
    return createFile(name);
  }
}

}  // namespace tleconv
