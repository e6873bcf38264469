// JSON for flat records: parsing with positions, reading typed fields with errors that name
// file, line and field, and a compact writer whose floats read back exactly.
//
// Built on nlohmann-json; include this header only where JSON is read or written.
//
// - JsonDocument::Parse keeps, besides the value tree, the line of every value, addressed by its
//   JSON pointer ("/Items/3/_Health"), so later checks can say where a bad value sits.
// - JsonRecord reads the fields of one object; the first failure is kept and every later read
//   returns false, so a loader can read all fields and test ok() once.
// - Error texts look like: levels.json:12: field "_Health": expected an integer, found a string
// - Documents nested deeper than 256 levels are refused (flat records never are).
#pragma once

#include "engine/platform/Status.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx {

// Appends one reference token to a JSON pointer, escaping '~' and '/'.
std::string JsonPointerChild(std::string_view parent, std::string_view token);
std::string JsonPointerChild(std::string_view parent, size_t index);
// Short name of a value's type for messages: "a string", "an integer", "an object" ...
const char* JsonTypeName(const nlohmann::json& value);

class JsonDocument {
public:
    // Parses text; fileName is used in messages. On a syntax error the message gives
    // "file:line:column: ..." and out is left empty.
    static Status Parse(std::string_view text, std::string fileName, JsonDocument& out);
    // Reads and parses a file given by a real path; messages name the path.
    static Status Load(const std::filesystem::path& file, JsonDocument& out);

    const nlohmann::json& Root() const { return root_; }
    const std::string& FileName() const { return fileName_; }
    // Line (1-based) where the value at pointer starts; 0 when there is no such value.
    int LineOf(std::string_view pointer) const;
    // "file:line" of the value at pointer, or "file" when the line is unknown.
    std::string Where(std::string_view pointer) const;
    // The value at a JSON pointer, or nullptr.
    const nlohmann::json* At(std::string_view pointer) const;

private:
    nlohmann::json root_;
    std::string fileName_;
    std::unordered_map<std::string, int> lines_;  // JSON pointer -> line of the value's start
};

// Reads the fields of one JSON object of a document.
class JsonRecord {
public:
    // The object at pointer in doc (the record fails at once when it is not an object).
    JsonRecord(const JsonDocument& doc, std::string pointer);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    Status status() const { return ok() ? Status::Ok() : Status::Fail(error_); }
    const std::string& Pointer() const { return pointer_; }
    // "file:line" of the record itself.
    std::string Where() const { return doc_->Where(pointer_); }

    bool Has(std::string_view field) const;
    // Required fields: false (and the record's error set) when missing or of the wrong type.
    bool Int(std::string_view field, int32_t& out);
    bool Float(std::string_view field, float& out);  // accepts integers too
    bool Bool(std::string_view field, bool& out);
    bool String(std::string_view field, std::string& out);
    // Optional fields: a missing field leaves out unchanged and returns true.
    bool OptionalInt(std::string_view field, int32_t& out);
    bool OptionalFloat(std::string_view field, float& out);
    bool OptionalBool(std::string_view field, bool& out);
    bool OptionalString(std::string_view field, std::string& out);
    // Fails naming the first field not in known (catches misspelt keys in authored data).
    bool OnlyFields(std::initializer_list<std::string_view> known);
    // Records a failure at a field (for checks the caller makes, e.g. a value out of range).
    bool Fail(std::string_view field, std::string_view problem);

    // The raw value of a field, or nullptr.
    const nlohmann::json* Field(std::string_view field) const;

private:
    bool Read(std::string_view field, bool optional, const nlohmann::json*& value);

    const JsonDocument* doc_;
    std::string pointer_;
    const nlohmann::json* object_ = nullptr;
    std::string error_;
};

// The records of the array at pointer (e.g. "/Items", or "" for a top-level array).
// Fails naming the file when the value is missing or not an array.
Status JsonRecords(const JsonDocument& doc, std::string_view arrayPointer, std::vector<JsonRecord>& out);

// A float as a JSON number that reads back to exactly the same float, always with a decimal
// point: 1 gives "1.0", 0.45f gives "0.45", 1e20f gives "1.0e+20". NaN and the infinities have
// no JSON number and are written as null.
std::string FormatJsonFloat(float value);
// A JSON string literal with quotes; bytes that are not UTF-8 become U+FFFD.
std::string FormatJsonString(std::string_view text);

// Builds one compact flat JSON object: {"a":1,"b":0.5,"c":"x"}, keys in call order.
class JsonObjectWriter {
public:
    JsonObjectWriter& Int(std::string_view key, int64_t value);
    JsonObjectWriter& Float(std::string_view key, float value);
    JsonObjectWriter& Bool(std::string_view key, bool value);
    JsonObjectWriter& String(std::string_view key, std::string_view value);
    // The finished object text; the writer can keep adding after this call.
    std::string Text() const { return body_ + "}"; }

private:
    void Key(std::string_view key);
    std::string body_ = "{";
};

}  // namespace vx
