/*
 * Joins each format's reader to the channel view it reads from, so that one object owns both.
 * makeSetReader learns the file's kind first, then builds one of two wrappers; the OMM wrapper
 * gets its parser from makeOmmReader. The wrappers pass the reading and making calls to the inner
 * reader, while the inherited nextElementSet runs on the wrapper and reaches the inner reader
 * through those calls.
 */
#include "convert/set_reader_factory.h"

#include "convert/channel_bytes.h"
#include "convert/channel_fields.h"
#include "elements/two_line_reader.h"
#include "base/errors.h"
#include "omm/csv/omm_csv_reader.h"
#include "omm/json/omm_json_reader.h"
#include "omm/kvn/omm_kvn_reader.h"
#include "omm/omm_element_set.h"
#include "omm/xml/omm_xml_reader.h"

namespace tleconv {
namespace {

// Each reader owns the view of the channel it reads.
class TwoLineChannelReader : public SetReader {
 public:
  TwoLineChannelReader(ChannelTable& channels, int number) : fields_(channels, number), reader_(fields_) {}
  void keepPlaces(std::size_t count) override { reader_.keepPlaces(count); }
  SetKind readPending(std::size_t place, ElementSet& set) override { return reader_.readPending(place, set); }
  std::unique_ptr<SetMaking> newMaking() override { return reader_.newMaking(); }
  // Without this forward the base's 512 would hide a batch size the inner reader chooses.
  std::size_t setsPerBatch() const override { return reader_.setsPerBatch(); }
  SetKind makePending(std::size_t place, ElementSet& set, SetMaking* making) override {
    return reader_.makePending(place, set, making);
  }

 private:
  // Declared before reader_, which is built over it: members are constructed in this order and
  // destroyed in reverse.
  ChannelFields fields_;
  ElementSetReader reader_;
};

class OmmChannelReader : public SetReader {
 public:
  OmmChannelReader(ChannelTable& channels, int number, ElementFileKind kind)
      : bytes_(channels, number), reader_(kind, makeOmmReader(kind, bytes_)) {}
  void keepPlaces(std::size_t count) override { reader_.keepPlaces(count); }
  SetKind readPending(std::size_t place, ElementSet& set) override { return reader_.readPending(place, set); }
  std::unique_ptr<SetMaking> newMaking() override { return reader_.newMaking(); }
  std::size_t setsPerBatch() const override { return reader_.setsPerBatch(); }
  SetKind makePending(std::size_t place, ElementSet& set, SetMaking* making) override {
    return reader_.makePending(place, set, making);
  }

 private:
  // Must stay ahead of reader_, whose initialiser hands bytes_ to makeOmmReader.
  ChannelBytes bytes_;
  OmmSetReader reader_;
};

}  // namespace

std::unique_ptr<OmmReader> makeOmmReader(ElementFileKind kind, ByteSource& source) {
  switch (kind) {
    case ElementFileKind::kCsv:
      return makeCsvOmmReader(source);
    case ElementFileKind::kKvn:
      return makeKvnOmmReader(source);
    case ElementFileKind::kJson:
      return makeJsonOmmReader(source);
    case ElementFileKind::kXml:
      return makeXmlOmmReader(source);
    // These two kinds have no OMM parser, so they leave the switch for the error below.
    case ElementFileKind::kTwoLine:
    case ElementFileKind::kMalformedXml:
      break;
  }
  raiseErrorBecause(kInputPastEnd, malformedText(kind));
}

std::unique_ptr<SetReader> makeSetReader(ChannelTable& channels, int number) {
  const ElementFileKind kind = takeElementFileKind(channels, number);
  if (kind == ElementFileKind::kTwoLine) return std::make_unique<TwoLineChannelReader>(channels, number);
  // A kMalformedXml kind comes here too and raises inside the constructor, through makeOmmReader,
  // so no reader is returned.
  return std::make_unique<OmmChannelReader>(channels, number, kind);
}

}  // namespace tleconv
