#pragma once
// JSON of plain records, keys in declaration order.
//
// A record lists its fields once:
//     struct Settings { int nLevel = 0; std::string strName;
//         template <class F> void fields(F&& f) { f("nLevel", nLevel); f("strName", strName); } };
// toJson() writes compact JSON in that order; fromJson() fills what it finds and returns false on
// malformed text or a value of the wrong type, leaving the record as it was.
#include <nlohmann/json.hpp>
#include <string>

namespace cb {

using Json = nlohmann::ordered_json;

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
