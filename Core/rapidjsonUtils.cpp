#include "Core/rapidjsonUtils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rapidjsonUtils {

namespace {

void addMember(rapidjson::Document& document, const char* key, rapidjson::Value& value) {
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    rapidjson::Value name(key, allocator); // copied: the caller's key need not outlive the call
    document.AddMember(name, value, allocator);
}

const rapidjson::Value* findMember(const rapidjson::Document& document, const char* key) {
    if (!document.IsObject()) {
        return nullptr;
    }
    const rapidjson::Value::ConstMemberIterator it = document.FindMember(key);
    return it == document.MemberEnd() ? nullptr : &it->value;
}

// The deepest nesting of arrays and objects in a JSON text, strings skipped.
// Stops counting once the limit is passed.
int nestingDepth(const std::string& text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    break;
                }
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Writes doubles in the shortest form that reads back as the same double and,
// among those, the one closest to it, laid out as RapidJSON lays out its own
// numbers (48.0, 0.001234, 1e-7, 1.5e21).
class ClosestShortestWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    explicit ClosestShortestWriter(rapidjson::StringBuffer& buffer) : Writer(buffer) {}

    bool Double(double d) {
        if (!std::isfinite(d)) {
            return false; // never reached: non-finite floats are stored as null
        }
        const std::string text = format(d);
        return RawValue(text.data(), text.size(), rapidjson::kNumberType);
    }

private:
    static std::string format(double d) {
        std::string out;
        if (std::signbit(d)) {
            out += '-';
            d = -d;
        }
        char buffer[64];
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), d, std::chars_format::scientific);
        const std::string scientific(buffer, r.ptr);
        const size_t e = scientific.find('e');
        std::string digits;
        for (size_t i = 0; i < e; ++i) {
            if (scientific[i] != '.') {
                digits += scientific[i];
            }
        }
        const int length = int(digits.size());
        const int kk = std::atoi(scientific.c_str() + e + 1) + 1; // 10^(kk-1) <= d < 10^kk
        const int k = kk - length;
        if (k >= 0 && kk <= 21) {
            out += digits + std::string(size_t(k), '0') + ".0";
        } else if (kk > 0 && kk <= 21) {
            out += digits.substr(0, size_t(kk)) + "." + digits.substr(size_t(kk));
        } else if (kk > -6 && kk <= 0) {
            out += "0." + std::string(size_t(-kk), '0') + digits;
        } else {
            out += digits.substr(0, 1);
            if (length > 1) {
                out += "." + digits.substr(1);
            }
            out += "e" + std::to_string(kk - 1);
        }
        return out;
    }
};

} // namespace

rapidjson::Value floatValue(float value) {
    rapidjson::Value v;
    if (std::isfinite(value)) {
        v.SetDouble(static_cast<double>(value));
    }
    return v;
}

void add_if_non_default(rapidjson::Document& document, const char* key, const int& value, const int& defaultValue) {
    if (value == defaultValue) {
        return;
    }
    rapidjson::Value v(value);
    addMember(document, key, v);
}

void add_if_non_default(rapidjson::Document& document, const char* key, const float& value, const float& defaultValue) {
    if (value == defaultValue) { // a NaN is never equal, so it is always written
        return;
    }
    rapidjson::Value v = floatValue(value);
    addMember(document, key, v);
}

void add_if_non_default(rapidjson::Document& document, const char* key, const bool& value, const bool& defaultValue) {
    if (value == defaultValue) {
        return;
    }
    rapidjson::Value v(value);
    addMember(document, key, v);
}

void add_if_non_default(rapidjson::Document& document, const char* key, const std::string& value,
                        const std::string& defaultValue) {
    if (value == defaultValue) {
        return;
    }
    rapidjson::Value v(value.data(), static_cast<rapidjson::SizeType>(value.size()), document.GetAllocator());
    addMember(document, key, v);
}

void add_array_if_non_default(rapidjson::Document& document, const char* key, const float* values,
                              const float* defaults, int count) {
    bool differs = false;
    for (int i = 0; i < count && !differs; ++i) {
        differs = !(values[i] == defaults[i]);
    }
    if (!differs) {
        return;
    }
    rapidjson::Value array(rapidjson::kArrayType);
    for (int i = 0; i < count; ++i) {
        array.PushBack(floatValue(values[i]), document.GetAllocator());
    }
    addMember(document, key, array);
}

int get_or(const rapidjson::Document& document, const char* key, const int& defaultValue) {
    const rapidjson::Value* v = findMember(document, key);
    return v && v->IsInt() ? v->GetInt() : defaultValue;
}

float get_or(const rapidjson::Document& document, const char* key, const float& defaultValue) {
    const rapidjson::Value* v = findMember(document, key);
    return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : defaultValue;
}

bool get_or(const rapidjson::Document& document, const char* key, const bool& defaultValue) {
    const rapidjson::Value* v = findMember(document, key);
    return v && v->IsBool() ? v->GetBool() : defaultValue;
}

std::string get_or(const rapidjson::Document& document, const char* key, const std::string& defaultValue) {
    const rapidjson::Value* v = findMember(document, key);
    return v && v->IsString() ? std::string(v->GetString()) : defaultValue; // cut at the first zero
}

void read_array(const rapidjson::Document& document, const char* key, float* out, const float* defaults, int count) {
    const rapidjson::Value* v = findMember(document, key);
    const bool isArray = v && v->IsArray();
    for (int i = 0; i < count; ++i) {
        if (isArray && static_cast<rapidjson::SizeType>(i) < v->Size() && (*v)[i].IsNumber()) {
            out[i] = static_cast<float>((*v)[i].GetDouble());
        } else {
            out[i] = defaults[i];
        }
    }
}

void read_exact_array(const rapidjson::Document& document, const char* key, float* out, const float* defaults,
                      int count) {
    const rapidjson::Value* v = findMember(document, key);
    const bool fits = v && v->IsArray() && v->Size() == static_cast<rapidjson::SizeType>(count);
    for (int i = 0; i < count; ++i) {
        out[i] = fits && (*v)[i].IsNumber() ? static_cast<float>((*v)[i].GetDouble()) : defaults[i];
    }
}

bool parseObject(rapidjson::Document& document, const std::string& text) {
    if (nestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        return false;
    }
    document.Parse(text.data(), text.size());
    return !document.HasParseError() && document.IsObject();
}

std::string toCompactText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    ClosestShortestWriter writer(buffer);
    if (!value.Accept(writer)) {
        return std::string(); // never half a text: an empty text does not parse
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

void makeObject(rapidjson::Document& document) { document.SetObject(); }

} // namespace rapidjsonUtils
