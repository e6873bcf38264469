/*
 * Turns a .NET binary object stream into an NrbfGraph and emits such streams record by record.
 * NrbfRead runs a Reader over the bytes: the header first, then a loop that hands each top-level
 * record to one method, while a single cursor moves through the data. Classes and arrays are
 * matched with the caller's schema, claim an id and go into the graph; references are only noted
 * and are resolved once the end record is seen. The first error stops the run. The writer appends
 * to one byte buffer and checks nothing, so record order, ids and counts are the caller's duty.
 */
#include "engine/platform/Nrbf.h"

#include <cstring>
#include <unordered_set>

namespace vx {
namespace {

// Record kinds of the stream; only those this reader or writer uses are named.
enum Record : uint8_t {
    // The values are the kind bytes as they stand in the stream, and RecordName uses them as
    // indexes into its table, so they can't be renumbered.
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryArray = 7,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
};

enum ArrayKind : uint8_t { kArraySingle = 0, kArrayRectangular = 2 };

const char* RecordName(uint8_t r) {
    // Indexed by the kind byte. Entries 18 to 20 are placeholders that keep MethodCall at 21 and
    // MethodReturn at 22; a byte of 23 or more lies past the table and gets the generic text.
    static const char* names[] = {
        "SerializationHeader", "ClassWithId", "SystemClassWithMembers", "ClassWithMembers",
        "SystemClassWithMembersAndTypes", "ClassWithMembersAndTypes", "BinaryObjectString",
        "BinaryArray", "MemberPrimitiveTyped", "MemberReference", "ObjectNull", "MessageEnd",
        "BinaryLibrary", "ObjectNullMultiple256", "ObjectNullMultiple", "ArraySinglePrimitive",
        "ArraySingleObject", "ArraySingleString", "record 18", "record 19", "record 20",
        "MethodCall", "MethodReturn"};
    return r < sizeof(names) / sizeof(names[0]) ? names[r] : "an unknown record kind";
}

// '*' in a pattern stands for one non-empty run of characters without brackets.
bool NameMatches(std::string_view pattern, std::string_view name) {
    // Only the first '*' is special; a second one would belong to the suffix and have to match
    // literally.
    size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == name;
    std::string_view prefix = pattern.substr(0, star), suffix = pattern.substr(star + 1);
    // The <= does two jobs: it demands at least one character for the '*', and it keeps prefix and
    // suffix from overlapping in a short name. With the pattern "ab*ba", "aba" has 3 characters
    // against 4 and fails here, and so does "abba" with exactly 4.
    if (name.size() <= prefix.size() + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix) return false;
    if (name.substr(name.size() - suffix.size()) != suffix) return false;
    std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Barring brackets keeps the '*' inside one type argument. For "List`1[[Ns.T, *]]" it can take
    // "Lib, Version=1.0" but not "Lib], [Ns.U, Lib", which would slip in a second argument.
    return middle.find_first_of("[]") == std::string_view::npos;
}

// Makes a name from the stream fit for an error message: control characters become '?', so they
// can't break up a log line, and a long name is cut. Bytes of 0x80 and above pass unchanged.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += '?';
        } else {
            out += c;
        }
        // The size includes the opening quote, so the cut comes once 120 bytes of the name are in.
        if (out.size() > 120) { out += "..."; break; }
    }
    return out + "\"";
}

// Holds the state of one decode. Schema and graph are held by reference and must outlive it, and
// the cursor and id sets are not reset, so one object serves one Run. The bool methods put a
// message in err_ before they return false; a caller has to return at once, and Run makes the
// Status from it.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, const NrbfSchema& schema, NrbfGraph& g)
        : b_(bytes), s_(schema), g_(g) {}

    Status Run() {
        if (!ReadHeader()) return Status::Fail(err_);
        for (;;) {
            // Taken before the kind byte is read, so that messages and NrbfObject::offset point at
            // the start of the record and not at its body.
            size_t at = pos_;
            uint8_t rec;
            if (!U8(rec, "a record")) return Status::Fail(err_);
            bool ok = true;
            // Nulls and references have no place at this level. ReadSlot and ReadArray read them
            // where a member or slot expects one; here they fall into the default branch as an
            // error.
            switch (rec) {
                case kBinaryLibrary: ok = ReadLibrary(); break;
                case kClassWithMembersAndTypes: ok = ReadClass(at, false); break;
                case kSystemClassWithMembersAndTypes: ok = ReadClass(at, true); break;
                case kClassWithId: ok = ReadClassWithId(at); break;
                case kBinaryArray: ok = ReadArray(at); break;
                // The one way to succeed. A stream cut off before this record fails in the U8 call
                // at the top of the loop.
                case kMessageEnd:
                    if (pos_ != b_.size())
                        return Status::Fail(Where(pos_) + "expected the end of the stream after MessageEnd, found " +
                                            std::to_string(b_.size() - pos_) + " more bytes");
                    return Finish();
                default:
                    return Status::Fail(Where(at) + "expected a library, class, array or end record, found " +
                                        RecordName(rec));
            }
            if (!ok) return Status::Fail(err_);
        }
    }

private:
    std::string Where(size_t at) const { return "offset " + std::to_string(at) + ": "; }
    bool Fail(size_t at, std::string what) {
        err_ = Where(at) + std::move(what);
        return false;
    }
    // This unsigned subtraction can't wrap, because each read compares its size with Left() before
    // it moves pos_. A new read method has to do the same.
    size_t Left() const { return b_.size() - pos_; }

    bool U8(uint8_t& v, const char* what) {
        if (Left() < 1) return Fail(pos_, std::string("expected ") + what + ", found the end of the data");
        v = b_[pos_++];
        return true;
    }
    bool I32(int32_t& v, const char* what) {
        if (Left() < 4) return Fail(pos_, std::string("expected ") + what + " (4 bytes), found the end of the data");
        // Put together from bytes, so the host's byte order doesn't matter: 2C 01 00 00 gives
        // 0x12C, which is 300. The shifts work on unsigned values, as the top byte may reach the
        // sign bit.
        uint32_t u = uint32_t(b_[pos_]) | uint32_t(b_[pos_ + 1]) << 8 | uint32_t(b_[pos_ + 2]) << 16 |
                     uint32_t(b_[pos_ + 3]) << 24;
        pos_ += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool F32(float& v, const char* what) {
        int32_t i;
        if (!I32(i, what)) return false;
        // Copies the bit pattern, where a cast would convert the number: 0x3F800000 becomes 1.0f.
        // NaN and infinity pass through as they are.
        std::memcpy(&v, &i, 4);
        return true;
    }
    // The length comes in groups of seven bits, lowest group first, and a set top bit says that
    // another byte follows: AC 02 gives 44 + (2 << 7) = 300. The text is copied as raw bytes,
    // without a test for UTF-8.
    bool Str(std::string& out, const char* what) {
        size_t at = pos_;
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t byte;
            if (!U8(byte, what)) return false;
            // The fifth byte starts at bit 28 and may carry three bits, which keeps the length
            // below 2^31. The mask also refuses a set top bit, so there is no sixth byte and no
            // shift beyond 28.
            if (shift == 28 && (byte & 0xf8)) return Fail(at, std::string("bad length prefix of ") + what);
            len |= uint32_t(byte & 0x7f) << shift;
            if (!(byte & 0x80)) break;
        }
        if (len > s_.maxStringBytes)
            return Fail(at, std::string(what) + " of " + std::to_string(len) + " bytes is longer than " +
                                std::to_string(s_.maxStringBytes));
        if (len > Left())
            return Fail(at, std::string(what) + " of " + std::to_string(len) + " bytes runs past the end of the data");
        out.assign(reinterpret_cast<const char*>(b_.data() + pos_), len);
        pos_ += len;
        return true;
    }
    // Libraries, class objects and arrays share one set of ids, so an object can't take a
    // library's id, and libraries count towards maxObjects. The id goes in before the size is
    // tested: with a limit of 2, the third id is the first to fail.
    bool NewId(int32_t id, size_t at) {
        if (id <= 0) return Fail(at, "expected a positive object id, found " + std::to_string(id));
        if (!ids_.insert(id).second) return Fail(at, "object id " + std::to_string(id) + " is used twice");
        if (ids_.size() > s_.maxObjects) return Fail(at, "more than " + std::to_string(s_.maxObjects) + " objects");
        return true;
    }

    bool ReadHeader() {
        uint8_t rec;
        if (!U8(rec, "the SerializationHeader record")) return false;
        if (rec != kHeader) return Fail(0, std::string("expected the SerializationHeader record, found ") + RecordName(rec));
        int32_t header, major, minor;
        if (!I32(g_.rootId, "the root id") || !I32(header, "the header id") || !I32(major, "the major version") ||
            !I32(minor, "the minor version"))
            return false;
        // The fixed offsets in these messages follow from the layout: kind byte at 0, root id at
        // 1, header id at 5, major version at 9. The header id is read but may have any value.
        if (major != 1 || minor != 0)
            return Fail(9, "expected format version 1.0, found " + std::to_string(major) + "." + std::to_string(minor));
        if (g_.rootId <= 0) return Fail(1, "expected a positive root id, found " + std::to_string(g_.rootId));
        return true;
    }

    // Only the id is kept; the name is read to get past it and to apply the length limit. Classes,
    // members and arrays can refer to the library only after this record, since KnownLibrary looks
    // it up at once.
    bool ReadLibrary() {
        size_t at = pos_;
        int32_t id;
        std::string name;
        if (!I32(id, "the library id") || !Str(name, "the library name")) return false;
        if (!NewId(id, at)) return false;
        libraries_.insert(id);
        return true;
    }

    bool KnownLibrary(int32_t id, size_t at) {
        if (libraries_.count(id)) return true;
        return Fail(at, "expected the id of a library declared before, found " + std::to_string(id));
    }

    // The additional type information of one member, checked against the schema's.
    bool ReadTypeInfo(const NrbfMemberType& want, const std::string& member) {
        size_t at = pos_;
        switch (want.kind) {
            case NrbfBinaryType::Primitive: {
                uint8_t p;
                if (!U8(p, "a primitive type")) return false;
                if (p != static_cast<uint8_t>(want.primitive))
                    return Fail(at, "member " + Quoted(member) + ": expected primitive type " +
                                        std::to_string(int(want.primitive)) + ", found " + std::to_string(p));
                return true;
            }
            case NrbfBinaryType::SystemClass:
            case NrbfBinaryType::Class: {
                std::string name;
                if (!Str(name, "a member's type name")) return false;
                if (!NameMatches(want.className, name))
                    return Fail(at, "member " + Quoted(member) + ": type " + Quoted(name) + " is not accepted");
                // A Class type has a library id after its name and a SystemClass type has none.
                // Mixing them up would shift everything that follows by four bytes.
                if (want.kind == NrbfBinaryType::Class) {
                    int32_t lib;
                    size_t libAt = pos_;
                    if (!I32(lib, "a library id")) return false;
                    if (!KnownLibrary(lib, libAt)) return false;
                }
                return true;
            }
            // String, Object and the array kinds end up here even if the schema lists them, so a
            // schema member of such a kind makes its whole class unreadable.
            default:
                return Fail(at, "member " + Quoted(member) + ": type kind not accepted");
        }
    }

    // Reads a full class record: id, name, member names, type kinds, type details, library id,
    // then the values. Each part is compared with the schema as it comes, so a class that gets
    // through has the schema's exact layout and ReadMembers can go by the schema alone.
    bool ReadClass(size_t at, bool system) {
        size_t idAt = pos_;
        int32_t id;
        if (!I32(id, "an object id")) return false;
        size_t nameAt = pos_;
        std::string name;
        if (!Str(name, "a class name")) return false;
        int index = -1;
        // There is no early exit, so if several schema classes match, the last one listed wins.
        // The system flag has to agree as well: a name listed as a system class isn't found for a
        // record that belongs to a library.
        for (size_t i = 0; i < s_.classes.size(); ++i)
            if (s_.classes[i].system == system && NameMatches(s_.classes[i].name, name)) index = int(i);
        if (index < 0)
            return Fail(nameAt, std::string(system ? "system class " : "class ") + Quoted(name) + " is not accepted");
        const NrbfClassSchema& cls = s_.classes[size_t(index)];
        size_t countAt = pos_;
        int32_t count;
        if (!I32(count, "the member count")) return false;
        if (count != int32_t(cls.members.size()))
            return Fail(countAt, "class " + Quoted(name) + ": expected " + std::to_string(cls.members.size()) +
                                     " members, found " + std::to_string(count));
        for (const NrbfMember& m : cls.members) {
            size_t mAt = pos_;
            std::string mname;
            if (!Str(mname, "a member name")) return false;
            if (mname != m.name)
                return Fail(mAt, "class " + Quoted(name) + ": expected member " + Quoted(m.name) + ", found " + Quoted(mname));
        }
        // The stream holds all names, then all kinds, then all type details, not one member after
        // another, hence three passes over the same list.
        for (const NrbfMember& m : cls.members) {
            size_t tAt = pos_;
            uint8_t kind;
            if (!U8(kind, "a member type")) return false;
            if (kind != static_cast<uint8_t>(m.type.kind))
                return Fail(tAt, "member " + Quoted(m.name) + ": expected type kind " + std::to_string(int(m.type.kind)) +
                                     ", found " + std::to_string(kind));
        }
        for (const NrbfMember& m : cls.members)
            if (!ReadTypeInfo(m.type, m.name)) return false;
        if (!system) {
            size_t libAt = pos_;
            int32_t lib;
            if (!I32(lib, "the class's library id")) return false;
            if (!KnownLibrary(lib, libAt)) return false;
        }
        if (!NewId(id, idAt)) return false;
        // Filled for full class records alone, so a later ClassWithId must name one of those and
        // not an object that was itself written with ClassWithId.
        metadata_[id] = index;
        return ReadMembers(at, id, index, std::move(name));
    }

    bool ReadClassWithId(size_t at) {
        size_t idAt = pos_;
        int32_t id, meta;
        if (!I32(id, "an object id")) return false;
        size_t metaAt = pos_;
        if (!I32(meta, "a metadata id")) return false;
        auto it = metadata_.find(meta);
        if (it == metadata_.end())
            return Fail(metaAt, "expected the id of a class record written before, found " + std::to_string(meta));
        if (!NewId(id, idAt)) return false;
        // A ClassWithId record carries no class name, so it is taken from the object that
        // described the class. ReadClass stored that object before this record was reached.
        const NrbfObject* first = g_.Find(meta);
        return ReadMembers(at, id, it->second, first ? first->className : std::string());
    }

    // Reads one value per schema member, in schema order. Primitives have no marker of their own
    // in the stream, so a wrong layout couldn't be noticed here; the earlier comparison has to
    // rule it out. The object enters the graph only after its last member was read.
    bool ReadMembers(size_t at, int32_t id, int index, std::string name) {
        const NrbfClassSchema& cls = s_.classes[size_t(index)];
        NrbfObject obj;
        obj.kind = NrbfObject::Kind::Class;
        obj.schemaIndex = index;
        obj.className = std::move(name);
        obj.offset = at;
        obj.members.resize(cls.members.size());
        for (size_t i = 0; i < cls.members.size(); ++i) {
            const NrbfMember& m = cls.members[i];
            NrbfValue& v = obj.members[i];
            if (m.type.kind == NrbfBinaryType::Primitive) {
                if (m.type.primitive == NrbfPrimitive::Int32) {
                    v.kind = NrbfValue::Kind::Int32;
                    if (!I32(v.i, "an Int32 member")) return false;
                } else {
                    v.kind = NrbfValue::Kind::Single;
                    if (!F32(v.f, "a Single member")) return false;
                }
                continue;
            }
            if (!ReadSlot(v, "member " + m.name)) return false;
        }
        g_.objects.emplace(id, std::move(obj));
        return true;
    }

    // A reference or a null, where a member or an array slot holds an object.
    bool ReadSlot(NrbfValue& v, const std::string& what) {
        size_t at = pos_;
        uint8_t rec;
        if (!U8(rec, "a reference or null")) return false;
        if (rec == kObjectNull) {
            v.kind = NrbfValue::Kind::Null;
            return true;
        }
        if (rec == kMemberReference) {
            v.kind = NrbfValue::Kind::Reference;
            size_t idAt = pos_;
            if (!I32(v.i, "a referenced id")) return false;
            if (v.i <= 0) return Fail(idAt, "expected a positive referenced id, found " + std::to_string(v.i));
            // The target may stand later in the stream, so whether it exists can't be decided yet.
            // The offset is kept so that Finish can say where the reference was.
            refs_.push_back({v.i, at});
            return true;
        }
        return Fail(at, what + ": expected a MemberReference or ObjectNull, found " + RecordName(rec));
    }

    // Reads id, kind, rank, lengths and element type and looks for an array schema that fits. The
    // elements then come in one of two forms: a plain block of four-byte primitives, or slots read
    // record by record.
    bool ReadArray(size_t at) {
        size_t idAt = pos_;
        int32_t id;
        if (!I32(id, "an object id")) return false;
        size_t kindAt = pos_;
        uint8_t kind;
        if (!U8(kind, "the array kind")) return false;
        if (kind != kArraySingle && kind != kArrayRectangular)
            return Fail(kindAt, "expected a single or rectangular array, found array kind " + std::to_string(kind));
        size_t rankAt = pos_;
        int32_t rank;
        if (!I32(rank, "the array rank")) return false;
        if (rank < 1 || rank > 3 || (kind == kArraySingle && rank != 1))
            return Fail(rankAt, "expected an array rank of 1 to 3, found " + std::to_string(rank));
        NrbfObject obj;
        obj.kind = NrbfObject::Kind::Array;
        obj.offset = at;
        uint64_t total = 1;
        for (int32_t d = 0; d < rank; ++d) {
            size_t lAt = pos_;
            int32_t len;
            if (!I32(len, "an array length")) return false;
            if (len < 0) return Fail(lAt, "expected an array length of 0 or more, found " + std::to_string(len));
            // Testing after each factor keeps the product within 64 bits: under the default cap of
            // 2^27, one more length stays below 2^58. A length of 0 makes the total 0 for good, so
            // the array is empty whatever its other lengths are.
            total *= uint64_t(len);
            if (total > s_.maxArrayElements)
                return Fail(lAt, "array of more than " + std::to_string(s_.maxArrayElements) + " elements");
            obj.lengths.push_back(len);
        }
        size_t typeAt = pos_;
        uint8_t type;
        if (!U8(type, "the array's element type")) return false;
        int index = -1;
        if (type == uint8_t(NrbfBinaryType::Primitive)) {
            uint8_t p;
            if (!U8(p, "the array's primitive type")) return false;
            // The rank has to match too, so a schema for flat float arrays doesn't admit a
            // two-dimensional one. As with classes, the last match wins.
            for (size_t i = 0; i < s_.arrays.size(); ++i)
                if (!s_.arrays[i].ofClass && s_.arrays[i].rank == rank && uint8_t(s_.arrays[i].primitive) == p)
                    index = int(i);
            if (index < 0)
                return Fail(typeAt, "array of rank " + std::to_string(rank) + " of primitive type " + std::to_string(p) +
                                        " is not accepted");
        } else if (type == uint8_t(NrbfBinaryType::Class)) {
            size_t nameAt = pos_;
            std::string name;
            if (!Str(name, "the array's element class")) return false;
            for (size_t i = 0; i < s_.arrays.size(); ++i)
                if (s_.arrays[i].ofClass && s_.arrays[i].rank == rank && NameMatches(s_.arrays[i].className, name))
                    index = int(i);
            if (index < 0) return Fail(nameAt, "array of class " + Quoted(name) + " is not accepted");
            size_t libAt = pos_;
            int32_t lib;
            if (!I32(lib, "a library id")) return false;
            if (!KnownLibrary(lib, libAt)) return false;
            obj.className = std::move(name);
        } else {
            return Fail(typeAt, "expected arrays of primitives or of a class, found element type kind " +
                                    std::to_string(type));
        }
        if (!NewId(id, idAt)) return false;
        obj.schemaIndex = index;
        const NrbfArraySchema& as = s_.arrays[size_t(index)];
        if (!as.ofClass) {
            // Every element is four bytes: check the bytes are there before allocating.
            if (total * 4 > Left())
                return Fail(pos_, "array of " + std::to_string(total) + " elements runs past the end of the data (" +
                                      std::to_string(Left()) + " bytes left)");
            const uint8_t* p = b_.data() + pos_;
            if (as.primitive == NrbfPrimitive::Single) {
                obj.singles.resize(size_t(total));
                for (size_t i = 0; i < total; ++i) {
                    uint32_t u = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
                                 uint32_t(p[4 * i + 3]) << 24;
                    std::memcpy(&obj.singles[i], &u, 4);
                }
            } else {
                obj.ints.resize(size_t(total));
                for (size_t i = 0; i < total; ++i)
                    obj.ints[i] = int32_t(uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 |
                                          uint32_t(p[4 * i + 2]) << 16 | uint32_t(p[4 * i + 3]) << 24);
            }
            // The loops above index from p and leave the cursor alone, so the whole block is
            // passed in one step.
            pos_ += size_t(total) * 4;
        } else {
            // A null run of a few bytes can stand for many slots, so the bytes left can't limit
            // the allocation here. A sum over the whole stream does: with the default cap of
            // 65536, arrays of 40000 and 30000 slots fail at the second one.
            slotsUsed_ += total;
            if (slotsUsed_ > s_.maxReferenceSlots)
                return Fail(typeAt, "arrays of more than " + std::to_string(s_.maxReferenceSlots) +
                                        " references in all");
            obj.slots.resize(size_t(total));
            size_t filled = 0;
            // Each pass fills one slot or skips a run of at least one null, so filled grows until
            // the loop ends. Five slots may come as a reference, a run of 3 and a reference:
            // filled goes 1, 4, 5.
            while (filled < total) {
                size_t sAt = pos_;
                uint8_t rec;
                if (!U8(rec, "an array element")) return false;
                if (rec == kObjectNullMultiple256 || rec == kObjectNullMultiple) {
                    int32_t n;
                    if (rec == kObjectNullMultiple256) {
                        uint8_t c;
                        if (!U8(c, "a null count")) return false;
                        n = c;
                    } else if (!I32(n, "a null count")) {
                        return false;
                    }
                    // Compared with the slots left instead of adding n to filled, so no sum can
                    // overflow. A run of 0 is refused, as it would use up bytes without filling a
                    // slot.
                    if (n < 1 || uint64_t(n) > total - filled)
                        return Fail(sAt, "null run of " + std::to_string(n) + " does not fit the " +
                                             std::to_string(total - filled) + " slots left");
                    filled += size_t(n);  // slots are null already
                    continue;
                }
                // Hands the kind byte back, because ReadSlot reads it itself.
                --pos_;
                if (!ReadSlot(obj.slots[filled], "array element " + std::to_string(filled))) return false;
                ++filled;
            }
        }
        g_.objects.emplace(id, std::move(obj));
        return true;
    }

    // Called after MessageEnd, when the set of objects is complete and forward references and the
    // root can be judged. Libraries are not in the graph, so a reference to a library's id fails
    // too.
    Status Finish() {
        for (const auto& [id, at] : refs_)
            if (!g_.objects.count(id))
                return Status::Fail(Where(at) + "reference to object " + std::to_string(id) + ", which the stream does not hold");
        if (!g_.objects.count(g_.rootId))
            return Status::Fail(Where(1) + "the root object " + std::to_string(g_.rootId) + " is not in the stream");
        return Status::Ok();
    }

    std::span<const uint8_t> b_;
    const NrbfSchema& s_;
    NrbfGraph& g_;
    size_t pos_ = 0;
    std::string err_;
    std::unordered_set<int32_t> ids_;
    std::unordered_set<int32_t> libraries_;
    std::unordered_map<int32_t, int> metadata_;  // class record's object id -> schema class
    // Target id and the offset of the reference record, held until Finish.
    std::vector<std::pair<int32_t, size_t>> refs_;
    uint64_t slotsUsed_ = 0;
};

}  // namespace

Status NrbfRead(std::span<const uint8_t> bytes, const NrbfSchema& schema, NrbfGraph& out) {
    out = NrbfGraph{};
    Reader r(bytes, schema, out);
    Status s = r.Run();
    // The reader fills out as it goes, so a failure can leave part of a graph there.
    if (!s.ok()) out = NrbfGraph{};
    return s;
}

// --- writer ---

void NrbfWriter::Int32(int32_t v) {
    // The lowest byte goes first, the order the reader's I32 expects: 300 is written as 2C 01 00
    // 00.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) Byte(uint8_t(u >> (8 * i)));
}
void NrbfWriter::Single(float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    Int32(i);
}
// The counterpart of the reader's Str: 300 gives 0x2C | 0x80 = AC, then 02. The do-while makes an
// empty string still write its length byte, 00.
void NrbfWriter::String(std::string_view s) {
    uint32_t len = static_cast<uint32_t>(s.size());
    do {
        uint8_t b = len & 0x7f;
        len >>= 7;
        Byte(len ? uint8_t(b | 0x80) : b);
    } while (len);
    out_.insert(out_.end(), s.begin(), s.end());
}

// Has to be the first record. The values after the root id are a header id of -1, which the reader
// ignores, and version 1.0, which it insists on. The root may be any object written later.
void NrbfWriter::Header(int32_t rootId) {
    Byte(kHeader);
    Int32(rootId);
    Int32(-1);
    Int32(1);
    Int32(0);
}
// Must come before the first record that names this id, and the id must differ from the object
// ids, as the reader keeps both in one set.
void NrbfWriter::Library(int32_t id, std::string_view name) {
    Byte(kBinaryLibrary);
    Int32(id);
    String(name);
}
// All kinds go out first and the details after them, the order in which ReadClass takes them in.
// Class names are written as they stand, so a '*' from a schema pattern is not filled in.
void NrbfWriter::MemberTypes(const std::vector<NrbfMember>& members) {
    for (const NrbfMember& m : members) Byte(static_cast<uint8_t>(m.type.kind));
    for (const NrbfMember& m : members) {
        switch (m.type.kind) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray: Byte(static_cast<uint8_t>(m.type.primitive)); break;
            case NrbfBinaryType::SystemClass: String(m.type.className); break;
            case NrbfBinaryType::Class:
                String(m.type.className);
                Int32(m.type.libraryId);
                break;
            default: break;
        }
    }
}
// Writes the description only. One value per member has to follow at once, in the same order:
// Int32 or Single for a primitive, Reference or Null for an object. For a system class libraryId
// is ignored.
void NrbfWriter::ClassRecord(int32_t objectId, std::string_view name, const std::vector<NrbfMember>& members,
                             bool system, int32_t libraryId) {
    Byte(system ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
    Int32(objectId);
    String(name);
    Int32(static_cast<int32_t>(members.size()));
    for (const NrbfMember& m : members) String(m.name);
    MemberTypes(members);
    if (!system) Int32(libraryId);
}
// The reader takes metadataId only if that object was written with ClassRecord. The member values
// follow as they do there.
void NrbfWriter::ClassWithId(int32_t objectId, int32_t metadataId) {
    Byte(kClassWithId);
    Int32(objectId);
    Int32(metadataId);
}
void NrbfWriter::Reference(int32_t id) {
    Byte(kMemberReference);
    Int32(id);
}
void NrbfWriter::Null() { Byte(kObjectNull); }
// One null takes one byte, 2 to 255 take two bytes, and 256 or more take five. Zero writes
// nothing, because the reader refuses an empty run. Runs are for array slots; for a class member
// the reader accepts a single Null only.
void NrbfWriter::Nulls(size_t count) {
    if (count == 0) return;
    if (count == 1) {
        Null();
    } else if (count < 256) {
        Byte(kObjectNullMultiple256);
        Byte(static_cast<uint8_t>(count));
    } else {
        Byte(kObjectNullMultiple);
        Int32(static_cast<int32_t>(count));
    }
}
// The product of the lengths is the only element count in the stream, so exactly that many values
// must follow: lengths 2 and 3 make a rectangular array of rank 2 with six elements.
void NrbfWriter::PrimitiveArray(int32_t objectId, std::span<const int32_t> lengths, NrbfPrimitive primitive) {
    Byte(kBinaryArray);
    Int32(objectId);
    Byte(lengths.size() == 1 ? kArraySingle : kArrayRectangular);
    Int32(static_cast<int32_t>(lengths.size()));
    for (int32_t l : lengths) Int32(l);
    Byte(static_cast<uint8_t>(NrbfBinaryType::Primitive));
    Byte(static_cast<uint8_t>(primitive));
}
void NrbfWriter::Singles(std::span<const float> values) {
    out_.reserve(out_.size() + values.size() * 4);
    for (float v : values) Single(v);
}
void NrbfWriter::Ints(std::span<const int32_t> values) {
    out_.reserve(out_.size() + values.size() * 4);
    for (int32_t v : values) Int32(v);
}
// Exactly length slots must follow, where a null run counts for all the slots it covers: a length
// of 5 is met by Reference, Nulls(3), Reference.
void NrbfWriter::ClassArray(int32_t objectId, int32_t length, std::string_view className, int32_t libraryId) {
    Byte(kBinaryArray);
    Int32(objectId);
    Byte(kArraySingle);
    Int32(1);
    Int32(length);
    Byte(static_cast<uint8_t>(NrbfBinaryType::Class));
    String(className);
    Int32(libraryId);
}
// Comes last, once the root and the target of each reference have been written; the reader looks
// for them when it meets this byte.
void NrbfWriter::End() { Byte(kMessageEnd); }

}  // namespace vx
