// The fields an entry's keys name, by their places.
#include "omm/json/json_key_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace tleconv {
namespace {

// A key that differs from the one its place held before in any one byte,
// or in its length, names what its own text names.
TEST(JsonKeyCache, AKeyNearTheOneItsPlaceHeldNamesItsOwnField) {
  for (std::size_t i = 0; i < kOmmFieldCount; ++i) {
    const std::string name(ommFieldName(static_cast<OmmField>(i)));
    SCOPED_TRACE(name);
    JsonKeyCache keys;
    EXPECT_EQ(keys.fieldNamed(0, name), static_cast<OmmField>(i));
    EXPECT_EQ(keys.fieldNamed(0, name), static_cast<OmmField>(i));  // now from the place
    for (std::size_t at = 0; at < name.size(); ++at) {
      std::string near = name;
      near[at] = static_cast<char>(near[at] ^ 0x01);
      SCOPED_TRACE(near);
      EXPECT_EQ(keys.fieldNamed(0, near), std::nullopt);
      EXPECT_EQ(keys.fieldNamed(0, name), static_cast<OmmField>(i));
    }
    EXPECT_EQ(keys.fieldNamed(0, name + "X"), std::nullopt);
    EXPECT_EQ(keys.fieldNamed(0, name.substr(1)), std::nullopt);
    EXPECT_EQ(keys.fieldNamed(0, name), static_cast<OmmField>(i));
  }
}

}  // namespace
}  // namespace tleconv
