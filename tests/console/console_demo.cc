// A small program for the real-terminal tests: it puts known content on the
// screen through PosixTerminal and Console and reads prompts, so the tests
// can watch the real terminal (in tmux) and the script output (in pipes).
//
//   console_demo screen        bars in blue, red and black, a line of glyphs,
//                              then prompts until "fin" is typed; each field
//                              is echoed as [field]
//   console_demo lines N       N numbered lines ("ligne 1" ...), then the end
//   console_demo clear         three lines, a text holding 0x0C, one more line
//   console_demo beeps N       N bytes 0x07, then the end (waits for the beep)
//   console_demo width         the console's width
//
// The end waits for the beep and finishes the display; exit status 0, or 3
// when standard input ended while a prompt waited for a key.
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal_posix.h"

namespace {

using tleconv::Console;

void bar(Console& console, int colour, std::string_view text) {
  console.setBackground(colour);
  std::string row(text);
  row.resize(static_cast<std::size_t>(console.state().width), ' ');
  console.writeText(row);  // a full row: the cursor lands on the next row
  console.setBackground(0);
}

void screen(Console& console) {
  console.clearScreen();
  bar(console, 1, " Barre bleue");
  bar(console, 4, " Barre rouge");
  console.writeText("Glyphes: \x82\x85\x01 fin");
  console.newLine();
  for (;;) {
    const std::string field = console.promptLine(" Nom du fichier \x85 convertir   ");
    console.writeText("[" + field + "]");
    console.newLine();
    if (field == "fin") return;
  }
}

void lines(Console& console, int count) {
  console.clearScreen();
  for (int i = 1; i <= count; ++i) {
    console.writeText("ligne " + std::to_string(i));
    console.newLine();
  }
}

void clearing(Console& console) {
  console.clearScreen();
  for (const char* text : {"avant 1", "avant 2", "avant 3"}) {
    console.writeText(text);
    console.newLine();
  }
  console.writeText("nom\x0c" "apr\x8as");
  console.newLine();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "screen";
  const int count = argc > 2 ? std::atoi(argv[2]) : 0;
  tleconv::PosixTerminal terminal;
  Console console(terminal.consoleWidth(), terminal.keyboard(), terminal.display());
  int status = 0;
  try {
    if (mode == "screen") {
      screen(console);
    } else if (mode == "lines") {
      lines(console, count);
    } else if (mode == "clear") {
      clearing(console);
    } else if (mode == "beeps") {
      console.writeBytes(std::string(static_cast<std::size_t>(count), '\x07'));
    } else if (mode == "width") {
      console.clearScreen();
      console.writeText("largeur " + std::to_string(console.state().width));
      console.newLine();
    }
  } catch (const tleconv::KeysExhausted&) {
    console.writeText("plus de touches");
    console.newLine();
    status = 3;
  }
  console.display().waitForBeep();
  console.display().finish(console.state(), {});
  return status;
}
