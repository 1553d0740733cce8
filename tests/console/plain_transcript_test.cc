// The plain transcript, driven headless with its own clock: each row once,
// in order, only once it is final, and nothing held back for long.
#include "console/plain_transcript.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tleconv {
namespace {

using namespace std::chrono_literals;

// A transcript with the writes it makes and a clock the test moves.
struct Transcript {
  std::vector<std::string> writes;
  PlainTranscript::Clock::time_point now{};
  std::unique_ptr<PlainTranscript> transcript = std::make_unique<PlainTranscript>(
      [this](std::string_view text) { writes.emplace_back(text); }, [this] { return now; });

  std::string written() const {
    std::string all;
    for (const std::string& text : writes) all += text;
    return all;
  }
};

// A screen whose rows from 1 on hold the texts, the cursor on `cursorRow`.
ConsoleState screen(const std::vector<std::string>& rows, int cursorRow, int cursorColumn = 1) {
  ConsoleState state(80);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size() && c < 80; ++c) {
      state.cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1).character = static_cast<std::uint8_t>(rows[r][c]);
    }
  }
  state.row = cursorRow;
  state.column = cursorColumn;
  return state;
}

// Row 1 of the screen as the console hands it over when it scrolls off.
void scrollOff(PlainTranscript& transcript, const ConsoleState& state) {
  transcript.rowScrolledOff(&state.cell(1, 1), state.width);
}

// While the program works (the console shows its changes without waiting),
// the rows that scrolled off go out once a tenth of a second has passed
// since the last write, and not before.
TEST(PlainTranscript, HeldRowsGoOutATenthOfASecondAfterTheLastWrite) {
  struct Case {
    std::chrono::milliseconds after;
    bool out;
  };
  for (const Case& c : {Case{0ms, false}, Case{99ms, false}, Case{100ms, true}, Case{250ms, true}}) {
    SCOPED_TRACE(c.after.count());
    Transcript t;
    t.now += 1h;
    t.transcript->show(screen({"title"}, 2), false);  // the first look writes nothing, and times from here
    ASSERT_TRUE(t.writes.empty());
    scrollOff(*t.transcript, screen({"a red message"}, 24));
    t.now += c.after;
    t.transcript->show(screen({"x"}, 24), false);
    EXPECT_EQ(t.written(), c.out ? "a red message\n" : "");
  }
}

// A row written at a prompt (it was above the prompt's row) is not written
// again when it scrolls off later; the rows after it are.
TEST(PlainTranscript, ARowWrittenAtAPromptIsNotWrittenAgainWhenItScrollsOff) {
  Transcript t;
  const ConsoleState atPrompt = screen({"", "title", "", "status  35", "success", " Autre fichier ? "}, 6, 18);
  t.transcript->show(atPrompt, true);
  EXPECT_EQ(t.written(), "\ntitle\n\nstatus  35\nsuccess\n");
  t.transcript->lineDone();
  // The five rows above the prompt scroll off in turn, then the prompt's.
  for (const char* row : {"", "title", "", "status  35", "success"}) scrollOff(*t.transcript, screen({row}, 24));
  scrollOff(*t.transcript, screen({" Autre fichier ? o"}, 24));
  t.transcript->finish(screen({"next"}, 2));
  EXPECT_EQ(t.written(), "\ntitle\n\nstatus  35\nsuccess\n Autre fichier ? o\nnext\n");
}

// A transcript that ends without its finish (the program ends abnormally)
// still writes what it holds.
TEST(PlainTranscript, WhatIsHeldGoesOutAtAnAbnormalEnd) {
  Transcript t;
  scrollOff(*t.transcript, screen({"held row"}, 24));
  ASSERT_TRUE(t.writes.empty());
  t.transcript.reset();
  EXPECT_EQ(t.written(), "held row\n");
}

// While a line is edited, the rows the edited line reaches are not final:
// a line typed past the right edge and erased back onto the prompt's row
// leaves that row written once, as it ends.
TEST(PlainTranscript, NoRowIsWrittenBeforeItIsFinalWhileALineIsEdited) {
  Transcript t;
  const std::string prompt = " Nom du fichier ? ";
  const std::string full = prompt + std::string(80 - prompt.size(), 'x');
  t.transcript->show(screen({"title", prompt}, 2, 19), true);  // the editing begins
  EXPECT_EQ(t.written(), "title\n");
  t.transcript->show(screen({"title", full, "xx"}, 3, 3), true);  // typed past the edge
  t.transcript->show(screen({"title", prompt + "ab"}, 2, 21), true);  // erased back to "ab"
  t.transcript->lineDone();
  t.transcript->finish(screen({"title", prompt + "ab", "after"}, 4));
  EXPECT_EQ(t.written(), "title\n" + prompt + "ab\nafter\n");
}

// Before the program waits for a stream's bytes, what is held goes out at
// once, whatever the clock, and the rows still on the screen (the count
// among them) stay until they are final.
TEST(PlainTranscript, BeforeAWaitWhatIsHeldGoesOutAndNothingElse) {
  Transcript t;
  t.transcript->show(screen({"title"}, 2), false);
  scrollOff(*t.transcript, screen({"a red message"}, 24));
  t.transcript->showBeforeWait();
  EXPECT_EQ(t.written(), "a red message\n");
  t.transcript->finish(screen({"status  1", "success"}, 3));
  EXPECT_EQ(t.written(), "a red message\nstatus  1\nsuccess\n");
}

}  // namespace
}  // namespace tleconv
