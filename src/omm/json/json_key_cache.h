// The fields that an entry's keys name, remembered by the keys' places: the
// entries of a file mostly spell the same keys in the same order, so a key
// is looked up only when its place held another one in the entry before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
      if (sameKey(known.key, key)) return known.field;
    }
    return lookUp(place, key);
  }

 private:
  struct Known {
    std::string key;
    std::optional<OmmField> field;
  };

  // Whether two keys are the same, compared eight bytes at a time (the first
  // and the last eight may overlap); most keys are 5 to 20 bytes long.
  static bool sameKey(std::string_view known, std::string_view key) {
    const std::size_t size = key.size();
    if (known.size() != size) return false;
    if (size < 8) return known == key;
    const char* a = known.data();
    const char* b = key.data();
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      if (word(a + at) != word(b + at)) return false;
    }
    return word(a + size - 8) == word(b + size - 8);
  }
  static std::uint64_t word(const char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
  }

  std::optional<OmmField> lookUp(std::size_t place, std::string_view key);

  std::vector<Known> keys_;
};

}  // namespace tleconv
