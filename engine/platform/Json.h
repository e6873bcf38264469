// JSON for flat records: parsing with positions, reading typed fields with errors that name
// file, line and field, and a compact writer whose floats read back exactly. Every data file of
// the game (unit records, armies, levels, the soldier body, scenarios, input scripts) is read
// through this header.
//
// Built on nlohmann-json, which stays inside Json.cpp: no type of the library appears here.
//
// - JsonDocument::Parse keeps, besides the value tree, the line of every value (one small entry
//   per value, so memory stays a small multiple of the text), so later checks can say where a
//   bad value sits; values are addressed by JSON pointer ("/Items/3/_Health").
// - JsonValue is a read-only view of one value with its place ("file:line"); a missing field or
//   element is a value that does not exist, never an error or an exception.
// - JsonRecord reads the fields of one object; the first failure is kept and every later read
//   returns false, so a loader can read all fields and test ok() once.
// - Error texts look like: levels.json:12: field "_Health": expected an integer, found a string
// - Documents nested deeper than 256 levels, texts over kMaxTextBytes and numbers beyond the
//   range of a double are refused (flat records never are any of these).
// - Errors are returned, never thrown.
#pragma once

#include "engine/platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

class JsonDocument;

// Appends one reference token to a JSON pointer, escaping '~' and '/'.
std::string JsonPointerChild(std::string_view parent, std::string_view token);
std::string JsonPointerChild(std::string_view parent, size_t index);

// One value of a parsed document. Cheap to copy; valid while its document lives and is not
// parsed into again. A default-made value, a missing field and an element past the end are
// values that do not exist: every query on them answers "no", 0 or "".
class JsonValue {
public:
    JsonValue() = default;

    bool Exists() const { return node_ != nullptr; }
    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;   // integer or decimal
    bool IsInteger() const;  // written without a fraction or exponent
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    // Short name of the type for messages: "a string", "an integer", "an object", ...;
    // "nothing" for a value that does not exist.
    const char* TypeName() const;

    bool GetBool() const;            // false unless a boolean
    double GetNumber() const;        // 0 unless a number
    int64_t GetInteger() const;      // 0 unless an integer within 64 bits
    std::string GetString() const;   // "" unless a string

    // Elements of an array or members of an object; 0 for anything else.
    size_t Size() const;
    // An array's element, or a value that does not exist.
    JsonValue Element(size_t index) const;
    // An object's member, or a value that does not exist.
    JsonValue Member(std::string_view key) const;
    // An object's member names (in the document's sorted order); empty for anything else.
    std::vector<std::string> Keys() const;

    // The value's JSON pointer ("" for the root), its line (0 when unknown) and "file:line".
    const std::string& Pointer() const { return pointer_; }
    int Line() const;
    std::string Where() const;
    // The value as compact JSON text, for messages ("" for a value that does not exist).
    std::string Text() const;

private:
    friend class JsonDocument;
    friend struct JsonAccess;  // Json.cpp's way to the library value
    JsonValue(const JsonDocument* doc, const void* node, std::string pointer)
        : doc_(doc), node_(node), pointer_(std::move(pointer)) {}

    const JsonDocument* doc_ = nullptr;
    const void* node_ = nullptr;  // the library's value, seen only by Json.cpp
    std::string pointer_;
};

class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    // Largest text Parse and Load accept (every data file of the game is far smaller).
    static constexpr size_t kMaxTextBytes = size_t(1) << 20;

    // Parses text; fileName is used in messages. On a syntax error the message gives
    // "file:line:column: ..." and out is left empty. A text over maxBytes is refused unread (a
    // reader of larger files, such as saved sandbox scenes, names its own cap).
    static Status Parse(std::string_view text, std::string fileName, JsonDocument& out,
                        size_t maxBytes = kMaxTextBytes);
    // Reads and parses a file given by a real path; messages name the path.
    static Status Load(const std::filesystem::path& file, JsonDocument& out);

    // The top-level value (null for an empty document).
    JsonValue Root() const;
    // The value at a JSON pointer; a value that does not exist when there is none.
    JsonValue At(std::string_view pointer) const;
    const std::string& FileName() const { return fileName_; }
    // Line (1-based) where the value at pointer starts; 0 when there is no such value.
    int LineOf(std::string_view pointer) const;
    // "file:line" of the value at pointer, or "file" when the line is unknown.
    std::string Where(std::string_view pointer) const;

private:
    friend class JsonValue;
    int LineOfNode(const void* node) const;

    struct Tree;                  // the library's value tree (Json.cpp)
    std::unique_ptr<Tree> tree_;
    std::string fileName_;
    // (value, line of its start), sorted by value address; a repeated key's value has more than
    // one entry and the last is its kept place.
    std::vector<std::pair<const void*, int>> lines_;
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
    // A list of exactly `count` numbers ([x, y, z] and the like).
    bool Floats(std::string_view field, float* out, size_t count);
    // A list of numbers, or of strings, of any length.
    bool FloatList(std::string_view field, std::vector<float>& out);
    bool StringList(std::string_view field, std::vector<std::string>& out);
    // A list of objects, one record each (an element that is no object fails its record).
    bool Records(std::string_view field, std::vector<JsonRecord>& out);
    // Optional fields: a missing field leaves out unchanged and returns true.
    bool OptionalInt(std::string_view field, int32_t& out);
    bool OptionalFloat(std::string_view field, float& out);
    bool OptionalBool(std::string_view field, bool& out);
    bool OptionalString(std::string_view field, std::string& out);
    bool OptionalFloats(std::string_view field, float* out, size_t count);
    // Fails naming the first field not in known (catches misspelt keys in authored data).
    bool OnlyFields(std::initializer_list<std::string_view> known);
    // Records a failure at a field (for checks the caller makes, e.g. a value out of range).
    bool Fail(std::string_view field, std::string_view problem);

    // The record of an object field. A missing field fails this record (naming the field), and
    // the returned record reports the same error.
    JsonRecord Child(std::string_view field);
    // The raw value of a field; a value that does not exist when the field is absent.
    JsonValue Field(std::string_view field) const;

private:
    JsonRecord(const JsonDocument& doc, std::string pointer, std::string error);
    bool Read(std::string_view field, bool optional, JsonValue& value);

    const JsonDocument* doc_;
    std::string pointer_;
    JsonValue object_;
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
