/*
 * Forwards both calls to the channel table, keeping no read position itself.
 */
#include "convert/channel_fields.h"

namespace tleconv {

void ChannelFields::nextField(Text& field) { channels_.readFieldFrom(number_, field); }

bool ChannelFields::exhausted() { return channels_.atEndOf(number_); }

}  // namespace tleconv
