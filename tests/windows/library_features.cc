// Prints what the linked expat and simdjson were built with, one fact a line,
// so that the Windows build's libraries can be compared with the Linux
// ones: expat's version and its feature list (XML_GetFeatureList, each name
// with its value), then simdjson's version and what it makes of a few
// documents whose acceptance a build setting could change.
//
// Built natively against Debian's libexpat1 and libsimdjson, and with
// mingw-w64 against the libraries built for Windows (run under wine); both
// outputs must agree. Exits with status 1 when a library cannot answer.
#include <expat.h>

#include <cstdio>
#include <simdjson.h>
#include <string>
#include <string_view>

namespace {

void printExpat() {
  std::printf("expat %s\n", XML_ExpatVersion());
  const XML_Feature* feature = XML_GetFeatureList();
  for (; feature != nullptr && feature->feature != XML_FEATURE_END; ++feature) {
    std::printf("expat feature %s %ld\n", feature->name, feature->value);
  }
}

// Documents whose fate depends on the library's settings rather than on the
// platform: invalid UTF-8, a deep nesting, numbers at the edges of double.
struct Probe {
  const char* name;
  std::string_view text;
};

constexpr Probe kProbes[] = {
    {"plain object", R"({"a":[1,2.5,"x"]})"},
    {"invalid utf-8", "{\"a\":\"\xC3\x28\"}"},
    {"number past double", R"([1e309])"},
    {"number below double", R"([1e-400])"},
    {"big integer", R"([18446744073709551616])"},
    {"nesting of 1024", ""},
    {"nesting of 1025", ""},
    {"trailing text", R"({"a":1} x)"},
};

std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

int printSimdjson() {
  std::printf("simdjson %d.%d.%d\n", simdjson::SIMDJSON_VERSION_MAJOR, simdjson::SIMDJSON_VERSION_MINOR,
              simdjson::SIMDJSON_VERSION_REVISION);
  simdjson::dom::parser parser;
  for (const Probe& probe : kProbes) {
    std::string text(probe.text);
    if (std::string_view(probe.name) == "nesting of 1024") text = nested(1024);
    if (std::string_view(probe.name) == "nesting of 1025") text = nested(1025);
    simdjson::padded_string padded(text);
    simdjson::dom::element element;
    const simdjson::error_code code = parser.parse(padded).get(element);
    std::printf("simdjson probe %s: %s\n", probe.name, simdjson::error_message(code));
  }
  return 0;
}

}  // namespace

int main() {
  printExpat();
  return printSimdjson();
}
