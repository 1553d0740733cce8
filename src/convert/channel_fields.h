// A channel as the element set reader's field source: each field read from
// the channel in turn, and the source exhausted at the channel's end.
#pragma once

#include "elements/two_line_reader.h"
#include "files/channels.h"

namespace tleconv {

class ChannelFields : public FieldSource {
 public:
  ChannelFields(ChannelTable& channels, int number) : channels_(channels), number_(number) {}
  void nextField(Text& field) override;
  bool exhausted() override;
  // The fields that wait whole in the channel's block, up to their line ends.
  std::size_t peekPieces(std::string_view* pieces, std::size_t most) override;
  void takePeekedPieces(const std::string_view* pieces, std::size_t count) override;

 private:
  ChannelTable& channels_;
  int number_;
};

}  // namespace tleconv
