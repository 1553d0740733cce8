/*
 * Does nothing: saved_ stays null, and Saved is defined so that unique_ptr can destroy it.
 */
#include "base/signal_mask.h"

namespace tleconv {

struct BlockedSignals::Saved {};

BlockedSignals::BlockedSignals() = default;

BlockedSignals::~BlockedSignals() = default;

}  // namespace tleconv
