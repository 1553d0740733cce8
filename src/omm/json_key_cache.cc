/*
 * Answers from the place's slot, refilled when the key differs; a fresh slot matches an empty key,
 * giving none.
 */
#include "omm/json_key_cache.h"

namespace tleconv {

std::optional<OmmField> JsonKeyCache::fieldNamed(std::size_t place, std::string_view key) {
  if (place >= keys_.size()) keys_.resize(place + 1);
  auto& [known, field] = keys_[place];
  if (known != key) {
    known.assign(key);
    field = ommFieldNamed(key);
  }
  return field;
}

}  // namespace tleconv
