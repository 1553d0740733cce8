#include "omm/json/json_framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tleconv {
namespace {

// A head, then one unit repeated without end, in blocks of 64 KiB, until
// `limit` bytes have been served (so that a framing that never stops still
// ends its test).
class EndlessSource : public ByteSource {
 public:
  EndlessSource(std::string head, std::string unit, std::size_t limit)
      : head_(std::move(head)), unit_(std::move(unit)), limit_(limit) {}
  std::string_view nextBytes() override {
    block_.clear();
    if (served_ == 0) block_ = head_;
    while (block_.size() < kBlock) block_ += unit_;
    block_.resize(std::min(block_.size(), limit_ - served_));
    served_ += block_.size();
    return block_;
  }
  std::size_t served() const { return served_; }

  static constexpr std::size_t kBlock = 65536;

 private:
  std::string head_;
  std::string unit_;
  std::size_t limit_;
  std::size_t served_ = 0;
  std::string block_;
};

// Endless files: many windows of entries, an entry followed by blanks only,
// an entry that never ends. The framing holds about a window and an entry at
// most, gives every whole entry, and stops at an entry over its bound as
// soon as it has read past the bound.
TEST(JsonFraming, HoldsBoundedBytesWhateverTheFile) {
  struct EndlessCase {
    const char* name;
    const char* head;
    const char* unit;
    std::size_t entries;  // the whole entries given before the fault
  };
  constexpr std::size_t kLimit = 24 << 20;
  constexpr std::size_t kEntry = sizeof(R"({"OBJECT_NAME":"A"},)") - 1;
  const EndlessCase cases[] = {
      {"entries without end", "[", R"({"OBJECT_NAME":"A"},)", kLimit / kEntry},
      {"blanks after an entry", "[{}", " \r\n\t", 1},
      {"an entry that never ends", R"([{},{"OBJECT_NAME":")", "N", 1},
  };
  constexpr std::size_t kMostHeld = kJsonWindowBytes + kMaxJsonEntryBytes + 2 * EndlessSource::kBlock;
  for (const EndlessCase& c : cases) {
    SCOPED_TRACE(c.name);
    EndlessSource source(c.head, c.unit, kLimit);
    JsonFraming framing(source);
    JsonWindow window;
    std::size_t entries = 0;
    std::size_t mostHeld = 0;
    bool faulty = false;
    while (!faulty && framing.nextWindow(window)) {
      entries += window.entryEnds.size();
      faulty = window.faultAfter;
      mostHeld = std::max(mostHeld, framing.heldBytes());
      ASSERT_EQ(window.size == 0, window.entryEnds.empty());
      if (window.size != 0) {
        ASSERT_EQ(window.bytes[0], '[');
        ASSERT_EQ(window.bytes[window.size - 1], ']');
      }
    }
    EXPECT_TRUE(faulty);  // the data end inside the array, or the entry is too long
    EXPECT_EQ(entries, c.entries);
    EXPECT_LE(mostHeld, kMostHeld);
    if (std::string_view(c.unit) == "N") {
      EXPECT_LE(source.served(), kMostHeld);
    }
  }
}

}  // namespace
}  // namespace tleconv
