// The dialogue's texts as a terminal or a script's log shows them: UTF-8,
// without the blanks that end them on the screen.
#pragma once

#include <string>

namespace tleconv::testing {

inline const std::string kTitle =
    "Conversion \u00e9l\u00e9ments NASA => AMSAT InstantTrack 2000 (ZUMEK/QIRDA) v2.0f";
inline const std::string kStatus = " Traitement en cours...  Nombre de satellites:";
inline const std::string kSuccess = " R\u00e9sultat dans le fichier AMSAT.ITK";
inline const std::string kNamePrompt = " Nom du fichier \u00e0 convertir   ?";
inline const std::string kAnotherPrompt = " Autre fichier \u00e0 convertir (o/n) ?";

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
