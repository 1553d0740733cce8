// The operating system's own text for one of its failure codes, as its tools
// say it: "No such file or directory" for ENOENT on POSIX (strerror), "The
// system cannot find the file specified." for ERROR_FILE_NOT_FOUND on
// Windows (FormatMessageW, without its line end). In UTF-8.
#pragma once

#include <string>

namespace tleconv {

std::string systemReasonText(int systemCode);

}  // namespace tleconv
