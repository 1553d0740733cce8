// The fields that an entry's keys name, remembered by the keys' places: the
// entries of a file mostly spell the same keys in the same order, so a key
// is looked up only when its place held another one in the entry before.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "omm/omm_entry.h"

namespace tleconv {

class JsonKeyCache {
 public:
  // The field that `key`, the member at `place` (0 for an object's first),
  // names; none for a key the entry ignores. The key's whole text decides,
  // never its length alone.
  std::optional<OmmField> fieldNamed(std::size_t place, std::string_view key) {
    if (place < keys_.size()) {
      const Known& known = keys_[place];
      if (std::string_view(known.key) == key) return known.field;
    }
    return lookUp(place, key);
  }

 private:
  struct Known {
    std::string key;
    std::optional<OmmField> field;
  };

  std::optional<OmmField> lookUp(std::size_t place, std::string_view key);

  std::vector<Known> keys_;
};

}  // namespace tleconv
