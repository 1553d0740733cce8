#include "program/program_driver.h"

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "program/error_traps.h"
#include "base/errors.h"
#include "base/exit_status.h"
#include "base/system_reason.h"
#include "convert/conversion_pass.h"
#include "convert/dialogue_texts.h"
#include "program/command_line.h"

namespace tleconv {
namespace {

// The places of the driver's steps and of its traps; the conversion pass's
// lie between kPlaceConvert and kPlaceSummary.
enum Place : int {
  kPlaceStart = 100,
  kPlaceTitle = 200,
  kPlaceEmptyOutput = 400,
  kPlaceAskName = 600,
  kPlaceProbeExists = 700,
  kPlaceProbeWritable = 800,
  kPlaceConvert = 900,
  kPlaceSummary = 1000,
  kPlaceClosing = 1100,
  kPlaceAskAnother = 1300,
  kPlaceFinish = 1400,
  kPlaceMissingFileTrap = 1500,
  kPlaceWriteProtectedTrap = 1600,
  kPlaceGeneralTrap = 1700,
};
// The reason of a file without element sets.
constexpr std::string_view kNoSetsReason = "no element sets";

static_assert(kPlaceConvert < kFirstPassPlace && kLastPassPlace < kPlaceSummary,
              "every place is the place of one step");

// The driver's steps; each runs to its end or is left by a raised error.
enum class Step { kStart, kAskName, kProbe, kSummary, kClosing, kAskAnother, kFinish, kEnded };

class ProgramDriver {
 public:
  ProgramDriver(Console& console, ChannelTable& channels, std::vector<Text> namesInTurn)
      : console_(console), channels_(channels), namesInTurn_(std::move(namesInTurn)) {}

  int run() {
    Step step = Step::kStart;
    while (step != Step::kEnded) {
      try {
        step = runStep(step);
      } catch (const RaisedError& error) {
        step = trapped(error);
      } catch (const std::bad_alloc&) {
        step = trapped(RaisedError(kOutOfStringSpace, currentErrorPlace()));
      } catch (const KeysExhausted&) {
        // Standard input has ended while a key was awaited: the program ends
        // as its last step does.
        step = Step::kFinish;
      }
    }
    if (fatalReported_) return kExitFatal;
    return failureShown_ ? kExitFailureShown : kExitSuccess;
  }

 private:
  Step runStep(Step step) {
    switch (step) {
      case Step::kStart: return start();
      case Step::kAskName: return askName();
      case Step::kProbe: return probe();
      case Step::kSummary: return summary();
      case Step::kClosing: return closing();
      case Step::kAskAnother: return askAnother();
      case Step::kFinish: return finish();
      case Step::kEnded: break;
    }
    return Step::kEnded;
  }

  // The start: the title, the name from the command line, AMSAT.ITK emptied.
  Step start() {
    setErrorPlace(kPlaceStart);
    startProgram(trap_);
    setTrap(trap_, kPlaceGeneralTrap);
    count_ = 0;

    setErrorPlace(kPlaceTitle);
    console_.clearScreen();
    console_.setBackground(kBlue);
    console_.newLine();
    console_.writeText(kTitle);
    console_.newLine();
    console_.setBackground(kBlack);
    fileName_ = namesInTurn_.empty() ? console_.commandTail() : Text();
    nameFromCommandLine_ = true;
    nameGiven_ = true;

    // Emptied once per run, and held for the whole run, so that a second run
    // in the same folder never empties it or mixes its records in; every
    // file converted later appends to it. A FIFO's open waits for its reader:
    // the title is on the screen meanwhile.
    setErrorPlace(kPlaceEmptyOutput);
    if (channels_.namesStream(kOutputFileName)) console_.present();
    channels_.holdOwnFile(kOutputFileName);
    return fileName_.empty() ? Step::kAskName : Step::kProbe;
  }

  // The name prompt; the count starts again for the new file.
  Step askName() {
    setErrorPlace(kPlaceAskName);
    console_.newLine();
    if (namesInTurn_.empty()) {
      fileName_ = console_.promptLine(kNamePrompt);
    } else {
      // The next of the names given in turn, shown as though typed.
      fileName_ = namesInTurn_[nextInTurn_++];
      console_.showTypedLine(kNamePrompt, fileName_);
    }
    nameFromCommandLine_ = false;
    nameGiven_ = !namesInTurn_.empty();
    answer_.clear();
    count_ = 0;
    return Step::kProbe;
  }

  // The file exists, it can be written to (it gains CR LF), then the
  // conversion; each check has a trap of its own. Standard input and a
  // stream are read once, as their bytes come: they are opened once and
  // never written to.
  Step probe() {
    setErrorPlace(kPlaceProbeExists);
    setTrap(trap_, kPlaceMissingFileTrap);
    const bool standardInput = nameGiven_ && fileName_ == kStandardInputName;
    if (standardInput || channels_.namesStream(fileName_)) {
      // Its bytes may be long in coming (a FIFO waits for a writer): the
      // screen is shown as it stands while they are awaited.
      console_.presentBeforeWait();
      if (standardInput) {
        channels_.openStandardInput(kInputChannel);
      } else {
        channels_.openChannel(kInputChannel, fileName_, ChannelMode::Input);
      }
    } else {
      channels_.openChannel(kInputChannel, fileName_, ChannelMode::Input);
      channels_.closeAll();

      setErrorPlace(kPlaceProbeWritable);
      setTrap(trap_, kPlaceWriteProtectedTrap);
      channels_.openChannel(kInputChannel, fileName_, ChannelMode::Append);
      channels_.writeTo(kInputChannel, "");
      channels_.endLineOn(kInputChannel);
      channels_.closeAll();

      setErrorPlace(kPlaceConvert);
      setTrap(trap_, kPlaceGeneralTrap);
      channels_.openChannel(kInputChannel, fileName_, ChannelMode::Input);
    }

    setErrorPlace(kPlaceConvert);
    setTrap(trap_, kPlaceGeneralTrap);
    convertFile(console_, channels_, count_);
    return Step::kSummary;
  }

  // The summary: the two red lines of a file without sets, or the blue
  // success bar.
  Step summary() {
    setErrorPlace(kPlaceSummary);
    if (count_ == 0) {
      failureShown_ = true;
      try {
        addReason(fileName_, kNoSetsReason);
      } catch (const std::bad_alloc&) {
        // The line is left out.
      }
      redBar(kNoSetsFirst);
      redBar(kNoSetsSecond);
    } else {
      console_.setBackground(kBlue);
      console_.writeText(kSuccess);
      console_.setBackground(kBlack);
      console_.writeText(" ");
      console_.newLine();
    }
    return Step::kClosing;
  }

  // Where every trap continues: plain colours, all files closed, then the
  // end after a name from the command line, otherwise the question.
  Step closing() {
    setErrorPlace(kPlaceClosing);
    console_.setBackground(kBlack);
    channels_.closeAll();
    return nameFromCommandLine_ ? Step::kFinish : Step::kAskAnother;
  }

  // Another file? Only "O", "o", "N" and "n" answer the question.
  Step askAnother() {
    setErrorPlace(kPlaceAskAnother);
    if (namesInTurn_.empty()) {
      answer_ = console_.promptLine(kAnotherPrompt);
    } else {
      answer_.assign(1, nextInTurn_ < namesInTurn_.size() ? 'o' : 'n');
      console_.showTypedLine(kAnotherPrompt, answer_);
    }
    if (answer_ == "O" || answer_ == "o") return Step::kAskName;
    if (answer_ == "N" || answer_ == "n") return Step::kFinish;
    return Step::kAskAnother;
  }

  // The end: a new line, all files closed, the screen given back.
  Step finish() {
    setErrorPlace(kPlaceFinish);
    console_.newLine();
    channels_.closeAll();
    endProgram(console_, channels_, reasons_);
    return Step::kEnded;
  }

  // The line on standard error that says why a trap's message was shown:
  // the file the error names (else the one the failing step was about) and
  // the system's own reason (else the program's). Without memory for it the
  // line is left out; the dialogue goes on as it would without it.
  void addReason(const RaisedError& error) noexcept {
    try {
      addReasonOf(error);
    } catch (const std::bad_alloc&) {
    }
  }
  void addReasonOf(const RaisedError& error) {
    std::string_view name = error.fileName();
    if (name.empty()) name = error.place() == kPlaceEmptyOutput ? std::string_view(kOutputFileName) : fileName_;
    if (name.empty() && error.number() == kBadFileName) {
      reasons_ += "tleconv: no file name given\n";
      return;
    }
    if (error.systemCode() != 0) {
      addReason(name, systemReasonText(error.systemCode()));
    } else if (!error.causeText().empty()) {
      addReason(name, error.causeText());
    } else {
      addReason(name, errorNumberText(error.number()));
    }
  }
  void addReason(std::string_view name, std::string_view reason) {
    reasons_ += "tleconv: ";
    reasons_ += name;
    reasons_ += ": ";
    reasons_ += reason;
    reasons_ += '\n';
  }

  void redBar(std::string_view text) {
    console_.setBackground(kRed);
    console_.writeText(text);
    console_.setBackground(kBlack);
    console_.writeText(" ");
    console_.newLine();
  }

  // A raised error: the current trap's message, then the closing step; an
  // error that no trap can take ends the program with the fatal report.
  Step trapped(const RaisedError& error) {
    if (!catchError(trap_, error)) return fatal();
    try {
      runTrap(trap_.trapTarget);
      addReason(error);
      return resumeAtClosing();
    } catch (const RaisedError& inTrap) {
      catchError(trap_, inTrap);  // in the trap already: never caught
      return fatal();
    } catch (const std::bad_alloc&) {
      catchError(trap_, RaisedError(kOutOfStringSpace, currentErrorPlace()));
      return fatal();
    }
  }

  void runTrap(int target) {
    setErrorPlace(target);
    failureShown_ = true;  // every trap shows a failure message
    switch (target) {
      case kPlaceMissingFileTrap:
        redBar(kMissingFile);
        break;
      case kPlaceWriteProtectedTrap:
        redBar(kNotWritable);
        break;
      default:
        console_.setBackground(kRed);
        console_.newLine();
        console_.writeText(kGeneralFailure);
        console_.newLine();
        break;
    }
  }

  Step resumeAtClosing() {
    resumeAt(trap_, kPlaceClosing);
    return Step::kClosing;
  }

  Step fatal() {
    fatalReported_ = true;
    fatalReport(trap_, console_, channels_, reasons_);
    return Step::kEnded;
  }

  Console& console_;
  ChannelTable& channels_;
  ErrorTrap trap_;
  Text fileName_;
  Text answer_;                      // the last answer to the another-file prompt
  bool nameFromCommandLine_ = false;  // the name came from the command line: no other file
  bool nameGiven_ = false;            // the name came from the command line, alone or in turn
  float count_ = 0;
  std::vector<Text> namesInTurn_;  // names converted in turn, as though typed
  std::size_t nextInTurn_ = 0;
  bool failureShown_ = false;   // a failure message was shown
  std::string reasons_;         // why: a line for standard error per failure message
  bool fatalReported_ = false;  // the run ended in the fatal report
};

}  // namespace

int runProgram(Console& console, ChannelTable& channels, std::vector<Text> namesInTurn) {
  return ProgramDriver(console, channels, std::move(namesInTurn)).run();
}

}  // namespace tleconv
