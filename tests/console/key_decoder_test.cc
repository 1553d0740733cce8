/*
 * Checks how KeyDecoder turns raw input bytes into keys for its two sources: a terminal, where
 * escape sequences are decoded, and a stream, where ESC is a plain key and line ends become Enter.
 * Each table row feeds bytes to its own decoder, may call timeout() for the escape delay running
 * out, feeds more bytes and compares the queued keys, written as a short text. awaitingSequence()
 * tells the reader that a sequence is still unfinished.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tleconv {
namespace {

using Source = KeyDecoder::Source;

// The keys as a short text: "61" a byte key, "<" the Left arrow, "?" an
// ignored key, blank-separated.
std::string describe(KeyDecoder& decoder) {
  std::string text;
  // This empties the decoder, so a second call gives "" unless more bytes were fed in between.
  while (decoder.hasKey()) {
    const Key key = decoder.takeKey();
    if (!text.empty()) text.push_back(' ');
    switch (key.kind) {
      case KeyKind::kByte: {
        constexpr char kHex[] = "0123456789abcdef";
        text.push_back(kHex[key.byte >> 4]);
        text.push_back(kHex[key.byte & 15]);
        break;
      }
      case KeyKind::kLeftArrow:
        text.push_back('<');
        break;
      case KeyKind::kIgnored:
        text.push_back('?');
        break;
      // No expected text in the table holds "$", so an end-of-input key makes the comparison fail.
      case KeyKind::kEndOfInput:
        text.push_back('$');
        break;
    }
  }
  return text;
}

void feed(KeyDecoder& decoder, std::string_view bytes) {
  // char may be signed; the cast brings bytes such as 0xc3 back into the range 128 to 255.
  for (const char byte : bytes) decoder.feed(static_cast<std::uint8_t>(byte));
}

// Bytes fed, then perhaps the escape delay running out, then more bytes.
struct DecodeCase {
  const char* name;
  Source source;
  std::string_view before;
  bool delayRunsOut;
  std::string_view after;
  const char* keys;
  // Read after the last byte is fed and before the keys are taken. Only a lone ESC without the
  // delay leaves it true.
  bool stillAwaiting;
};
// A letter after a sequence shows where the sequence ended: "\x1b[15~a" must give "? 61", with the
// "a" not swallowed. For a stream, "\r\r\n\n" is CR, CR LF, LF, so three Enters. Literals are
// split as in "\x07" "a" because a hex escape takes in every hex digit that follows it.
const DecodeCase kDecodeCases[] = {
    {"printable", Source::kTerminal, "aZ~ ", false, "", "61 5a 7e 20", false},
    {"enter", Source::kTerminal, "\r", false, "", "0d", false},
    {"line feed stays a byte on a terminal", Source::kTerminal, "\n", false, "", "0a", false},
    {"delete is backspace", Source::kTerminal, "\x7f", false, "", "08", false},
    {"ctrl+h is backspace", Source::kTerminal, "\x08", false, "", "08", false},
    {"ctrl+c arrives as a byte", Source::kTerminal, "\x03", false, "", "03", false},
    {"left arrow CSI", Source::kTerminal, "\x1b[D", false, "", "<", false},
    {"left arrow SS3", Source::kTerminal, "\x1bOD", false, "", "<", false},
    {"ctrl+left is another key", Source::kTerminal, "\x1b[1;5D", false, "", "?", false},
    {"up arrow", Source::kTerminal, "\x1b[A", false, "", "?", false},
    {"F5", Source::kTerminal, "\x1b[15~a", false, "", "? 61", false},
    {"F1", Source::kTerminal, "\x1bOPa", false, "", "? 61", false},
    {"lone esc waits for the delay", Source::kTerminal, "\x1b", false, "", "", true},
    {"lone esc after the delay", Source::kTerminal, "\x1b", true, "", "1b", false},
    {"esc then a sequence", Source::kTerminal, "\x1b\x1b[D", false, "", "1b <", false},
    {"alt with a key", Source::kTerminal, "\x1bxa", false, "", "? 61", false},
    {"OSC string up to BEL", Source::kTerminal, "\x1b]0;title\x07" "a", false, "", "? 61", false},
    {"DCS string up to ST", Source::kTerminal, "\x1bP1$r0m\x1b\\a", false, "", "? 61", false},
    {"a stray alt+] swallows nothing after the delay", Source::kTerminal, "\x1b]", true, "ab", "? 61 62", false},
    {"a cut CSI is dropped after the delay", Source::kTerminal, "\x1b[", true, "D", "? 44", false},
    {"a control byte cuts a CSI short", Source::kTerminal, "\x1b[\r", false, "", "? 0d", false},
    {"UTF-8 gives nothing", Source::kTerminal, "a\xc3\xa9" "b\xe2\x82\xac", false, "", "61 62", false},
    {"the delay with nothing pending", Source::kTerminal, "a", true, "", "61", false},
    {"stream LF is enter", Source::kStream, "a\nb\n", false, "", "61 0d 62 0d", false},
    {"stream CR is enter", Source::kStream, "a\rb\r", false, "", "61 0d 62 0d", false},
    {"stream CR LF is one enter", Source::kStream, "a\r\nb\r\n", false, "", "61 0d 62 0d", false},
    {"stream LF CR is two", Source::kStream, "\n\r", false, "", "0d 0d", false},
    {"stream empty lines", Source::kStream, "\r\r\n\n", false, "", "0d 0d 0d", false},
    {"stream esc is a key at once", Source::kStream, "\x1b[D", false, "", "1b 5b 44", false},
    {"stream delete is backspace", Source::kStream, "\x7f\x08", false, "", "08 08", false},
    {"stream UTF-8 gives nothing", Source::kStream, "\xc3\xa9", false, "", "", false},
    {"stream CR then the end", Source::kStream, "x\r", true, "", "78 0d", false},
};

TEST(KeyDecoder, TurnsBytesIntoKeys) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder(c.source);
    feed(decoder, c.before);
    // With nothing pending this must neither add nor drop a key, as the rows "a" and "x\r" check.
    if (c.delayRunsOut) decoder.timeout();
    feed(decoder, c.after);
    EXPECT_EQ(decoder.awaitingSequence(), c.stillAwaiting);
    EXPECT_EQ(describe(decoder), c.keys);
  }
}

TEST(KeyDecoder, SequencesSplitOverManyReadsDecodeTheSame) {
  // A terminal may deliver a sequence a byte at a time; while it is unfinished
  // the reader is told to wait for the rest.
  KeyDecoder decoder;
  // A decoder built without a source holds ESC back as a terminal does; a stream would give "1b"
  // at once.
  decoder.feed(0x1b);
  EXPECT_TRUE(decoder.awaitingSequence());
  decoder.feed('[');
  EXPECT_TRUE(decoder.awaitingSequence());
  EXPECT_FALSE(decoder.hasKey());
  decoder.feed('D');
  EXPECT_FALSE(decoder.awaitingSequence());
  EXPECT_EQ(describe(decoder), "<");
}

TEST(KeyDecoder, TakingFromAnEmptyDecoderGivesAnIgnoredKey) {
  KeyDecoder decoder;
  // The kind alone does not tell an empty decoder from a real ignored key; hasKey() does.
  EXPECT_EQ(decoder.takeKey().kind, KeyKind::kIgnored);
}

}  // namespace
}  // namespace tleconv
