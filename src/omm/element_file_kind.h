// The kind of an element file, told by its first bytes and never by its name:
// a two-line element file, or an OMM file in one of its four formats.
#pragma once

#include <cstddef>
#include <string_view>

namespace tleconv {

enum class ElementFileKind {
  kTwoLine,       // anything that is none of the others
  kCsv,           // a header line naming EPOCH, MEAN_MOTION and NORAD_CAT_ID
  kKvn,           // CCSDS_OMM_VERS = ...
  kJson,          // {" or [ then { or ]
  kXml,           // a root element ndm or omm
  kMalformedXml,  // an ndm or omm document with a DOCTYPE: never parsed
};

// The length of a UTF-8 byte-order mark at the start of the data: 3 or 0.
std::size_t byteOrderMarkLength(std::string_view head);

// Only this many of a file's first bytes tell its kind (after a byte-order
// mark): what a file's head is.
inline constexpr std::size_t kElementFileHeadSize = 64 * 1024;

// The kind of a file from its first bytes, the byte-order mark already
// skipped. `head` holds the first kElementFileHeadSize bytes of the data, or
// all of them; `whole` tells that it holds all of them, so that a first line
// ending with the data is a whole line. What the head does not settle is a
// two-line file: a first line longer than the head is never a CSV header,
// an XML prolog that runs past it never a document.
ElementFileKind elementFileKind(std::string_view head, bool whole);

// Whether the kind of a file that begins with `head` is settled: whatever
// bytes follow (and wherever the data end), elementFileKind of any longer
// head gives what elementFileKind(head, false) gives. A stream's kind is
// told as soon as it is, not after a whole block has come.
bool elementFileKindSettled(std::string_view head);

// Why a file of the kind is malformed, for the line on standard error:
// "malformed JSON" and the like.
std::string_view malformedText(ElementFileKind kind);

}  // namespace tleconv
