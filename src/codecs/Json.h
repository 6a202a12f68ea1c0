#pragma once
// JSON of plain records, keys in declaration order.
//
// A record lists its fields once:
//     struct Settings { int nLevel = 0; std::string strName;
//         template <class F> void fields(F&& f) { f("nLevel", nLevel); f("strName", strName); } };
// toJson() writes compact JSON in that order; fromJson() fills what it finds and returns false on
// malformed text or a value that does not fit its field, leaving the record as it was.
//
// A field may itself be a record (it nests as an object, its keys in its own order) or an
// enumeration (written as its integer value). Reading is strict: an integer field takes only a
// JSON integer within its type's range (never a fraction, an exponent form or a wrapped value), a
// boolean only true or false, an enumeration an integer of its underlying type.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace cb {

using Json = nlohmann::ordered_json;

// A type with a fields() visitor as above.
template <class T>
concept JsonRecord = requires(T& t) {
    t.fields([](const char*, auto&) {});
};

template <class Record>
std::string toJson(Record& record) {
    Json j = Json::object();
    record.fields([&](const char* key, auto& value) { j[key] = value; });
    return j.dump();
}

// One field's value, read strictly (see the top of this file). Throws Json::exception naming
// the key.
template <class BasicJson, class T>
void readJsonField(const BasicJson& j, const char* key, T& value) {
    using nlohmann::detail::out_of_range;
    using nlohmann::detail::type_error;
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            throw type_error::create(302, std::string(key) + " must be true or false, not " + j.dump(), &j);
        value = j.template get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        readJsonField(j, key, raw);
        value = static_cast<T>(raw);
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer())
            throw type_error::create(302, std::string(key) + " must be a whole number, not " + j.dump(), &j);
        bool fits;
        if (j.is_number_unsigned())
            fits = j.template get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max());
        else
            fits = j.template get<int64_t>() >= int64_t(std::numeric_limits<T>::min()) &&
                   (std::is_unsigned_v<T> || j.template get<int64_t>() <= int64_t(std::numeric_limits<T>::max()));
        if (!fits)
            throw out_of_range::create(406,
                                       std::string(key) + ": " + j.dump() + " is out of the range of a " +
                                           std::to_string(sizeof(T) * 8) + "-bit " +
                                           (std::is_signed_v<T> ? "integer" : "unsigned integer"),
                                       &j);
        value = T(j.is_number_unsigned() ? T(j.template get<uint64_t>()) : T(j.template get<int64_t>()));
    } else {
        j.get_to(value);
    }
}

// Fills `record` from a parsed JSON object; false (with `error` saying why) leaves it unchanged.
template <class Record>
[[nodiscard]] bool fromJson(const Json& j, Record& record, std::string* error = nullptr) {
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    Record copy = record;
    try {
        copy.fields([&](const char* key, auto& value) {
            auto it = j.find(key);
            if (it != j.end()) readJsonField(*it, key, value);
        });
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    record = std::move(copy);
    return true;
}

template <class Record>
[[nodiscard]] bool fromJson(const std::string& text, Record& record, std::string* error = nullptr) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return false;
    }
    return fromJson(j, record, error);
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
            if (it != j.end()) cb::readJsonField(*it, key, value);
        });
    }
};

}  // namespace nlohmann
