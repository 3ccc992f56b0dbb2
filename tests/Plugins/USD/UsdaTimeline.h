#pragma once
// What a USD text file of our writer says over time, read from its lines:
// the layer's metadata and every attribute's time samples by the path of
// its prim. The plug-in's reader keeps only an animated value's first
// sample, so the tests read the rest here; the scan relies on the writer's
// one statement per line and braces of prims on lines of their own.
// Beside it, the scene composed and evaluated at a time as a USD viewer
// does: references bring their target's prims, which the referencing
// prim's own opinions outweigh; samples interpolate linearly (tokens are
// held) and hold before the first and after the last; an invisible prim
// hides what is below it.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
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

// An attribute's opinions in one prim: a default value, time samples or
// both (the samples win at a time).
struct WrittenAttribute {
    std::string value;
    std::map<double, std::string> samples;
};

// A prim as written: its type, the prim its reference names, its
// attributes by name and its children's names in order.
struct WrittenPrim {
    std::string type;
    std::string reference;
    std::map<std::string, WrittenAttribute> attributes;
    std::vector<std::string> children;
};

struct Timeline {
    // Layer metadata by name, the value's text as written.
    std::map<std::string, std::string> metadata;
    // "/Scene/Panel_1.visibility" to its samples, frame to value text.
    std::map<std::string, std::map<double, std::string>> samples;
    // Every prim by its path; the layer's own root is "".
    std::map<std::string, WrittenPrim> prims;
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
    std::string pending, pendingType, pendingReference, attribute, attributeName;
    auto pathOf = [&]() {
        std::string path;
        for (const std::string& prim : prims)
            path += "/" + prim;
        return path;
    };
    timeline.prims[""];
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
            if (t == "}") {
                attribute.clear();
            } else if (std::regex_match(t, match, sampleLine)) {
                const double time = std::strtod(match[1].str().c_str(), nullptr);
                timeline.samples[attribute][time] = match[2];
                timeline.prims[pathOf()].attributes[attributeName].samples[time] = match[2];
            }
        } else if (std::regex_search(t, match, primLine)) {
            started = true;
            pending = match[3];
            pendingType = match[2].matched ? trimmed(match[2]) : std::string();
            pendingReference.clear();
        } else if (t == "{") {
            const std::string parent = pathOf();
            prims.push_back(pending);
            timeline.prims[parent].children.push_back(pending);
            WrittenPrim& prim = timeline.prims[pathOf()];
            prim.type = pendingType;
            prim.reference = pendingReference;
            pending.clear();
        } else if (t == "}") {
            if (!prims.empty())
                prims.pop_back();
        } else if (std::regex_match(t, match, samplesLine)) {
            attributeName = match[2].str();
            attribute = pathOf() + "." + attributeName;
        } else if (!pending.empty() && t.rfind("references = <", 0) == 0) {
            pendingReference = t.substr(14, t.find('>') - 14);
        } else if (pending.empty() && !prims.empty()) {
            // "[uniform ]type name = value", read without a regex: mesh
            // arrays make long lines.
            const size_t equals = t.find(" = ");
            const size_t space = equals == std::string::npos ? equals : t.rfind(' ', equals - 1);
            if (space != std::string::npos && space > 0)
                timeline.prims[pathOf()].attributes[t.substr(space + 1, equals - space - 1)].value =
                    t.substr(equals + 3);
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


// A prim as a viewer sees it once references are composed.
struct ComposedPrim {
    std::string name;
    std::string type;
    std::map<std::string, WrittenAttribute> attributes;
    std::vector<ComposedPrim> children;
};

// A stronger prim's opinions laid over a weaker one's of the same path:
// attribute by attribute, child by child.
inline void overlay(ComposedPrim& weaker, const ComposedPrim& stronger) {
    if (!stronger.type.empty())
        weaker.type = stronger.type;
    for (const auto& [name, attribute] : stronger.attributes)
        weaker.attributes[name] = attribute;
    for (const ComposedPrim& child : stronger.children) {
        auto same = std::find_if(weaker.children.begin(), weaker.children.end(),
                                 [&](const ComposedPrim& existing) { return existing.name == child.name; });
        if (same == weaker.children.end())
            weaker.children.push_back(child);
        else
            overlay(*same, child);
    }
}

// The prim at a path with what its references bring; a chain of
// references longer than the writer ever makes is cut.
inline ComposedPrim compose(const Timeline& timeline, const std::string& path, int depth = 0) {
    ComposedPrim composed;
    const auto found = timeline.prims.find(path);
    if (found == timeline.prims.end() || depth > 16)
        return composed;
    const WrittenPrim& prim = found->second;
    if (!prim.reference.empty())
        composed = compose(timeline, prim.reference, depth + 1);
    composed.name = path.substr(path.rfind('/') + 1);
    // The strongest opinion with a value wins: a prim's own attribute,
    // default or samples, replaces the referenced one.
    ComposedPrim own;
    own.type = prim.type;
    own.attributes = prim.attributes;
    for (const std::string& child : prim.children)
        own.children.push_back(compose(timeline, path + "/" + child, depth));
    overlay(composed, own);
    return composed;
}

// Every number in a value's text, in order.
inline std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end = nullptr;
            const double value = std::strtod(p, &end);
            if (end > p)
                out.push_back(value);
            p = end > p ? end : p + 1;
        } else {
            ++p;
        }
    }
    return out;
}

// A token's value at a time: samples hold.
inline std::string tokenAt(const WrittenAttribute& attribute, double time) {
    return attribute.samples.empty() ? attribute.value : heldAt(attribute.samples, time);
}

// A number's, tuple's or matrix's value at a time: samples interpolate
// linearly, element by element, between the two that bracket the time.
inline std::vector<double> numbersAt(const WrittenAttribute& attribute, double time) {
    const auto& samples = attribute.samples;
    if (samples.empty())
        return numbers(attribute.value);
    auto after = samples.upper_bound(time);
    if (after == samples.begin())
        return numbers(after->second);
    auto before = std::prev(after);
    if (after == samples.end() || before->first == time)
        return numbers(before->second);
    std::vector<double> a = numbers(before->second);
    const std::vector<double> b = numbers(after->second);
    const double f = (time - before->first) / (after->first - before->first);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] += (b[i] - a[i]) * f;
    return a;
}

// A 4x4 matrix as USD keeps it: rows, multiplying row vectors.
using UsdMatrix = std::array<double, 16>;

inline UsdMatrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

inline UsdMatrix multiply(const UsdMatrix& a, const UsdMatrix& b) {
    UsdMatrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[size_t(r * 4 + c)] += a[size_t(r * 4 + k)] * b[size_t(k * 4 + c)];
    return m;
}

// The prim's own transform at a time from the operations its
// xformOpOrder names; the last is applied to points first.
inline UsdMatrix localAt(const ComposedPrim& prim, double time) {
    UsdMatrix local = identity();
    const auto order = prim.attributes.find("xformOpOrder");
    if (order == prim.attributes.end())
        return local;
    const std::regex opName("\"(xformOp:[\\w:]+)\"");
    std::vector<std::string> ops;
    for (std::sregex_iterator it(order->second.value.begin(), order->second.value.end(), opName), end; it != end;
         ++it)
        ops.push_back((*it)[1]);
    for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
        const auto attribute = prim.attributes.find(*op);
        if (attribute == prim.attributes.end())
            continue;
        const std::vector<double> v = numbersAt(attribute->second, time);
        UsdMatrix m = identity();
        if (op->rfind("xformOp:transform", 0) == 0 && v.size() == 16)
            std::copy(v.begin(), v.end(), m.begin());
        else if (op->rfind("xformOp:scale", 0) == 0 && v.size() == 3)
            m[0] = v[0], m[5] = v[1], m[10] = v[2];
        else if (op->rfind("xformOp:translate", 0) == 0 && v.size() == 3)
            m[12] = v[0], m[13] = v[1], m[14] = v[2];
        local = multiply(local, m);
    }
    return local;
}

inline double determinant3(const UsdMatrix& m) {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// What a viewer shows at a time: a mesh or camera that is visible and not
// collapsed to a zero scale, a light that is visible and lights; with a
// camera's or light's values at that time (lens, colour, cone) by name.
struct Shown {
    std::string path;
    std::string type;
    UsdMatrix world;
    double intensity = 0.0;
    std::map<std::string, std::vector<double>> values;
};

// Every value of a camera or light at a time but its transform and
// visibility.
inline std::map<std::string, std::vector<double>> valuesAt(const ComposedPrim& prim, double time) {
    std::map<std::string, std::vector<double>> values;
    for (const auto& [name, attribute] : prim.attributes)
        if (name.rfind("xformOp", 0) != 0 && name != "visibility")
            values[name] = numbersAt(attribute, time);
    return values;
}

inline void collectShown(const ComposedPrim& prim, const std::string& path, const UsdMatrix& parent, double time,
                         std::vector<Shown>& out) {
    const auto visibility = prim.attributes.find("visibility");
    if (visibility != prim.attributes.end() && tokenAt(visibility->second, time) == "\"invisible\"")
        return;
    const UsdMatrix world = multiply(localAt(prim, time), parent);
    const bool light = prim.type.size() > 5 && prim.type.compare(prim.type.size() - 5, 5, "Light") == 0;
    if (light) {
        const auto intensity = prim.attributes.find("inputs:intensity");
        const std::vector<double> value =
            intensity == prim.attributes.end() ? std::vector<double>{1.0} : numbersAt(intensity->second, time);
        if (!value.empty() && value[0] > 0.0)
            out.push_back({path, prim.type, world, value[0], valuesAt(prim, time)});
    } else if (prim.type == "Mesh" && determinant3(world) != 0.0) {
        out.push_back({path, prim.type, world, 0.0, {}});
    } else if (prim.type == "Camera" && determinant3(world) != 0.0) {
        out.push_back({path, prim.type, world, 0.0, valuesAt(prim, time)});
    }
    for (const ComposedPrim& child : prim.children)
        collectShown(child, path + "/" + child.name, world, time, out);
}

inline std::vector<Shown> shownAt(const ComposedPrim& root, double time) {
    std::vector<Shown> out;
    for (const ComposedPrim& child : root.children)
        collectShown(child, "/" + child.name, identity(), time, out);
    return out;
}

} // namespace UsdaTimelineScan
