// Nrbf: the .NET binary object serialisation stream ([MS-NRBF]) — a record writer, and a
// restricted reader for files that come from outside.
//
// - NrbfWriter emits records one by one (header, libraries, class records, references, nulls,
//   arrays, end); the caller lays out its object graph. Little-endian, strings UTF-8 with a
//   7-bit length prefix.
// - NrbfRead decodes one stream into an NrbfGraph of plain values: class objects (members as
//   primitives, nulls or references) and arrays (primitive elements, or references/nulls).
//   No type of the caller is ever made from the stream.
// - The reader is a security boundary. It accepts only the record kinds a plain object graph
//   uses (no method calls, no inline primitives, no strings) and only the classes the caller's
//   NrbfSchema lists, each with exactly its members and member types; any other class name is
//   refused when its name is read, before anything is made for it. Every length and count is
//   checked against the bytes left and the schema's caps before it allocates, so memory stays
//   within a small multiple of the input. Nothing recurses. Errors name the byte offset and
//   what was expected; nothing throws.
#pragma once

#include "engine/platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

enum class NrbfBinaryType : uint8_t {
    Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4,
    ObjectArray = 5, StringArray = 6, PrimitiveArray = 7,
};

// Only the two primitive kinds this engine stores; the reader refuses the others.
enum class NrbfPrimitive : uint8_t { Int32 = 8, Single = 11 };

// The declared type of one member.
struct NrbfMemberType {
    NrbfBinaryType kind = NrbfBinaryType::Primitive;
    NrbfPrimitive primitive = NrbfPrimitive::Int32;  // for Primitive
    // For SystemClass and Class: the type name. In a schema a '*' stands for any library name
    // (no brackets, commas allowed): "List`1[[Ns.T, *]]".
    std::string className;
    int32_t libraryId = 0;  // for Class (writer); the reader checks the library was declared
};

struct NrbfMember {
    std::string name;
    NrbfMemberType type;
};

// A class the reader accepts: its name (pattern as above), whether it is a system class record,
// and its members exactly, in order.
struct NrbfClassSchema {
    std::string name;
    bool system = false;
    std::vector<NrbfMember> members;
};

// An array shape the reader accepts: rectangular (or single) arrays of one primitive, or
// single arrays whose elements are references to a class (by name pattern).
struct NrbfArraySchema {
    int rank = 1;
    bool ofClass = false;
    NrbfPrimitive primitive = NrbfPrimitive::Single;  // when !ofClass
    std::string className;                           // when ofClass
};

struct NrbfSchema {
    std::vector<NrbfClassSchema> classes;
    std::vector<NrbfArraySchema> arrays;
    size_t maxArrayElements = size_t(1) << 27;  // per array
    size_t maxReferenceSlots = size_t(1) << 16; // all arrays of references together
    size_t maxObjects = size_t(1) << 16;
    size_t maxStringBytes = 1024;
};

// One decoded value of a member or an array slot.
struct NrbfValue {
    enum class Kind : uint8_t { Null, Int32, Single, Reference };
    Kind kind = Kind::Null;
    int32_t i = 0;  // Int32 value, or the referenced object id
    float f = 0.0f;
};

struct NrbfObject {
    enum class Kind : uint8_t { Class, Array };
    Kind kind = Kind::Class;
    int schemaIndex = -1;           // index into the schema's classes or arrays
    std::string className;          // as written (libraries included)
    std::vector<NrbfValue> members; // Class: one per schema member
    std::vector<int32_t> lengths;   // Array: one per dimension
    std::vector<float> singles;     // Array of Single, row-major
    std::vector<int32_t> ints;      // Array of Int32, row-major
    std::vector<NrbfValue> slots;   // Array of references (Null or Reference)
    size_t offset = 0;              // where its record starts, for messages
};

struct NrbfGraph {
    int32_t rootId = 0;
    std::unordered_map<int32_t, NrbfObject> objects;
    const NrbfObject* Find(int32_t id) const {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : &it->second;
    }
};

// Decodes one stream (header .. end). Trailing bytes after the end record are refused.
// On failure `out` is left empty.
Status NrbfRead(std::span<const uint8_t> bytes, const NrbfSchema& schema, NrbfGraph& out);

class NrbfWriter {
public:
    void Header(int32_t rootId);
    void Library(int32_t id, std::string_view name);
    // ClassWithMembersAndTypes (system = false, with libraryId) or
    // SystemClassWithMembersAndTypes (system = true).
    void ClassRecord(int32_t objectId, std::string_view name, const std::vector<NrbfMember>& members,
                     bool system, int32_t libraryId);
    // An object of a class already written (its first object's id).
    void ClassWithId(int32_t objectId, int32_t metadataId);
    void Reference(int32_t id);
    void Null();
    // `count` null slots of an array in the fewest records.
    void Nulls(size_t count);
    void Int32(int32_t v);
    void Single(float v);
    // BinaryArray header of primitive elements (rank 1 single, else rectangular); the elements
    // follow with Int32/Single or the bulk calls below.
    void PrimitiveArray(int32_t objectId, std::span<const int32_t> lengths, NrbfPrimitive primitive);
    void Singles(std::span<const float> values);
    void Ints(std::span<const int32_t> values);
    // BinaryArray header (single) of references to a class of a library.
    void ClassArray(int32_t objectId, int32_t length, std::string_view className, int32_t libraryId);
    void End();

    const std::vector<uint8_t>& Bytes() const { return out_; }
    std::vector<uint8_t>& Bytes() { return out_; }

private:
    void Byte(uint8_t b) { out_.push_back(b); }
    void String(std::string_view s);
    void MemberTypes(const std::vector<NrbfMember>& members);
    std::vector<uint8_t> out_;
};

}  // namespace vx
