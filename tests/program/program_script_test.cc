// The built program without a terminal: standard input's bytes are the keys
// and standard output gets the screen as plain text lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

namespace tleconv::testing {
namespace {

// Runs the built program in temporary folders with piped input and checks its exit status, its
// plain output and the AMSAT.ITK it leaves behind. The early tests and the table of difficult
// inputs count "Satellite: " lines and look for messages. The layout tests go further: setsOf
// splits the sample, convert runs the program on the unchanged sample for reference records, and
// renamedRecord rewrites those into the records a changed file should give. So those expected
// values depend on the program's own output for the three-line sample, and only names, catalog
// numbers and checksums are worked out here.
TEST(ProgramScript, AFileOnTheCommandLineWithoutATerminal) {
  TemporaryFolder folder;
  writeFile(folder.file("amateur.tle"), readFile(kSample));
  const auto outcome = runInFolder(kProgram, folder.path(), {"amateur.tle"}, "");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos) << "escape codes in the script output";
  EXPECT_NE(outcome.output.find(kTitle + "\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(kStatus + "  35\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(kSuccess + "\n"), std::string::npos);
  EXPECT_EQ(outcome.output.find(kNamePrompt), std::string::npos);
  EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 35);
  // A run also changes its input: the element file comes out with one CR LF more than went in.
  EXPECT_EQ(readFile(folder.file("amateur.tle")), readFile(kSample) + "\r\n");
}

TEST(ProgramScript, NamesAndAnswersFromAPipe) {
  TemporaryFolder folder;
  writeFile(folder.file("a.txt"), readFile(kSample));
  writeFile(folder.file("B.TXT"), readFile(kSample));
  // The keys are read as name, answer, name, answer: a.txt, o for another file, b.txt, n to stop.
  // The second name is typed in lower case though the file is B.TXT, so the lookup must ignore
  // case.
  const auto outcome = runInFolder(kProgram, folder.path(), {}, "a.txt\no\nb.txt\nn\n");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(countOf(outcome.output, kNamePrompt), 2) << outcome.output;
  // With no terminal to echo the keys, the program itself has to print the typed name after the
  // prompt.
  EXPECT_NE(outcome.output.find(kNamePrompt + " a.txt\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(kAnotherPrompt + " n\n"), std::string::npos);
  EXPECT_EQ(countOf(outcome.output, kSuccess), 2);
  // 35 records from each of the two files: the second conversion adds to AMSAT.ITK and does not
  // replace it.
  EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 70);
}

TEST(ProgramScript, CrLfAnswersCountOnce) {
  TemporaryFolder folder;
  writeFile(folder.file("a.txt"), readFile(kSample));
  // If the LF after a CR counted as a second Enter, the LF behind a.txt would already answer the
  // another-file prompt, before the n is read.
  const auto outcome = runInFolder(kProgram, folder.path(), {}, "a.txt\r\nn\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(countOf(outcome.output, kAnotherPrompt), 1) << outcome.output;
}

TEST(ProgramScript, TheEndOfStandardInputEndsThePromptNormally) {
  struct Case {
    const char* name;
    const char* input;
    int exitStatus;  // 1 once the missing-file message has been shown
  };
  // A name cut off before Enter is never looked up, so the second case ends with 0 although the
  // folder has no a.txt. The last two cases do finish a name, and the failure they show keeps the
  // status at 1 even though the input then runs out.
  constexpr Case kCases[] = {
      {"nothing at all", "", 0},
      {"a name without Enter", "a.txt", 0},
      {"a missing file and no answer", "missing.txt\n", 1},
      {"answers that never say o or n", "missing.txt\nyes\nmaybe\n", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const auto outcome = runInFolder(kProgram, folder.path(), {}, c.input, 20);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(outcome.signal, 0) << "the program hung or crashed";
    EXPECT_NE(outcome.output.find(kTitle), std::string::npos);
    EXPECT_TRUE(readFile(folder.file("AMSAT.ITK")).empty());
  }
}

TEST(ProgramScript, ArgumentsAreJoinedIntoOneFileName) {
  TemporaryFolder folder;
  // Neither "my" nor "elements.txt" exists in the folder, so the run can succeed only by joining
  // the two arguments with one blank.
  writeFile(folder.file("my elements.txt"), readFile(kSample));
  const auto outcome = runInFolder(kProgram, folder.path(), {"my", "elements.txt"}, "");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), 35) << outcome.output;
}

// Files and names that must end with the right message or a normal end, the
// exit status that tells whether a failure was shown, and AMSAT.ITK holding
// exactly what came before any failure.
TEST(ProgramScript, HostileFilesAndNames) {
  struct Case {
    const char* name;
    std::function<void(const TemporaryFolder&)> prepare;
    std::vector<std::string> arguments;
    std::string keys;
    // An empty message still searches for a line end, so the random-bytes case asks only that some
    // line was printed.
    std::string message;  // a line of the output
    int records;          // records in AMSAT.ITK afterwards
    int exitStatus;
  };
  // The longest file name that common file systems take. A lambda in the table captures it by
  // reference, so it has to be declared before the table and outlive it.
  const std::string longName(255, 'n');
  const Case kCases[] = {
      {"a file of only commas", [](const TemporaryFolder& f) { writeFile(f.file("commas"), std::string(1 << 20, ',')); },
       {"commas"}, "", kNoSets1, 0, 1},
      {"unclosed double quotes", [](const TemporaryFolder& f) { writeFile(f.file("quotes"), "\"ISS\r\n\"\"\"x\r\n\"abc"); },
       {"quotes"}, "", kFailure, 0, 1},
      {"a set, then an unclosed quote",
       [](const TemporaryFolder& f) { writeFile(f.file("late"), readFile(kSample) + "\"never closed\r\n"); },
       {"late"}, "", kFailure, 35, 1},
      {"a folder's name", [](const TemporaryFolder& f) { mkdir(f.file("folder").c_str(), 0755); }, {"folder"}, "",
       kMissing, 0, 1},
      {"a symbolic-link loop",
       [](const TemporaryFolder& f) {
         // The link targets are relative and so resolve inside the folder: loop-a leads to loop-b
         // and back, and opening either one can never reach a file.
         EXPECT_EQ(symlink("loop-b", f.file("loop-a").c_str()), 0);
         EXPECT_EQ(symlink("loop-a", f.file("loop-b").c_str()), 0);
       },
       {"loop-a"}, "", kMissing, 0, 1},
      {"a typed name of 300 bytes opens its first 255",
       [&](const TemporaryFolder& f) { writeFile(f.file(longName), readFile(kSample)); }, {},
       std::string(300, 'n') + "\nn\n", kStatus + "  35", 35, 0},
      {"a name with non-ASCII bytes",
       [](const TemporaryFolder& f) { writeFile(f.file("\xc3\xa9l\xc3\xa9ments \x82.tle"), readFile(kSample)); },
       {"\xc3\xa9l\xc3\xa9ments \x82.tle"}, "", kSuccess, 35, 0},
      {"AMSAT.ITK itself", [](const TemporaryFolder& f) { writeFile(f.file("AMSAT.ITK"), readFile(kSample)); },
       {"amsat.itk"}, "", kNoSets1, 0, 1},
      {"random bytes", [](const TemporaryFolder& f) {
         std::string bytes(1 << 20, '\0');
         std::uint32_t state = 2026;
         // A linear congruential generator with a fixed start, so a failure can be repeated with
         // the same bytes. The unsigned arithmetic wraps at 2^32, and the top byte is taken
         // because the low bits of such a generator repeat quickly. First step: 2026 * 1664525 +
         // 1013904223 wraps to 91264577, whose top byte is 5.
         for (char& b : bytes) b = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
         writeFile(f.file("random"), bytes);
       },
       {"random"}, "", "", 0, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    // Files are made in a folder of the case's own, so records of one case cannot add to the count
    // of the next.
    c.prepare(folder);
    const auto outcome = runInFolder(kProgram, folder.path(), c.arguments, c.keys, 60);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.errorOutput;
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_NE(outcome.output.find(c.message + "\n"), std::string::npos) << outcome.output;
    EXPECT_EQ(countOf(readFile(folder.file("AMSAT.ITK")), "Satellite: "), c.records);
  }
}

// Element files of the layouts downloads come in, made from the sample's sets.
struct SampleSet {
  std::string name;
  std::string line1;
  std::string line2;
  std::string catalog() const { return line1.substr(2, 5); }
};

std::vector<SampleSet> setsOf(const std::string& file) {
  std::vector<std::string> lines;
  // Lines are taken up to their CR LF, which is not kept. Text after the last CR LF is dropped.
  for (std::size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(file.substr(at, end - at));
  }
  std::vector<SampleSet> sets;
  // Takes three lines at a time and leaves out an incomplete group at the end: 7 lines give sets
  // at 0 and 3, as 6 + 2 is not below 7. Writing the test as i + 2 < size also avoids the unsigned
  // underflow that size - 2 would have on a short file.
  for (std::size_t i = 0; i + 2 < lines.size(); i += 3) sets.push_back({lines[i], lines[i + 1], lines[i + 2]});
  return sets;
}

// The records of an AMSAT.ITK, each with its empty closing line.
std::vector<std::string> recordsOf(const std::string& itk) {
  std::vector<std::string> records;
  // A record runs through the first empty line after its start, and the 4 bytes of CR LF CR LF
  // stay with it so that it can be compared byte for byte. A tail without that ending is not
  // returned.
  for (std::size_t at = 0, end; (end = itk.find("\r\n\r\n", at)) != std::string::npos; at = end + 4) {
    records.push_back(itk.substr(at, end + 4 - at));
  }
  return records;
}

// What a text adds to a record checksum: "-" 1, "+" 2, a digit its value.
int checksumPart(std::string_view text) {
  int sum = 0;
  // Letters, blanks and other characters add nothing: "AO-27" gives 1 + 2 + 7 = 10.
  for (const char c : text) sum += c == '-' ? 1 : c == '+' ? 2 : (c >= '0' && c <= '9') ? c - '0' : 0;
  return sum;
}

// A record of the three-line sample as a set of another name line and catalog
// number gives it: its first two lines changed and its checksum moved by the
// difference of the summed name lines and catalog texts.
std::string renamedRecord(const std::string& record, const SampleSet& set, std::string_view recordName,
                          std::string_view nameLine, std::string_view catalog) {
  // The record shows at most 14 characters of the name, so the old head must be cut the same way
  // to match and to have the right length for the splice below.
  const std::string oldHead = "Satellite: " + set.name.substr(0, 14) + "\r\nCatalog number: " + set.catalog() + "\r\n";
  EXPECT_TRUE(record.starts_with(oldHead)) << record;
  const std::size_t checksumAt = record.find("Checksum:");
  // The 9 skips "Checksum:"; stoi then passes over the padding blanks and stops at the CR.
  const int oldChecksum = std::stoi(record.substr(checksumAt + 9));
  // Whole name lines count, even what the record cuts off. For name AO-27 and catalog 22825, a set
  // that goes by its number changes the sum by -10 - 19 + 19 + 19 = +9.
  const int checksum =
      oldChecksum - checksumPart(set.name) - checksumPart(set.catalog()) + checksumPart(nameLine) + checksumPart(catalog);
  char checksumLine[32];
  // Must match the program's column layout exactly, since records are compared as whole strings. A
  // number of up to five digits makes 30 characters, which fit the buffer with the terminating
  // zero.
  std::snprintf(checksumLine, sizeof checksumLine, "Checksum:            %5d\r\n\r\n", checksum);
  // The text between the two head lines and the checksum is taken over unchanged, so a difference
  // there shows up as a failed comparison.
  return "Satellite: " + std::string(recordName) + "\r\nCatalog number: " + std::string(catalog) + "\r\n" +
         record.substr(oldHead.size(), checksumAt - oldHead.size()) + checksumLine;
}

struct Converted {
  ProgramOutcome outcome;
  std::vector<std::string> records;
};

// `tleconv FILE </dev/null` on a copy of the bytes in a fresh folder.
Converted convert(const std::string& bytes) {
  TemporaryFolder folder;
  writeFile(folder.file("elements.tle"), bytes);
  Converted converted{runInFolder(kProgram, folder.path(), {"elements.tle"}, ""), {}};
  // Read while the folder object is still in scope; callers get only the text.
  converted.records = recordsOf(readFile(folder.file("AMSAT.ITK")));
  return converted;
}

TEST(ProgramScript, TwoLineFilesOfEveryLayoutGiveTheSampleRecords) {
  const std::vector<SampleSet> sample = setsOf(readFile(kSample));
  const std::vector<std::string> sampleRecords = convert(readFile(kSample)).records;
  // Both counts stop the test when wrong, because the loops below index the two lists in step.
  ASSERT_EQ(sample.size(), 35u);
  ASSERT_EQ(sampleRecords.size(), 35u);

  // How each layout writes the set and names it; a set without a real name
  // goes by its catalog number.
  enum class Layout { kThreeLines, kNoName, kThreeLe, kBlankLineFirst };
  const auto write = [](const SampleSet& set, Layout layout) {
    // The two element lines are the same in the four layouts; only what comes before them differs.
    const std::string lines = set.line1 + "\r\n" + set.line2 + "\r\n";
    switch (layout) {
      case Layout::kThreeLines: return set.name + "\r\n" + lines;
      case Layout::kNoName: return lines;
      case Layout::kThreeLe: return "0 " + set.name + "\r\n" + lines;
      case Layout::kBlankLineFirst: return "\r\n" + lines;
    }
    return std::string();
  };
  const auto named = [](const SampleSet& set, Layout layout) {
    // The "0 " of a 3LE name line is not part of the name, so such a set is expected under its
    // plain name.
    return layout == Layout::kNoName || layout == Layout::kBlankLineFirst ? set.catalog() : set.name;
  };
  struct Case {
    const char* name;
    // The mixed case casts i % 4 to a Layout, so the set at 0 has three lines, 1 no name, 2 a "0 "
    // name and 3 a blank line first. It depends on the enumerators being numbered 0 to 3.
    std::function<Layout(std::size_t)> layoutOf;  // by the set's place in the file
  };
  const Case kCases[] = {
      {"without name lines", [](std::size_t) { return Layout::kNoName; }},
      {"3LE", [](std::size_t) { return Layout::kThreeLe; }},
      {"mixed", [](std::size_t i) { return static_cast<Layout>(i % 4); }},
      {"three lines, the last set without a name",
       [&](std::size_t i) { return i + 1 == sample.size() ? Layout::kNoName : Layout::kThreeLines; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string file;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < sample.size(); ++i) {
      const Layout layout = c.layoutOf(i);
      const std::string name = named(sample[i], layout);
      file += write(sample[i], layout);
      // The name is cut to 14 characters for the record but passed whole for the checksum.
      expected.push_back(renamedRecord(sampleRecords[i], sample[i], name.substr(0, 14), name, sample[i].catalog()));
    }
    const Converted converted = convert(file);
    EXPECT_NE(converted.outcome.output.find(" Nombre de satellites:  35\n"), std::string::npos)
        << converted.outcome.output;
    EXPECT_EQ(converted.outcome.output.find("checksum"), std::string::npos) << converted.outcome.output;
    // Comparing the whole lists also catches a missing, extra or misplaced record.
    EXPECT_EQ(converted.records, expected);
  }
}

TEST(ProgramScript, AlphaFiveSetsGiveTheirDecodedCatalogNumbers) {
  const std::vector<SampleSet> sample = setsOf(readFile(kSample));
  const std::vector<std::string> sampleRecords = convert(readFile(kSample)).records;
  const std::string alphaFive = readFile(std::string(TLECONV_EXAMPLES_DIR) + "/amateur-sample-alpha5.tle");
  ASSERT_EQ(sampleRecords.size(), 35u);
  // The sample renumbered from A0000 (100000) on, with names and without.
  std::string withoutNames;
  // Rebuilds the same file from the element lines alone, so both runs share the same Alpha-5
  // numbers.
  for (const SampleSet& set : setsOf(alphaFive)) withoutNames += set.line1 + "\r\n" + set.line2 + "\r\n";
  for (const bool names : {true, false}) {
    SCOPED_TRACE(names ? "with names" : "without names");
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < sample.size(); ++i) {
      const std::string catalog = std::to_string(100000 + i);
      // Without a name line the set goes by the decoded number, such as 100000, and not by the
      // A0000 written in the file.
      const std::string name = names ? sample[i].name : catalog;
      expected.push_back(renamedRecord(sampleRecords[i], sample[i], name.substr(0, 14), name, catalog));
    }
    const Converted converted = convert(names ? alphaFive : withoutNames);
    EXPECT_NE(converted.outcome.output.find(" Nombre de satellites:  35\n"), std::string::npos)
        << converted.outcome.output;
    EXPECT_EQ(converted.outcome.output.find("checksum"), std::string::npos) << converted.outcome.output;
    EXPECT_EQ(converted.records, expected);
  }
  // Checks one record against literal text, independently of renamedRecord.
  EXPECT_TRUE(convert(alphaFive).records.at(0).starts_with("Satellite: AO-27\r\nCatalog number: 100000\r\n"));
}

TEST(ProgramScript, FaultySetsWithoutARealNameShowTheNameTheyGoBy) {
  const std::vector<SampleSet> sample = setsOf(readFile(kSample));
  const std::vector<std::string> sampleRecords = convert(readFile(kSample)).records;
  const auto wrongCheckDigit = [](std::string line) {
    // Index 68 is column 69, the check digit of an element line. A 0 becomes 1 and anything else
    // becomes 0, so the digit is sure to differ from the right one.
    line[68] = line[68] == '0' ? '1' : '0';
    return line;
  };
  const SampleSet& a = sample[0];
  const SampleSet& b = sample[1];
  const SampleSet& c = sample[2];
  const std::string file =
      a.line1 + "\r\n" + a.line2 + " \r\n" +                     // no name, a trailing blank: rejected
      "0 " + b.name + "\r\n" + b.line1 + "\r\n" + wrongCheckDigit(b.line2) + "\r\n" +  // 3LE, marked
      c.line1 + "\r\n" + wrongCheckDigit(c.line2) + "\r\n" +     // no name, marked
      "1 A0003U" + a.line1.substr(8) + "\r\n2 A0003" + a.line2.substr(7, 61) + "\r\n";  // Alpha-5, line 2 of 68
  const Converted converted = convert(file);
  const std::string& shown = converted.outcome.output;
  // The first message starts on the status line, after the count.
  EXPECT_NE(shown.find(" Erreur de checksum 22825\n - suivant\n"), std::string::npos) << shown;
  // The wording tells the outcomes apart: a rejected set gets "Erreur" and "suivant", a marked one
  // "erreur" and "marqué". The 3LE set is named without its "0 ".
  EXPECT_NE(shown.find("\nerreur de checksum en AO-71 - marqu\u00e9\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nerreur de checksum en 41847 - marqu\u00e9\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nErreur de checksum 100003 - suivant\n"), std::string::npos) << shown;
  // Only the two marked sets leave records. The mark is passed in the record name but not in the
  // name line, because it does not count in the checksum; its "2-" would otherwise add 3.
  const std::vector<std::string> expected = {
      renamedRecord(sampleRecords[1], b, b.name + "         (erreur checksum 2-L)", b.name, b.catalog()),
      renamedRecord(sampleRecords[2], c, c.catalog() + "         (erreur checksum 2-L)", c.catalog(), c.catalog()),
  };
  EXPECT_EQ(converted.records, expected);
}

// A file-size limit is a full disk for AMSAT.ITK: error 61 goes to the
// general trap, and the records written before it stay. The signal that the
// limit sends must not end the program.
TEST(ProgramScript, AFileSizeLimitEndsTheConversionWithTheGeneralMessage) {
  TemporaryFolder whole;
  writeFile(whole.file("amateur.tle"), readFile(kSample));
  ASSERT_EQ(runInFolder(kProgram, whole.path(), {"amateur.tle"}, "").exitStatus, 0);
  // The full output of an unlimited run, against which the cut-off one is measured.
  const std::string allRecords = readFile(whole.file("AMSAT.ITK"));

  TemporaryFolder folder;
  writeFile(folder.file("amateur.tle"), readFile(kSample));
  ::signal(SIGXFSZ, SIG_DFL);  // the program starts with the signal's default action
  // 12 blocks: the element file and its appended empty line fit, all records do not.
  const auto outcome = runInFolder("/bin/sh", folder.path(),
                                   {"-c", "ulimit -f 12 && exec \"$0\" \"$@\"", kProgram, "amateur.tle"}, "");
  // The shell uses exec, so the program takes its place and a signal seen here is the program's
  // own. The program's path is passed as $0 and the file name as $@.
  EXPECT_EQ(outcome.signal, 0) << "ended by the file-size signal";
  EXPECT_EQ(outcome.exitStatus, 1);  // " Erreur " was shown
  EXPECT_NE(outcome.output.find("\n" + kFailure + "\n"), std::string::npos) << outcome.output;
  const std::string written = readFile(folder.file("AMSAT.ITK"));
  // At least one record must have been started, which shows that the limit struck during the
  // writing and not before it.
  EXPECT_GT(countOf(written, "Satellite: "), 0);
  EXPECT_LT(written.size(), allRecords.size());
  // What was written must be an exact beginning of the full output. The cut may fall inside a
  // record, so bytes are compared and not whole records.
  EXPECT_EQ(allRecords.substr(0, written.size()), written);
}

}  // namespace
}  // namespace tleconv::testing
