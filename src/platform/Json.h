#pragma once
// JSON of plain records, keys in declaration order.
//
// A record lists its fields once:
//     struct Settings { int nLevel = 0; std::string strName;
//         template <class F> void fields(F&& f) { f("nLevel", nLevel); f("strName", strName); } };
// toJson() writes compact JSON in that order; fromJson() fills what it finds and returns false on
// malformed text or a value of the wrong type, leaving the record as it was.
//
// A field may itself be a record (it nests as an object, its keys in its own order) or an
// enumeration (written as its integer value).
#include <nlohmann/json.hpp>
#include <string>

namespace cb {

using Json = nlohmann::ordered_json;

// A type with a fields() visitor as above.
template <class T>
concept JsonRecord = requires(T& t) { t.fields([](const char*, auto&) {}); };

template <class Record>
std::string toJson(Record& record) {
    Json j = Json::object();
    record.fields([&](const char* key, auto& value) { j[key] = value; });
    return j.dump();
}

template <class Record>
bool fromJson(const std::string& text, Record& record) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    Record copy = record;
    try {
        copy.fields([&](const char* key, auto& value) {
            auto it = j.find(key);
            if (it != j.end()) it->get_to(value);
        });
    } catch (const Json::exception&) {
        return false;
    }
    record = std::move(copy);
    return true;
}

}  // namespace cb

namespace nlohmann {

// Nested records: an object with the record's keys in declaration order; reading fills the keys
// present and refuses a value that is not an object.
template <cb::JsonRecord T>
struct adl_serializer<T> {
    template <class BasicJson>
    static void to_json(BasicJson& j, const T& record) {
        j = BasicJson::object();
        const_cast<T&>(record).fields([&](const char* key, auto& value) { j[key] = value; });
    }
    template <class BasicJson>
    static void from_json(const BasicJson& j, T& record) {
        if (!j.is_object())
            throw detail::type_error::create(302, std::string("a record needs an object, not ") + j.type_name(), &j);
        record.fields([&](const char* key, auto& value) {
            auto it = j.find(key);
            if (it != j.end()) it->get_to(value);
        });
    }
};

}  // namespace nlohmann
