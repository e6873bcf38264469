#include "engine/platform/Json.h"

#include "engine/platform/DataDirectory.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vx {
namespace {

using nlohmann::json;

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

// Walks a text that is known to be valid JSON and records the start line of every value under
// its JSON pointer.
// Nesting deeper than this is refused: the walk below is recursive, and no record needs it.
constexpr int kMaxDepth = 256;

class LineIndexer {
public:
    LineIndexer(std::string_view text, std::unordered_map<std::string, int>& lines) : text_(text), lines_(lines) {}

    // False when the text nests deeper than kMaxDepth; tooDeepLine() tells where.
    bool Run() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // UTF-8 byte order mark
        SkipSpace();
        return Value("", 0);
    }
    int tooDeepLine() const { return tooDeepLine_; }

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
        return text_.substr(start, pos_ - start);
    }

    bool Value(const std::string& pointer, int depth) {
        if (depth > kMaxDepth) {
            tooDeepLine_ = line_;
            return false;
        }
        lines_.emplace(pointer, line_);
        if (pos_ >= text_.size()) return true;
        char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            SkipSpace();
            while (pos_ < text_.size() && text_[pos_] != '}') {
                std::string_view literal = StringLiteral();
                std::string key = json::parse(literal).get<std::string>();
                SkipSpace();
                ++pos_;  // ':'
                SkipSpace();
                if (!Value(JsonPointerChild(pointer, key), depth + 1)) return false;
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
                if (!Value(JsonPointerChild(pointer, index++), depth + 1)) return false;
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
        return true;
    }

    std::string_view text_;
    std::unordered_map<std::string, int>& lines_;
    size_t pos_ = 0;
    int line_ = 1;
    int tooDeepLine_ = 0;
};

// nlohmann's parse message without its "[json.exception...] parse error at line L, column C: "
// prefix, which is replaced by our own position.
std::string ParseProblem(const json::parse_error& e) {
    std::string what = e.what();
    size_t column = what.find("column ");
    size_t colon = column == std::string::npos ? what.find(": ") : what.find(": ", column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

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

const char* JsonTypeName(const json& value) {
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

// ---------------------------------------------------------------------------------------------
// JsonDocument

Status JsonDocument::Parse(std::string_view text, std::string fileName, JsonDocument& out) {
    out = JsonDocument();
    out.fileName_ = std::move(fileName);
    try {
        out.root_ = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        int line = 0, column = 0;
        // e.byte is the 1-based index of the last character read.
        LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        std::string name = out.fileName_;
        out = JsonDocument();
        return Status::Fail(name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + ParseProblem(e));
    }
    LineIndexer indexer(text, out.lines_);
    if (!indexer.Run()) {
        std::string name = out.fileName_;
        out = JsonDocument();
        return Status::Fail(name + ":" + std::to_string(indexer.tooDeepLine()) + ": nested deeper than " +
                            std::to_string(kMaxDepth) + " levels");
    }
    return Status::Ok();
}

Status JsonDocument::Load(const std::filesystem::path& file, JsonDocument& out) {
    std::string text;
    if (Status s = ReadWholeFile(file, text); !s) {
        out = JsonDocument();
        return s;
    }
    return Parse(text, file.string(), out);
}

int JsonDocument::LineOf(std::string_view pointer) const {
    auto it = lines_.find(std::string(pointer));
    return it == lines_.end() ? 0 : it->second;
}

std::string JsonDocument::Where(std::string_view pointer) const {
    int line = LineOf(pointer);
    return line > 0 ? fileName_ + ":" + std::to_string(line) : fileName_;
}

const json* JsonDocument::At(std::string_view pointer) const {
    try {
        json::json_pointer p{std::string(pointer)};
        if (!root_.contains(p)) return nullptr;
        return &root_.at(p);
    } catch (const json::exception&) {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// JsonRecord

JsonRecord::JsonRecord(const JsonDocument& doc, std::string pointer) : doc_(&doc), pointer_(std::move(pointer)) {
    const json* value = doc.At(pointer_);
    if (!value) {
        error_ = doc.FileName() + ": no value at " + (pointer_.empty() ? std::string("the top level") : pointer_);
    } else if (!value->is_object()) {
        error_ = Where() + ": expected an object, found " + JsonTypeName(*value);
    } else {
        object_ = value;
    }
}

const json* JsonRecord::Field(std::string_view field) const {
    if (!object_) return nullptr;
    auto it = object_->find(field);
    return it == object_->end() ? nullptr : &*it;
}

bool JsonRecord::Has(std::string_view field) const { return Field(field) != nullptr; }

bool JsonRecord::Fail(std::string_view field, std::string_view problem) {
    if (!error_.empty()) return false;
    std::string where = doc_->Where(JsonPointerChild(pointer_, field));
    if (doc_->LineOf(JsonPointerChild(pointer_, field)) == 0) where = Where();
    error_ = where + ": field \"" + std::string(field) + "\": " + std::string(problem);
    return false;
}

bool JsonRecord::Read(std::string_view field, bool optional, const json*& value) {
    value = nullptr;
    if (!error_.empty()) return false;
    value = Field(field);
    if (!value) {
        if (optional) return true;
        error_ = Where() + ": missing field \"" + std::string(field) + "\"";
        return false;
    }
    return true;
}

bool JsonRecord::Int(std::string_view field, int32_t& out) {
    const json* v;
    if (!Read(field, false, v)) return false;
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
        return Fail(field, std::string("expected an integer, found ") + JsonTypeName(*v));
    }
    bool inRange = v->is_number_unsigned() ? v->get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                                           : (v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                              v->get<int64_t>() <= std::numeric_limits<int32_t>::max());
    if (!inRange) return Fail(field, "integer out of the 32-bit range");
    out = static_cast<int32_t>(v->get<int64_t>());
    return true;
}

bool JsonRecord::Float(std::string_view field, float& out) {
    const json* v;
    if (!Read(field, false, v)) return false;
    if (!v->is_number()) return Fail(field, std::string("expected a number, found ") + JsonTypeName(*v));
    double d = v->get<double>();
    if (std::fabs(d) > std::numeric_limits<float>::max()) return Fail(field, "number out of the float range");
    out = static_cast<float>(d);
    return true;
}

bool JsonRecord::Bool(std::string_view field, bool& out) {
    const json* v;
    if (!Read(field, false, v)) return false;
    if (!v->is_boolean()) return Fail(field, std::string("expected true or false, found ") + JsonTypeName(*v));
    out = v->get<bool>();
    return true;
}

bool JsonRecord::String(std::string_view field, std::string& out) {
    const json* v;
    if (!Read(field, false, v)) return false;
    if (!v->is_string()) return Fail(field, std::string("expected a string, found ") + JsonTypeName(*v));
    out = v->get<std::string>();
    return true;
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

bool JsonRecord::OnlyFields(std::initializer_list<std::string_view> known) {
    if (!ok()) return false;
    for (const auto& [key, value] : object_->items()) {
        bool found = false;
        for (std::string_view k : known) found = found || k == key;
        if (!found) return Fail(key, "unknown field");
    }
    return true;
}

Status JsonRecords(const JsonDocument& doc, std::string_view arrayPointer, std::vector<JsonRecord>& out) {
    out.clear();
    const json* array = doc.At(arrayPointer);
    std::string shown = arrayPointer.empty() ? std::string("top level") : "\"" + std::string(arrayPointer.substr(1)) + "\"";
    if (!array) return Status::Fail(doc.FileName() + ": missing " + shown);
    if (!array->is_array())
        return Status::Fail(doc.Where(arrayPointer) + ": " + shown + " should be an array, found " + JsonTypeName(*array));
    out.reserve(array->size());
    for (size_t i = 0; i < array->size(); ++i) out.emplace_back(doc, JsonPointerChild(arrayPointer, i));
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
