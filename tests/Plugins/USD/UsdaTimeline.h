#pragma once
// What a USD text file of our writer says over time, read from its lines:
// the layer's metadata and every attribute's time samples by the path of
// its prim. The plug-in's reader keeps only an animated value's first
// sample, so the tests read the rest here; the scan relies on the writer's
// one statement per line and braces of prims on lines of their own.

#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace UsdaTimelineScan {

// The triples of a float3[] value as the reader keeps it: its numbers, one
// triple after another. Empty for any other shape.
template <class Value>
std::vector<std::array<double, 3>> triples(const Value& value) {
    std::vector<std::array<double, 3>> out;
    if (value.width != 3)
        return out;
    for (size_t at = 0; at + 3 <= value.numbers.size(); at += 3)
        out.push_back({value.numbers[at], value.numbers[at + 1], value.numbers[at + 2]});
    return out;
}

struct Timeline {
    // Layer metadata by name, the value's text as written.
    std::map<std::string, std::string> metadata;
    // "/Scene/Panel_1.visibility" to its samples, frame to value text.
    std::map<std::string, std::map<double, std::string>> samples;
};

inline std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

inline Timeline scan(const std::string& text) {
    Timeline timeline;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line); // the "#usda" header
    const std::regex metadataLine(R"(^(\w+) = (.*)$)");
    const std::regex primLine(R"re(^(def|over|class)( \w+)? "([^"]*)")re");
    const std::regex samplesLine(R"(^(uniform )?[\w\[\]]+ ([\w:]+)\.timeSamples = \{$)");
    const std::regex sampleLine(R"(^(-?[\d.]+): (.*?),?$)");
    bool inMetadata = false, started = false;
    std::vector<std::string> prims;
    std::string pending, attribute;
    std::smatch match;
    while (std::getline(in, line)) {
        const std::string t = trimmed(line);
        if (!started && t == "(") {
            inMetadata = started = true;
        } else if (inMetadata) {
            if (t == ")")
                inMetadata = false;
            else if (std::regex_match(t, match, metadataLine))
                timeline.metadata[match[1]] = match[2];
        } else if (!attribute.empty()) {
            if (t == "}")
                attribute.clear();
            else if (std::regex_match(t, match, sampleLine))
                timeline.samples[attribute][std::strtod(match[1].str().c_str(), nullptr)] = match[2];
        } else if (std::regex_search(t, match, primLine)) {
            started = true;
            pending = match[3];
        } else if (t == "{") {
            prims.push_back(pending);
            pending.clear();
        } else if (t == "}") {
            if (!prims.empty())
                prims.pop_back();
        } else if (std::regex_match(t, match, samplesLine)) {
            std::string path;
            for (const std::string& prim : prims)
                path += "/" + prim;
            attribute = path + "." + match[2].str();
        }
    }
    return timeline;
}

// A held value at a time: the last sample at or before it, or the first.
inline std::string heldAt(const std::map<double, std::string>& samples, double time) {
    if (samples.empty())
        return std::string();
    auto after = samples.upper_bound(time);
    return after == samples.begin() ? after->second : std::prev(after)->second;
}

// The first number of a tuple value such as "(1, 1, 1)".
inline double firstNumber(const std::string& value) {
    const size_t at = value.find_first_of("-0123456789.");
    return at == std::string::npos ? 0.0 : std::strtod(value.c_str() + at, nullptr);
}

// An interpolated value at a time, of its first numbers, held before the
// first and after the last sample.
inline double linearAt(const std::map<double, std::string>& samples, double time) {
    if (samples.empty())
        return 0.0;
    auto after = samples.upper_bound(time);
    if (after == samples.begin())
        return firstNumber(after->second);
    auto before = std::prev(after);
    if (after == samples.end() || before->first == time)
        return firstNumber(before->second);
    const double a = firstNumber(before->second), b = firstNumber(after->second);
    return a + (b - a) * (time - before->first) / (after->first - before->first);
}

} // namespace UsdaTimelineScan
