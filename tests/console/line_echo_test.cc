#include "console/line_echo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tleconv {
namespace {

// What the echo writes at each step of an edited line on a terminal of 20
// columns: "\r" returns to the row's start, blanks cover a longer text.
TEST(LineEcho, RedrawsThePromptAndTheTypedTextAfterACarriageReturn) {
  std::vector<std::string> written;
  LineEcho echo(20, [&written](std::string_view bytes) { written.emplace_back(bytes); });
  echo.show("Nom \x85 ? ", "", false);
  echo.show("Nom \x85 ? ", "ab", false);
  echo.show("Nom \x85 ? ", "a", false);
  echo.show("Nom \x85 ? ", "", false);  // Esc
  // Longer than the terminal: only its end, after "<", in 19 columns.
  echo.show("Nom \x85 ? ", "0123456789abcdef", false);
  echo.redraw();
  echo.show("Nom \x85 ? ", "0123456789abcdef", true);
  echo.redraw();  // no line is open: nothing
  echo.show("P? ", "n", true);
  const std::vector<std::string> expected = {
      "\rNom \u00e0 ? ",
      "\rNom \u00e0 ? ab",
      "\rNom \u00e0 ? a \rNom \u00e0 ? a",
      "\rNom \u00e0 ?  \rNom \u00e0 ? ",
      "\r<? 0123456789abcdef",
      "\r<? 0123456789abcdef",
      "\r<? 0123456789abcdef\r\n",
      "\rP? n\r\n",
  };
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace tleconv
