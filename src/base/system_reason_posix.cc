/*
 * Looks up the code with strerror and copies the text, whose buffer a later call may overwrite.
 */
#include <cstring>

#include "base/system_reason.h"

namespace tleconv {

std::string systemReasonText(int systemCode) { return std::strerror(systemCode); }

}  // namespace tleconv
