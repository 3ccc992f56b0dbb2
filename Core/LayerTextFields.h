#pragma once
// The field visitors shared by the text-layer records. Each record lists its
// fields once, in declaration order, in a template that a visitor walks:
// writing JSON, reading JSON, comparing, and importing from a PSD node all
// follow that one list, so they cannot drift apart.

#include "Base/PSDTextEngine.h"
#include "Core/rapidjsonUtils.h"

#include <cstddef>
#include <concepts>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>

namespace LayerTextFields {

// The entry of dictionary under key, or null.
inline const PTValue* findEntry(const PTValue::Dict& dictionary, const char* key) {
    const PTValue::Dict::const_iterator it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

// How a fixed-length float array is read from JSON: element by element with
// defaults for what is missing, or only from an array of exactly its length.
enum class ArrayRead { Lenient, Exact };

// Ties a record's field list to its data record, const or not.
template <class A, class Data>
concept DataOf = std::same_as<std::remove_const_t<A>, Data>;

// Writes each field that differs from the default record's.
struct JsonWriter {
    rapidjson::Document& document;

    template <class T>
    void field(const char* key, const char*, const T& value, const T& defaultValue) {
        rapidjsonUtils::add_if_non_default(document, key, value, defaultValue);
    }
    template <std::size_t N>
    void array(const char* key, const char*, const float (&values)[N], const float (&defaults)[N], ArrayRead) {
        rapidjsonUtils::add_array_if_non_default(document, key, values, defaults, int(N));
    }
    // Lists of records are written whenever not empty, each element's own object.
    template <class List>
    void records(const char* key, const List& list, const List&) {
        if (list.empty()) {
            return;
        }
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        rapidjson::Value array(rapidjson::kArrayType);
        for (const auto& element : list) {
            if (!element) {
                continue;
            }
            std::string text;
            element->streamOut(text);
            rapidjson::Document elementDocument;
            if (rapidjsonUtils::parseObject(elementDocument, text)) {
                array.PushBack(rapidjson::Value(elementDocument, allocator), allocator);
            }
        }
        document.AddMember(rapidjson::Value(key, allocator), array, allocator);
    }
    void strings(const char* key, const std::deque<std::string>& list, const std::deque<std::string>&) {
        if (list.empty()) {
            return;
        }
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        rapidjson::Value array(rapidjson::kArrayType);
        for (const std::string& s : list) {
            array.PushBack(rapidjson::Value(s.data(), rapidjson::SizeType(s.size()), allocator), allocator);
        }
        document.AddMember(rapidjson::Value(key, allocator), array, allocator);
    }
    void ints(const char* key, const std::deque<int>& list, const std::deque<int>&) {
        if (list.empty()) {
            return;
        }
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        rapidjson::Value array(rapidjson::kArrayType);
        for (int v : list) {
            array.PushBack(rapidjson::Value(v), allocator);
        }
        document.AddMember(rapidjson::Value(key, allocator), array, allocator);
    }
    // Single nested records are always written ("{}" when default).
    template <class T>
    void nested(const char* key, const std::shared_ptr<T>& record, const std::shared_ptr<T>&) {
        if (!record) {
            return;
        }
        std::string text;
        record->streamOut(text);
        rapidjson::Document nestedDocument;
        if (rapidjsonUtils::parseObject(nestedDocument, text)) {
            rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
            document.AddMember(rapidjson::Value(key, allocator), rapidjson::Value(nestedDocument, allocator),
                               allocator);
        }
    }
};

// Sets each field from its key, or to its default when the key is missing or unfit.
struct JsonReader {
    const rapidjson::Document& document;

    template <class T>
    void field(const char* key, const char*, T& value, const T& defaultValue) {
        value = rapidjsonUtils::get_or(document, key, defaultValue);
    }
    template <std::size_t N>
    void array(const char* key, const char*, float (&values)[N], const float (&defaults)[N], ArrayRead mode) {
        if (mode == ArrayRead::Lenient) {
            rapidjsonUtils::read_array(document, key, values, defaults, int(N));
        } else {
            rapidjsonUtils::read_exact_array(document, key, values, defaults, int(N));
        }
    }
    const rapidjson::Value* arrayMember(const char* key) const {
        const rapidjson::Value::ConstMemberIterator it = document.FindMember(key);
        return it != document.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
    }
    // A list key holding an array replaces the list; otherwise the list stays.
    template <class List>
    void records(const char* key, List& list, const List&) {
        const rapidjson::Value* array = arrayMember(key);
        if (!array) {
            return;
        }
        using Record = typename List::value_type::element_type;
        list.clear();
        for (const rapidjson::Value& element : array->GetArray()) {
            if (!element.IsObject()) {
                continue;
            }
            auto record = std::make_shared<Record>();
            record->streamIn(rapidjsonUtils::toCompactText(element));
            list.push_back(record);
        }
    }
    void strings(const char* key, std::deque<std::string>& list, const std::deque<std::string>&) {
        const rapidjson::Value* array = arrayMember(key);
        if (!array) {
            return;
        }
        list.clear();
        for (const rapidjson::Value& element : array->GetArray()) {
            if (element.IsString()) {
                list.push_back(std::string(element.GetString()));
            }
        }
    }
    // Run lengths are always emptied first, so an empty list survives a round trip.
    void ints(const char* key, std::deque<int>& list, const std::deque<int>&) {
        list.clear();
        const rapidjson::Value* array = arrayMember(key);
        if (!array) {
            return;
        }
        for (const rapidjson::Value& element : array->GetArray()) {
            if (element.IsInt()) {
                list.push_back(element.GetInt());
            }
        }
    }
    template <class T>
    void nested(const char* key, std::shared_ptr<T>& record, const std::shared_ptr<T>&) {
        const rapidjson::Value::ConstMemberIterator it = document.FindMember(key);
        if (it == document.MemberEnd() || !it->value.IsObject()) {
            return;
        }
        if (!record) {
            record = std::make_shared<T>();
        }
        record->streamIn(rapidjsonUtils::toCompactText(it->value));
    }
};

// Compares field by field; floats by ordinary equality (a NaN never equal).
struct Equal {
    bool equal = true;

    template <class T>
    void field(const char*, const char*, const T& a, const T& b) {
        equal = equal && a == b;
    }
    template <std::size_t N>
    void array(const char*, const char*, const float (&a)[N], const float (&b)[N], ArrayRead) {
        for (std::size_t i = 0; i < N; ++i) {
            equal = equal && a[i] == b[i];
        }
    }
    template <class List>
    void records(const char*, const List& a, const List& b) {
        if (!equal) {
            return;
        }
        if (a.size() != b.size()) {
            equal = false;
            return;
        }
        for (std::size_t i = 0; i < a.size() && equal; ++i) {
            if (!a[i] || !b[i]) {
                equal = !a[i] && !b[i];
            } else {
                equal = !(*a[i] != *b[i]);
            }
        }
    }
    template <class T>
    void strings(const char*, const T& a, const T& b) {
        equal = equal && a == b;
    }
    template <class T>
    void ints(const char*, const T& a, const T& b) {
        equal = equal && a == b;
    }
    template <class T>
    void nested(const char*, const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
        if (!equal) {
            return;
        }
        if (!a || !b) {
            equal = !a && !b;
        } else {
            equal = !(*a != *b);
        }
    }
};

// Converts the PSD entries a record's fields name; absent keys keep their values.
struct PsdReader {
    const PTValue::Dict& dictionary;

    const PTValue* find(const char* psdKey) const {
        if (!psdKey) {
            return nullptr;
        }
        const PTValue::Dict::const_iterator it = dictionary.find(psdKey);
        return it == dictionary.end() ? nullptr : &it->second;
    }
    void field(const char*, const char* psdKey, std::string& value, const std::string&) {
        if (const PTValue* node = find(psdKey)) {
            value = node->string;
        }
    }
    void field(const char*, const char* psdKey, int& value, const int&) {
        if (const PTValue* node = find(psdKey)) {
            value = std::atoi(node->string.c_str());
        }
    }
    void field(const char*, const char* psdKey, float& value, const float&) {
        if (const PTValue* node = find(psdKey)) {
            value = static_cast<float>(std::atof(node->string.c_str()));
        }
    }
    void field(const char*, const char* psdKey, bool& value, const bool&) {
        if (const PTValue* node = find(psdKey)) {
            value = node->toBool();
        }
    }
    template <std::size_t N>
    void array(const char*, const char* psdKey, float (&values)[N], const float (&)[N], ArrayRead) {
        if (const PTValue* node = find(psdKey)) {
            node->toFloats(values, int(N));
        }
    }
    // Lists and nested records sit at their own paths in the PSD tree; the
    // records import them by hand.
    template <class T>
    void records(const char*, T&, const T&) {}
    template <class T>
    void strings(const char*, T&, const T&) {}
    template <class T>
    void ints(const char*, T&, const T&) {}
    template <class T>
    void nested(const char*, T&, const T&) {}
};

// The JSON text of a record's fields, compared with a default record.
template <class Data>
void writeJson(const Data& data, std::string& out) {
    static const Data defaults;
    rapidjson::Document document;
    rapidjsonUtils::makeObject(document);
    JsonWriter writer{document};
    visitFields(data, defaults, writer);
    out = rapidjsonUtils::toCompactText(document);
}

// Reads a record's fields; a text that does not parse leaves them unchanged.
template <class Data>
void readJson(Data& data, const std::string& text) {
    rapidjson::Document document;
    if (!rapidjsonUtils::parseObject(document, text)) {
        return;
    }
    static const Data defaults;
    JsonReader reader{document};
    visitFields(data, defaults, reader);
}

template <class Data>
bool equalFields(const Data& a, const Data& b) {
    Equal compare;
    visitFields(a, b, compare);
    return compare.equal;
}

template <class Data>
void readPsdFields(Data& data, const PTValue::Dict& dictionary) {
    PsdReader reader{dictionary};
    visitFields(data, data, reader);
}

} // namespace LayerTextFields
