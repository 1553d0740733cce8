// The dialogue's texts, once: as the program writes them (code page 437
// bytes with the blanks that end them) and as a terminal or a script's log
// shows them (UTF-8, without those blanks).
#pragma once

#include <string>
#include <string_view>

#include "console/screen_renderer.h"
#include "support/test_support.h"

namespace tleconv::testing {

// As the program writes them into the console's cells.
namespace written {
inline const std::string kTitle = "Conversion \x82l\x82ments NASA => AMSAT InstantTrack 2000 (ZUMEK/QIRDA) v2.0f";
inline const std::string kStatus = " Traitement en cours...  Nombre de satellites: ";
inline const std::string kSuccess = " R\x82sultat dans le fichier AMSAT.ITK ";
inline const std::string kNamePrompt = " Nom du fichier \x85 convertir   ? ";
inline const std::string kAnotherPrompt = " Autre fichier \x85 convertir (o/n) ? ";
inline const std::string kMissing = " Fichier absent du r\x82pertoire utilis\x82 ";
inline const std::string kNotWritable = " Fichier origine prot\x82g\x82 en \x82" "criture ";
inline const std::string kNoSets1 = " Fichier ne contenant pas d'\x82l\x82ments ";
inline const std::string kNoSets2 = " orbitaux au format NASA (2 lignes)  ";
inline const std::string kFailure = " Erreur ";
}  // namespace written

// A written text as it is shown: each byte's glyph in UTF-8, the blanks at
// its end dropped.
inline std::string shownText(std::string_view bytes) {
  std::string text;
  for (const char byte : withoutTrailingBlanks(bytes)) text += cp437ToUtf8(static_cast<std::uint8_t>(byte));
  return text;
}

inline const std::string kTitle = shownText(written::kTitle);
inline const std::string kStatus = shownText(written::kStatus);
inline const std::string kSuccess = shownText(written::kSuccess);
inline const std::string kNamePrompt = shownText(written::kNamePrompt);
inline const std::string kAnotherPrompt = shownText(written::kAnotherPrompt);
inline const std::string kMissing = shownText(written::kMissing);
inline const std::string kNotWritable = shownText(written::kNotWritable);
inline const std::string kNoSets1 = shownText(written::kNoSets1);
inline const std::string kNoSets2 = shownText(written::kNoSets2);
inline const std::string kFailure = shownText(written::kFailure);

// The bundled sample, and the built program for the tests that run it (only
// they are given its path).
inline const std::string kSample = std::string(TLECONV_EXAMPLES_DIR) + "/amateur-sample.tle";
#ifdef TLECONV_PROGRAM
inline const std::string kProgram = TLECONV_PROGRAM;
#endif

// How many times `part` stands in `text`, without overlaps.
inline int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

}  // namespace tleconv::testing
