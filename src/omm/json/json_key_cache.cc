/*
 * On a miss, overwrites the place's remembered key and field, first growing the list if needed.
 */
#include "omm/json/json_key_cache.h"

namespace tleconv {

std::optional<OmmField> JsonKeyCache::lookUp(std::size_t place, std::string_view key) {
  if (place >= keys_.size()) keys_.resize(place + 1);
  Known& known = keys_[place];
  known.key.assign(key);
  known.field = ommFieldNamed(key);
  return known.field;
}

}  // namespace tleconv
