#pragma once
// Helpers by which every text-layer record writes a JSON key only when it
// differs from its default and reads a missing or mistyped key as its default.

#include <rapidjson/document.h>

#include <string>

namespace rapidjsonUtils {

// JSON nested deeper than this is refused before it reaches the recursive
// parser and writer; text-layer documents nest about six levels.
constexpr int kMaxJsonDepth = 64;

// Floats that JSON cannot hold (NaN, infinities) are written as null, which
// reads back as the default; the text always parses.
void add_if_non_default(rapidjson::Document& document, const char* key, const int& value, const int& defaultValue);
void add_if_non_default(rapidjson::Document& document, const char* key, const float& value, const float& defaultValue);
void add_if_non_default(rapidjson::Document& document, const char* key, const bool& value, const bool& defaultValue);
void add_if_non_default(rapidjson::Document& document, const char* key, const std::string& value,
                        const std::string& defaultValue);
void add_array_if_non_default(rapidjson::Document& document, const char* key, const float* values,
                              const float* defaults, int count);

int get_or(const rapidjson::Document& document, const char* key, const int& defaultValue);
float get_or(const rapidjson::Document& document, const char* key, const float& defaultValue);
bool get_or(const rapidjson::Document& document, const char* key, const bool& defaultValue);
std::string get_or(const rapidjson::Document& document, const char* key, const std::string& defaultValue);
void read_array(const rapidjson::Document& document, const char* key, float* out, const float* defaults, int count);

// Fills out only from an array of exactly count elements (an element that is
// not a number takes its default); anything else gives the whole defaults.
void read_exact_array(const rapidjson::Document& document, const char* key, float* out, const float* defaults,
                      int count);

// A JSON number for a float, widened to double; null when not finite.
rapidjson::Value floatValue(float value);

// Parses text whose root must be an object; false (document unusable) otherwise.
bool parseObject(rapidjson::Document& document, const std::string& text);
// The compact text of a value.
std::string toCompactText(const rapidjson::Value& value);
// A new document with an empty object as its root.
void makeObject(rapidjson::Document& document);

} // namespace rapidjsonUtils
