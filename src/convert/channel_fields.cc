#include "convert/channel_fields.h"

namespace tleconv {

void ChannelFields::nextField(Text& field) { channels_.readFieldFrom(number_, field); }

bool ChannelFields::exhausted() { return channels_.atEndOf(number_); }

std::size_t ChannelFields::peekPieces(std::string_view* pieces, std::size_t most) {
  return channels_.peekLineFields(number_, pieces, most);
}

void ChannelFields::takePeekedPieces(const std::string_view* pieces, std::size_t count) {
  channels_.takePeekedFields(number_, pieces, count);
}

}  // namespace tleconv
