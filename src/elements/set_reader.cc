/*
 * Gives sets one by one, running both steps on place 0.
 */
#include "elements/set_reader.h"

namespace tleconv {

SetKind SetReader::nextElementSet(ElementSet& set) {
  if (!placeKept_) {
    keepPlaces(1);
    making_ = newMaking();
    // Set last, so an error above leaves the setup to be repeated.
    placeKept_ = true;
  }
  const SetKind kind = readPending(0, set);
  return kind == SetKind::kPending ? makePending(0, set, making_.get()) : kind;
}

}  // namespace tleconv
