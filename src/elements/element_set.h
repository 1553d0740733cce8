// The element set every reader fills, whatever the file's format: the
// fields the AMSAT record needs, each as its text and its value, and the
// name the record gives the set.
#pragma once

#include <string_view>

#include "base/text.h"

namespace tleconv {

// One set as the record needs it: every field's text exactly as cut (and
// adjusted), because the record both shows some of them and sums their
// characters, and its value in the precision the record depends on. Every
// value but the eccentricity's is parseNumber of its text, stored (the record
// shows a plain text from its own bytes).
struct ElementSet {
  Text nameLine;          // the name the set goes by, whole (see nameLineFor)
  Text recordName;        // 14 characters, or the marked name
  Text catalogText;       // line 1, columns 3 to 7, an Alpha-5 number decoded
  Text epochText;         // line 1, columns 19 to 32, prefixed and zero filled
  Text decayText;         // line 1, columns 34 to 43, last digit fixed
  Text elementSetText;    // line 1, columns 65 to 68
  Text inclinationText;   // line 2, columns 9 to 16
  Text nodeText;          // line 2, columns 18 to 25
  Text eccentricityText;  // line 2, columns 27 to 33
  Text perigeeText;       // line 2, columns 35 to 42
  Text anomalyText;       // line 2, columns 44 to 51
  Text motionText;        // line 2, columns 53 to 63
  Text revText;           // line 2, columns 64 to 68
  double epoch = 0;
  float decay = 0;
  double elementSet = 0;
  double inclination = 0;
  double node = 0;
  double eccentricity = 0;  // the field divided by ten seven times in double precision
  double perigee = 0;
  double anomaly = 0;
  double motion = 0;
  double rev = 0;
  bool checksumOk = false;
};

// The marked name's tail after the name line and nine blanks.
inline constexpr char kChecksumMark[] = "(erreur checksum 2-L)";

// The name a record gives its set: with matching check digits the name
// line's first 14 characters, otherwise the whole name line, nine blanks and
// the checksum mark.
void recordNameFor(std::string_view nameLine, bool checksumOk, Text& recordName);

}  // namespace tleconv
