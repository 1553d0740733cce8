// The cost per value of the number text on real element set fields, beside
// the standard library's conversions of the same fields and values. One value
// per iteration, so the time per iteration is the time per value.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/extended.h"
#include "number_text/general_text.h"
#include "number_text/parse_number.h"
#include "number_text/picture.h"

namespace tleconv {
namespace {

// The fields of the bundled element sets, as the reader cuts them, and the
// values it makes of them.
struct Fields {
  std::vector<std::string> texts;  // every numeric field, as it stands in the line
  std::vector<double> epochs;
  std::vector<float> decays;
  std::vector<double> angles;
  std::vector<double> eccentricities;
  std::vector<double> meanMotions;
  std::vector<double> revolutions;
  std::vector<double> setNumbers;
};

std::string columns(const std::string& line, std::size_t first, std::size_t count) {
  return line.substr(first - 1, count);
}

double eccentricityOf(const std::string& digits) {
  double value = storeDouble(parseNumber(digits));
  for (std::size_t i = 0; i < digits.size(); ++i) value = storeDouble(static_cast<Extended>(value) / 10);
  return value;
}

const Fields& fields() {
  static const Fields loaded = [] {
    Fields f;
    std::ifstream in(TLECONV_SAMPLE_ELEMENTS);
    std::string name, line1, line2;
    while (std::getline(in, name) && std::getline(in, line1) && std::getline(in, line2)) {
      const std::string epoch = columns(line1, 19, 14);
      const std::string decay = columns(line1, 34, 10);
      const std::string setNumber = columns(line1, 65, 4);
      const std::string angles[] = {columns(line2, 9, 8), columns(line2, 18, 8), columns(line2, 35, 8),
                                    columns(line2, 44, 8)};
      const std::string eccentricity = columns(line2, 27, 7);
      const std::string motion = columns(line2, 53, 11);
      const std::string revolution = columns(line2, 64, 5);
      for (const std::string& text : {epoch, decay, setNumber, eccentricity, motion, revolution}) {
        f.texts.push_back(text);
      }
      for (const std::string& angle : angles) {
        f.texts.push_back(angle);
        f.angles.push_back(storeDouble(parseNumber(angle)));
      }
      f.epochs.push_back(storeDouble(parseNumber(epoch)));
      f.decays.push_back(storeSingle(parseNumber(decay)));
      f.eccentricities.push_back(eccentricityOf(eccentricity));
      f.meanMotions.push_back(storeDouble(parseNumber(motion)));
      f.revolutions.push_back(storeDouble(parseNumber(revolution)));
      f.setNumbers.push_back(storeDouble(parseNumber(setNumber)));
    }
    if (f.texts.empty()) {
      std::fprintf(stderr, "no element sets in %s\n", TLECONV_SAMPLE_ELEMENTS);
      std::exit(1);
    }
    return f;
  }();
  return loaded;
}

// Cycles through a list, one entry per call.
template <typename T>
class Cycle {
 public:
  explicit Cycle(const std::vector<T>& items) : items_(items) {}
  const T& next() {
    const T& item = items_[at_];
    if (++at_ == items_.size()) at_ = 0;
    return item;
  }

 private:
  const std::vector<T>& items_;
  std::size_t at_ = 0;
};

// --- Text to number -------------------------------------------------------

void BM_ParseNumber(benchmark::State& state) {
  Cycle<std::string> texts(fields().texts);
  for (auto _ : state) benchmark::DoNotOptimize(parseNumber(texts.next()));
}
BENCHMARK(BM_ParseNumber);

void BM_FromChars(benchmark::State& state) {
  // from_chars takes no leading blanks; they are cut off beforehand.
  std::vector<std::string> trimmed;
  for (const std::string& text : fields().texts) trimmed.push_back(text.substr(text.find_first_not_of(' ')));
  Cycle<std::string> texts(trimmed);
  for (auto _ : state) {
    const std::string& text = texts.next();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FromChars);

// The checksums parse every character of a line or a record on its own.
std::vector<std::string> singleCharacters() {
  std::vector<std::string> characters;
  std::ifstream in(TLECONV_SAMPLE_ELEMENTS);
  std::string line;
  while (std::getline(in, line)) {
    for (const char c : line) characters.emplace_back(1, c);
  }
  return characters;
}

void BM_ParseNumberCharacter(benchmark::State& state) {
  const std::vector<std::string> characters = singleCharacters();
  Cycle<std::string> cycle(characters);
  for (auto _ : state) benchmark::DoNotOptimize(parseNumber(cycle.next()));
}
BENCHMARK(BM_ParseNumberCharacter);

void BM_FromCharsCharacter(benchmark::State& state) {
  const std::vector<std::string> characters = singleCharacters();
  Cycle<std::string> cycle(characters);
  for (auto _ : state) {
    const std::string& text = cycle.next();
    double value = 0;
    std::from_chars(text.data(), text.data() + 1, value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FromCharsCharacter);

// --- Number to general text ----------------------------------------------

// The values of one kind, widened as formatGeneral receives them.
std::vector<Extended> valuesOf(int kind) {
  const Fields& f = fields();
  std::vector<Extended> values;
  switch (kind) {
    case 0: values.assign(f.eccentricities.begin(), f.eccentricities.end()); break;
    case 1: values.assign(f.decays.begin(), f.decays.end()); break;
    case 2: values.assign(f.angles.begin(), f.angles.end()); break;
    default: values.assign(f.setNumbers.begin(), f.setNumbers.end()); break;
  }
  return values;
}

void nameKinds(benchmark::internal::Benchmark* b) {
  b->ArgName("kind");
  for (int kind = 0; kind < 4; ++kind) b->Arg(kind);  // 0 eccentricity, 1 decay, 2 angle, 3 whole
}

void BM_FormatGeneral(benchmark::State& state) {
  const std::vector<Extended> values = valuesOf(static_cast<int>(state.range(0)));
  Cycle<Extended> cycle(values);
  for (auto _ : state) benchmark::DoNotOptimize(formatGeneral(cycle.next()));
}
BENCHMARK(BM_FormatGeneral)->Apply(nameKinds);

void BM_AppendGeneral(benchmark::State& state) {
  // Into a text that is reused, as the record writer builds its lines.
  const std::vector<Extended> values = valuesOf(static_cast<int>(state.range(0)));
  Cycle<Extended> cycle(values);
  Text line;
  line.reserve(64);
  for (auto _ : state) {
    line.clear();
    appendGeneralText(line, cycle.next());
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_AppendGeneral)->Apply(nameKinds);

void BM_ToCharsScientific(benchmark::State& state) {
  // The same values as doubles, 16 significant digits, into a buffer.
  const std::vector<Extended> values = valuesOf(static_cast<int>(state.range(0)));
  std::vector<double> doubles(values.begin(), values.end());
  Cycle<double> cycle(doubles);
  char buffer[32];
  for (auto _ : state) {
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, cycle.next(),
                                       std::chars_format::scientific, 15);
    benchmark::DoNotOptimize(written.ptr);
  }
}
BENCHMARK(BM_ToCharsScientific)->Apply(nameKinds);

// --- Number to picture ----------------------------------------------------

struct PictureUse {
  const char* picture;
  int decimals;
  const std::vector<double>* values;
};

PictureUse pictureUse(int which) {
  const Fields& f = fields();
  switch (which) {
    case 0: return {"######.########", 8, &f.epochs};
    case 1: return {"#####.####", 4, &f.angles};
    case 2: return {"####.#######", 7, &f.eccentricities};
    case 3: return {"#####.########", 8, &f.meanMotions};
    default: return {"#####", 0, &f.revolutions};
  }
}

void namePictures(benchmark::internal::Benchmark* b) {
  b->ArgName("picture");
  // 0 epoch, 1 angle, 2 eccentricity, 3 mean motion, 4 revolution number
  for (int which = 0; which < 5; ++which) b->Arg(which);
}

void BM_FormatPicture(benchmark::State& state) {
  const PictureUse use = pictureUse(static_cast<int>(state.range(0)));
  Cycle<double> cycle(*use.values);
  for (auto _ : state) benchmark::DoNotOptimize(formatPicture(use.picture, cycle.next()));
}
BENCHMARK(BM_FormatPicture)->Apply(namePictures);

void BM_ToCharsFixed(benchmark::State& state) {
  const PictureUse use = pictureUse(static_cast<int>(state.range(0)));
  Cycle<double> cycle(*use.values);
  char buffer[32];
  for (auto _ : state) {
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, cycle.next(), std::chars_format::fixed, use.decimals);
    benchmark::DoNotOptimize(written.ptr);
  }
}
BENCHMARK(BM_ToCharsFixed)->Apply(namePictures);

}  // namespace
}  // namespace tleconv

BENCHMARK_MAIN();
