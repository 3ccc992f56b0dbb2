#pragma once
// printf-style formatting and small text helpers of the engine base.

#include <string>
#include <vector>

namespace G3D {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ASCII case mapping; other bytes are kept.
std::string toLower(const std::string& s);
std::string toUpper(const std::string& s);
// Splits at every occurrence of the separator; "" gives one empty part.
std::vector<std::string> stringSplit(const std::string& s, char separator);
bool beginsWith(const std::string& s, const std::string& prefix);
bool endsWith(const std::string& s, const std::string& suffix);

} // namespace G3D
