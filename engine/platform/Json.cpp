#include "engine/platform/Json.h"

#include "engine/platform/DataDirectory.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace vx {

using nlohmann::json;

struct JsonDocument::Tree {
    json root;
};

// The library value behind a JsonValue; nullptr for a value that does not exist.
struct JsonAccess {
    static const json* Node(const JsonValue& v) { return static_cast<const json*>(v.node_); }
    static JsonValue Make(const JsonDocument* doc, const json* node, std::string pointer) {
        return JsonValue(doc, node, std::move(pointer));
    }
};

namespace {

const char* TypeNameOf(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a decimal number";
        default: return "an unsupported value";
    }
}

// Undoes a JSON pointer token's escapes ("~1" is '/', "~0" is '~').
std::string UnescapeToken(std::string_view token) {
    std::string out;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
            out += token[i + 1] == '1' ? '/' : '~';
            ++i;
        } else {
            out += token[i];
        }
    }
    return out;
}

// Line and column (1-based) of a byte offset.
void LineColumn(std::string_view text, size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Nesting deeper than this is refused: the line walk below is recursive, and no record needs it.
constexpr int kMaxDepth = 256;

// Builds the value tree from the library's parse events. Syntax errors and numbers beyond the
// range of a double are kept (byte offset and reason) and stop the parse; nothing is thrown.
class TreeBuilder {
public:
    explicit TreeBuilder(json& root) : root_(root) {}

    bool null() { return Put(json(nullptr)) != nullptr; }
    bool boolean(bool v) { return Put(json(v)) != nullptr; }
    bool number_integer(json::number_integer_t v) { return Put(json(v)) != nullptr; }
    bool number_unsigned(json::number_unsigned_t v) { return Put(json(v)) != nullptr; }
    bool number_float(json::number_float_t v, const json::string_t&) { return Put(json(v)) != nullptr; }
    bool string(json::string_t& v) { return Put(json(std::move(v))) != nullptr; }
    bool binary(json::binary_t&) { return Fail(0, "binary values are not JSON text"); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool key(json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const json::exception& e) {
        std::string what = e.what();
        if (e.id == 406) {
            // "number overflow parsing '1e999'"
            const size_t quote = what.find('\'');
            what = "number out of range " + (quote == std::string::npos ? std::string() : what.substr(quote)) +
                   " (expected a number within the range of a double)";
        } else {
            // Drop "[json.exception.parse_error.101] parse error at line L, column C: "; our own
            // position replaces it.
            const size_t column = what.find("column ");
            const size_t colon = column == std::string::npos ? what.find("] ") : what.find(": ", column);
            if (colon != std::string::npos) what = what.substr(colon + 2);
        }
        return Fail(position, std::move(what));
    }

    bool failed() const { return failed_; }
    bool tooDeep() const { return tooDeep_; }
    size_t errorByte() const { return errorByte_; }
    const std::string& problem() const { return problem_; }

private:
    // Places a value: the root, the next element of the open array or the member named by the
    // last key of the open object (a repeated key keeps its last value).
    json* Put(json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.get_ref<json::array_t&>().push_back(std::move(value));
            return &parent.get_ref<json::array_t&>().back();
        }
        json& slot = parent.get_ref<json::object_t&>()[key_];
        slot = std::move(value);
        return &slot;
    }
    bool Open(json&& container) {
        if (stack_.size() > static_cast<size_t>(kMaxDepth)) {
            tooDeep_ = true;
            return Fail(0, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        json* placed = Put(std::move(container));
        stack_.push_back(placed);
        return true;
    }
    bool Close() {
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }
    bool Fail(size_t byte, std::string problem) {
        failed_ = true;
        errorByte_ = byte;
        problem_ = std::move(problem);
        return false;
    }

    json& root_;
    std::vector<json*> stack_;  // the open arrays and objects, innermost last
    std::string key_;
    bool failed_ = false;
    bool tooDeep_ = false;
    size_t errorByte_ = 0;
    std::string problem_;
};

// Line (1-based) of the first byte that opens a container more than kMaxDepth levels deep.
int TooDeepLine(std::string_view text) {
    int line = 1, depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth + 1) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return line;
}

// Walks a text that is known to be valid JSON alongside its value tree and records the start
// line of every value under the value's address: one small entry per value, whatever the
// length of its keys or its place.
class LineIndexer {
public:
    using Entry = std::pair<const void*, int>;
    LineIndexer(std::string_view text, std::vector<Entry>& lines) : text_(text), lines_(lines) {}

    void Run(const json& root) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // UTF-8 byte order mark
        SkipSpace();
        Value(&root);
        // A repeated key's value is met more than once; the last place is the value kept.
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const Entry& a, const Entry& b) { return std::less<const void*>()(a.first, b.first); });
    }

private:
    void SkipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') ++line_;
            else if (c != ' ' && c != '\t' && c != '\r') break;
            ++pos_;
        }
    }

    // Returns the raw string literal (with quotes) starting at pos_ and moves past it.
    std::string_view StringLiteral() {
        size_t start = pos_++;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            if (text_[pos_] == '\\') ++pos_;
            ++pos_;
        }
        ++pos_;
        return text_.substr(start, std::min(pos_, text_.size()) - start);
    }

    // node is the tree's value for the text at pos_, or nullptr where the two part (the
    // earlier values of a repeated key).
    void Value(const json* node) {
        if (node) lines_.emplace_back(node, line_);
        if (pos_ >= text_.size()) return;
        char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            SkipSpace();
            const bool object = node && node->is_object();
            while (pos_ < text_.size() && text_[pos_] != '}') {
                const std::string_view literal = StringLiteral();
                const json* child = nullptr;
                if (object) {
                    const json key = json::parse(literal, nullptr, /*allow_exceptions=*/false);
                    if (key.is_string()) {
                        auto it = node->find(key.get_ref<const std::string&>());
                        if (it != node->end()) child = &*it;
                    }
                }
                SkipSpace();
                ++pos_;  // ':'
                SkipSpace();
                Value(child);
                SkipSpace();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    SkipSpace();
                }
            }
            ++pos_;
        } else if (c == '[') {
            ++pos_;
            SkipSpace();
            size_t index = 0;
            while (pos_ < text_.size() && text_[pos_] != ']') {
                const json* child = node && node->is_array() && index < node->size() ? &(*node)[index] : nullptr;
                ++index;
                Value(child);
                SkipSpace();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    SkipSpace();
                }
            }
            ++pos_;
        } else if (c == '"') {
            StringLiteral();
        } else {
            while (pos_ < text_.size() && std::string_view(",]} \t\r\n").find(text_[pos_]) == std::string_view::npos)
                ++pos_;
        }
    }

    std::string_view text_;
    std::vector<Entry>& lines_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pointers and names

std::string JsonPointerChild(std::string_view parent, std::string_view token) {
    std::string out(parent);
    out += '/';
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string JsonPointerChild(std::string_view parent, size_t index) {
    return std::string(parent) + "/" + std::to_string(index);
}

// ---------------------------------------------------------------------------------------------
// JsonValue

bool JsonValue::IsNull() const { return node_ && JsonAccess::Node(*this)->is_null(); }
bool JsonValue::IsBool() const { return node_ && JsonAccess::Node(*this)->is_boolean(); }
bool JsonValue::IsNumber() const { return node_ && JsonAccess::Node(*this)->is_number(); }
bool JsonValue::IsInteger() const { return node_ && JsonAccess::Node(*this)->is_number_integer(); }
bool JsonValue::IsString() const { return node_ && JsonAccess::Node(*this)->is_string(); }
bool JsonValue::IsArray() const { return node_ && JsonAccess::Node(*this)->is_array(); }
bool JsonValue::IsObject() const { return node_ && JsonAccess::Node(*this)->is_object(); }

const char* JsonValue::TypeName() const { return node_ ? TypeNameOf(*JsonAccess::Node(*this)) : "nothing"; }

bool JsonValue::GetBool() const { return IsBool() && JsonAccess::Node(*this)->get<bool>(); }

double JsonValue::GetNumber() const { return IsNumber() ? JsonAccess::Node(*this)->get<double>() : 0.0; }

int64_t JsonValue::GetInteger() const {
    const json* v = JsonAccess::Node(*this);
    if (!v || !v->is_number_integer()) return 0;
    if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) return 0;
    return v->get<int64_t>();
}

std::string JsonValue::GetString() const { return IsString() ? JsonAccess::Node(*this)->get<std::string>() : ""; }

size_t JsonValue::Size() const { return IsArray() || IsObject() ? JsonAccess::Node(*this)->size() : 0; }

JsonValue JsonValue::Element(size_t index) const {
    if (!IsArray() || index >= Size()) return {};
    return JsonValue(doc_, &(*JsonAccess::Node(*this))[index], JsonPointerChild(pointer_, index));
}

JsonValue JsonValue::Member(std::string_view key) const {
    if (!IsObject()) return {};
    const json& object = *JsonAccess::Node(*this);
    auto it = object.find(key);
    if (it == object.end()) return {};
    return JsonValue(doc_, &*it, JsonPointerChild(pointer_, key));
}

std::vector<std::string> JsonValue::Keys() const {
    std::vector<std::string> keys;
    if (!IsObject()) return keys;
    for (const auto& [key, value] : JsonAccess::Node(*this)->items()) keys.push_back(key);
    return keys;
}

int JsonValue::Line() const { return doc_ && node_ ? doc_->LineOfNode(node_) : 0; }

std::string JsonValue::Where() const {
    if (!doc_) return std::string();
    const int line = Line();
    return line > 0 ? doc_->FileName() + ":" + std::to_string(line) : doc_->FileName();
}

std::string JsonValue::Text() const {
    return node_ ? JsonAccess::Node(*this)->dump(-1, ' ', false, json::error_handler_t::replace) : std::string();
}

// ---------------------------------------------------------------------------------------------
// JsonDocument

JsonDocument::JsonDocument() : tree_(std::make_unique<Tree>()) {}
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

Status JsonDocument::Parse(std::string_view text, std::string fileName, JsonDocument& out, size_t maxBytes) {
    out = JsonDocument();
    out.fileName_ = std::move(fileName);
    auto fail = [&](std::string problem) {
        std::string name = out.fileName_;
        out = JsonDocument();
        return Status::Fail(name + ":" + problem);
    };
    if (text.size() > maxBytes)
        return fail(" " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(maxBytes) +
                    " such a file may have");
    TreeBuilder builder(out.tree_->root);
    bool parsed = false;
    try {
        parsed = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, /*strict=*/true);
    } catch (const std::exception& e) {
        // The library reports its errors through the builder; anything else (no memory) is
        // still an error of this file, never an exception out of this function.
        return fail(" cannot parse: " + std::string(e.what()));
    }
    if (!parsed || builder.failed()) {
        if (builder.tooDeep()) return fail(std::to_string(TooDeepLine(text)) + ": " + builder.problem());
        int line = 0, column = 0;
        // The error's byte is the 1-based index of the last character read.
        const size_t byte = builder.errorByte();
        LineColumn(text, byte > 0 ? byte - 1 : 0, line, column);
        return fail(std::to_string(line) + ":" + std::to_string(column) + ": " +
                    (builder.problem().empty() ? std::string("not valid JSON") : builder.problem()));
    }
    LineIndexer(text, out.lines_).Run(out.tree_->root);
    return Status::Ok();
}

Status JsonDocument::Load(const std::filesystem::path& file, JsonDocument& out) {
    std::string text;
    if (Status s = ReadWholeFile(file, text, kMaxTextBytes); !s) {
        out = JsonDocument();
        return s;
    }
    return Parse(text, file.string(), out);
}

int JsonDocument::LineOfNode(const void* node) const {
    // The last entry of a node is its kept place (see LineIndexer).
    auto it = std::upper_bound(lines_.begin(), lines_.end(), node, [](const void* n, const std::pair<const void*, int>& e) {
        return std::less<const void*>()(n, e.first);
    });
    if (it == lines_.begin() || std::prev(it)->first != node) return 0;
    return std::prev(it)->second;
}

int JsonDocument::LineOf(std::string_view pointer) const {
    const JsonValue v = At(pointer);
    return v.Exists() ? LineOfNode(v.node_) : 0;
}

std::string JsonDocument::Where(std::string_view pointer) const {
    int line = LineOf(pointer);
    return line > 0 ? fileName_ + ":" + std::to_string(line) : fileName_;
}

JsonValue JsonDocument::Root() const {
    if (!tree_) return {};
    return JsonAccess::Make(this, &tree_->root, "");
}

JsonValue JsonDocument::At(std::string_view pointer) const {
    JsonValue v = Root();
    if (!pointer.empty() && pointer.front() != '/') return {};
    while (!pointer.empty() && v.Exists()) {
        pointer.remove_prefix(1);  // the '/'
        const size_t end = std::min(pointer.find('/'), pointer.size());
        const std::string token = UnescapeToken(pointer.substr(0, end));
        pointer.remove_prefix(end);
        if (v.IsObject()) {
            v = v.Member(token);
        } else if (v.IsArray()) {
            size_t index = 0;
            const auto [p, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
            if (ec != std::errc() || p != token.data() + token.size() || token.empty()) return {};
            v = v.Element(index);
        } else {
            return {};
        }
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// JsonRecord

JsonRecord::JsonRecord(const JsonDocument& doc, std::string pointer) : doc_(&doc), pointer_(std::move(pointer)) {
    const JsonValue value = doc.At(pointer_);
    if (!value.Exists()) {
        error_ = doc.FileName() + ": no value at " + (pointer_.empty() ? std::string("the top level") : pointer_);
    } else if (!value.IsObject()) {
        error_ = Where() + ": expected an object, found " + value.TypeName();
    } else {
        object_ = value;
    }
}

JsonRecord::JsonRecord(const JsonDocument& doc, std::string pointer, std::string error)
    : doc_(&doc), pointer_(std::move(pointer)), error_(std::move(error)) {}

JsonValue JsonRecord::Field(std::string_view field) const { return object_.Member(field); }

bool JsonRecord::Has(std::string_view field) const { return Field(field).Exists(); }

bool JsonRecord::Fail(std::string_view field, std::string_view problem) {
    if (!error_.empty()) return false;
    std::string where = doc_->Where(JsonPointerChild(pointer_, field));
    if (doc_->LineOf(JsonPointerChild(pointer_, field)) == 0) where = Where();
    error_ = where + ": field \"" + std::string(field) + "\": " + std::string(problem);
    return false;
}

bool JsonRecord::Read(std::string_view field, bool optional, JsonValue& value) {
    value = {};
    if (!error_.empty()) return false;
    value = Field(field);
    if (!value.Exists()) {
        if (optional) return true;
        error_ = Where() + ": missing field \"" + std::string(field) + "\"";
        return false;
    }
    return true;
}

bool JsonRecord::Int(std::string_view field, int32_t& out) {
    JsonValue value;
    if (!Read(field, false, value)) return false;
    const json* v = JsonAccess::Node(value);
    if (!v->is_number_integer()) {
        // 3.0 is accepted as 3; 3.5 is not.
        if (v->is_number_float()) {
            double d = v->get<double>();
            if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
                d <= std::numeric_limits<int32_t>::max()) {
                out = static_cast<int32_t>(d);
                return true;
            }
        }
        return Fail(field, std::string("expected an integer, found ") + TypeNameOf(*v));
    }
    bool inRange = v->is_number_unsigned() ? v->get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                                           : (v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                              v->get<int64_t>() <= std::numeric_limits<int32_t>::max());
    if (!inRange) return Fail(field, "integer out of the 32-bit range");
    out = static_cast<int32_t>(v->get<int64_t>());
    return true;
}

bool JsonRecord::Float(std::string_view field, float& out) {
    JsonValue v;
    if (!Read(field, false, v)) return false;
    if (!v.IsNumber()) return Fail(field, std::string("expected a number, found ") + v.TypeName());
    double d = v.GetNumber();
    if (std::fabs(d) > std::numeric_limits<float>::max()) return Fail(field, "number out of the float range");
    out = static_cast<float>(d);
    return true;
}

bool JsonRecord::Bool(std::string_view field, bool& out) {
    JsonValue v;
    if (!Read(field, false, v)) return false;
    if (!v.IsBool()) return Fail(field, std::string("expected true or false, found ") + v.TypeName());
    out = v.GetBool();
    return true;
}

bool JsonRecord::String(std::string_view field, std::string& out) {
    JsonValue v;
    if (!Read(field, false, v)) return false;
    if (!v.IsString()) return Fail(field, std::string("expected a string, found ") + v.TypeName());
    out = v.GetString();
    return true;
}

bool JsonRecord::Floats(std::string_view field, float* out, size_t count) {
    JsonValue v;
    if (!Read(field, false, v)) return false;
    const std::string expected = "expected a list of " + std::to_string(count) + " numbers";
    if (!v.IsArray() || v.Size() != count) return Fail(field, expected + ", found " + v.Text());
    for (size_t i = 0; i < count; ++i) {
        const JsonValue e = v.Element(i);
        if (!e.IsNumber() || std::fabs(e.GetNumber()) > std::numeric_limits<float>::max())
            return Fail(field, expected + ", found " + v.Text());
    }
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(v.Element(i).GetNumber());
    return true;
}

bool JsonRecord::FloatList(std::string_view field, std::vector<float>& out) {
    JsonValue v;
    if (!Read(field, false, v)) return false;
    if (!v.IsArray()) return Fail(field, std::string("expected a list of numbers, found ") + v.TypeName());
    std::vector<float> values;
    for (size_t i = 0; i < v.Size(); ++i) {
        const JsonValue e = v.Element(i);
        if (!e.IsNumber() || std::fabs(e.GetNumber()) > std::numeric_limits<float>::max())
            return Fail(field, "entry " + std::to_string(i) + ": expected a number, found " + e.TypeName());
        values.push_back(static_cast<float>(e.GetNumber()));
    }
    out = std::move(values);
    return true;
}

bool JsonRecord::StringList(std::string_view field, std::vector<std::string>& out) {
    JsonValue v;
    if (!Read(field, false, v)) return false;
    if (!v.IsArray()) return Fail(field, std::string("expected a list of strings, found ") + v.TypeName());
    std::vector<std::string> values;
    for (size_t i = 0; i < v.Size(); ++i) {
        const JsonValue e = v.Element(i);
        if (!e.IsString()) return Fail(field, "entry " + std::to_string(i) + ": expected a string, found " + e.TypeName());
        values.push_back(e.GetString());
    }
    out = std::move(values);
    return true;
}

bool JsonRecord::Records(std::string_view field, std::vector<JsonRecord>& out) {
    out.clear();
    JsonValue v;
    if (!Read(field, false, v)) return false;
    if (!v.IsArray()) return Fail(field, std::string("expected a list of objects, found ") + v.TypeName());
    out.reserve(v.Size());
    for (size_t i = 0; i < v.Size(); ++i) out.emplace_back(*doc_, v.Element(i).Pointer());
    return true;
}

JsonRecord JsonRecord::Child(std::string_view field) {
    const std::string pointer = JsonPointerChild(pointer_, field);
    JsonValue v;
    if (!Read(field, false, v)) return JsonRecord(*doc_, pointer, error_);
    JsonRecord child(*doc_, pointer);
    if (!child.ok()) Fail(field, std::string("expected an object, found ") + v.TypeName());
    return child;
}

bool JsonRecord::OptionalInt(std::string_view field, int32_t& out) {
    if (!ok()) return false;
    return !Has(field) || Int(field, out);
}
bool JsonRecord::OptionalFloat(std::string_view field, float& out) {
    if (!ok()) return false;
    return !Has(field) || Float(field, out);
}
bool JsonRecord::OptionalBool(std::string_view field, bool& out) {
    if (!ok()) return false;
    return !Has(field) || Bool(field, out);
}
bool JsonRecord::OptionalString(std::string_view field, std::string& out) {
    if (!ok()) return false;
    return !Has(field) || String(field, out);
}
bool JsonRecord::OptionalFloats(std::string_view field, float* out, size_t count) {
    if (!ok()) return false;
    return !Has(field) || Floats(field, out, count);
}

bool JsonRecord::OnlyFields(std::initializer_list<std::string_view> known) {
    if (!ok()) return false;
    for (const std::string& key : object_.Keys()) {
        bool found = false;
        for (std::string_view k : known) found = found || k == key;
        if (!found) return Fail(key, "unknown field");
    }
    return true;
}

Status JsonRecords(const JsonDocument& doc, std::string_view arrayPointer, std::vector<JsonRecord>& out) {
    out.clear();
    const JsonValue array = doc.At(arrayPointer);
    std::string shown = arrayPointer.empty() ? std::string("top level") : "\"" + std::string(arrayPointer.substr(1)) + "\"";
    if (!array.Exists()) return Status::Fail(doc.FileName() + ": missing " + shown);
    if (!array.IsArray())
        return Status::Fail(doc.Where(arrayPointer) + ": " + shown + " should be an array, found " + array.TypeName());
    out.reserve(array.Size());
    for (size_t i = 0; i < array.Size(); ++i) out.emplace_back(doc, JsonPointerChild(arrayPointer, i));
    return Status::Ok();
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string FormatJsonFloat(float value) {
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".") == std::string::npos) {
        size_t e = text.find('e');
        text.insert(e == std::string::npos ? text.size() : e, ".0");
    }
    return text;
}

std::string FormatJsonString(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

void JsonObjectWriter::Key(std::string_view key) {
    if (body_.size() > 1) body_ += ',';
    body_ += FormatJsonString(key);
    body_ += ':';
}

JsonObjectWriter& JsonObjectWriter::Int(std::string_view key, int64_t value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::Float(std::string_view key, float value) {
    Key(key);
    body_ += FormatJsonFloat(value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::Bool(std::string_view key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObjectWriter& JsonObjectWriter::String(std::string_view key, std::string_view value) {
    Key(key);
    body_ += FormatJsonString(value);
    return *this;
}

}  // namespace vx
