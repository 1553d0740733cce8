// Every text the dialogue shows, in code page 437 (0x82 is é, 0x85 is à):
// the driver's title, prompts and closing messages, and the conversion
// pass's status line and set messages. The screen shows them byte for byte.
#pragma once

namespace tleconv {

// The title bar at the start.
inline constexpr char kTitle[] = "Conversion \x82l\x82ments NASA => AMSAT InstantTrack 2000 (ZUMEK/QIRDA) v2.0f";

// The two prompts.
inline constexpr char kNamePrompt[] = " Nom du fichier \x85 convertir   ";
inline constexpr char kAnotherPrompt[] = " Autre fichier \x85 convertir (o/n) ";

// The status line of a conversion, the live count after it.
inline constexpr char kWorking[] = " Traitement en cours...";
inline constexpr char kCountLabel[] = "  Nombre de satellites: ";

// The red message of a set: a rejected one is skipped, one with a wrong check
// digit is converted under its marked name. The set's name line stands
// between the opening and the closing.
inline constexpr char kRejectedSetOpening[] = "Erreur de checksum ";
inline constexpr char kRejectedSetClosing[] = " - suivant";
inline constexpr char kMarkedSetOpening[] = "erreur de checksum en ";
inline constexpr char kMarkedSetClosing[] = " - marqu\x82";

// The end of a file: the blue success bar, or the two red lines of a file
// without sets.
inline constexpr char kSuccess[] = " R\x82sultat dans le fichier AMSAT.ITK ";
inline constexpr char kNoSetsFirst[] = " Fichier ne contenant pas d'\x82l\x82ments ";
inline constexpr char kNoSetsSecond[] = " orbitaux au format NASA (2 lignes)  ";

// The traps' messages.
inline constexpr char kMissingFile[] = " Fichier absent du r\x82pertoire utilis\x82 ";
inline constexpr char kNotWritable[] = " Fichier origine prot\x82g\x82 en \x82" "criture ";
inline constexpr char kGeneralFailure[] = " Erreur ";

}  // namespace tleconv
