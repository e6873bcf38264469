/*
 * Turns a set of saved terrains into a gzip-compressed .NET binary stream and back, and into JSON
 * text and back. Saving runs from the record through Serialize and SerializeCompressed into a file
 * of the data directory. Loading goes the other way: NrbfRead decodes the bytes under a fixed
 * schema, and GraphReader copies the decoded objects into the record. Writer and schema share the
 * same member tables, which keeps field names and order in step. The loaders fill a local record
 * and move it to the caller's only on success, so a failed load leaves the caller's data as it
 * was.
 */
#include "game/terrain/TerrainFile.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Gzip.h"
#include "engine/platform/Json.h"
#include "engine/platform/Nrbf.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <unordered_set>

namespace Groundwright {
namespace {

using vx::NrbfBinaryType;
using vx::NrbfMember;
using vx::NrbfMemberType;
using vx::NrbfPrimitive;
using vx::Status;

constexpr const char* kFileClass = "Groundwright.TerrainFileData";
constexpr const char* kSaveClass = "Groundwright.TerrainSaveData";
constexpr const char* kSaveArrayClass = "Groundwright.TerrainSaveData[]";
constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[Groundwright.TerrainSaveData, ";

NrbfMemberType Prim(NrbfPrimitive p) { return {NrbfBinaryType::Primitive, p, {}, 0}; }
NrbfMemberType SysClass(std::string name) { return {NrbfBinaryType::SystemClass, NrbfPrimitive::Int32, std::move(name), 0}; }
NrbfMemberType Class(std::string name, int32_t lib) { return {NrbfBinaryType::Class, NrbfPrimitive::Int32, std::move(name), lib}; }

// kListPrefix leaves two square brackets open; they are closed here, after the library name that
// belongs inside the generic type's name.
std::string ListName(std::string_view library) { return kListPrefix + std::string(library) + "]]"; }

std::vector<NrbfMember> FileMembers(std::string_view library) { return {{"terrains", SysClass(ListName(library))}}; }
// These are the private fields of .NET's List<T>. The schema passes 0 for the library id, while
// Serialize passes the id it has given the library in the stream.
std::vector<NrbfMember> ListMembers(int32_t lib) {
    return {{"_items", Class(kSaveArrayClass, lib)}, {"_size", Prim(NrbfPrimitive::Int32)}, {"_version", Prim(NrbfPrimitive::Int32)}};
}
// The order is part of the format. Serialize writes the values in this order without names, and
// GraphReader reads them by position: posX is members[0], the splatMap members[5] and the
// detailMap members[7]. A field added or moved here has to be added or moved in both places.
std::vector<NrbfMember> SaveMembers() {
    return {{"posX", Prim(NrbfPrimitive::Single)},      {"posZ", Prim(NrbfPrimitive::Single)},
            {"mapSizeX", Prim(NrbfPrimitive::Int32)},   {"mapSizeY", Prim(NrbfPrimitive::Int32)},
            {"mapSizeZ", Prim(NrbfPrimitive::Int32)},   {"splatMap", SysClass("System.Single[,,]")},
            {"heightMap", SysClass("System.Single[,]")}, {"detailMap", SysClass("System.Int32[,]")}};
}

// The values of both enums are positions in the classes and arrays lists built by Schema(), and
// Take compares them with an object's schemaIndex. Reordering one side without the other makes
// valid files fail.
enum SchemaClass { kFile = 0, kList = 1, kSave = 2 };
enum SchemaArray { kSaveArray = 0, kSingle3 = 1, kSingle2 = 2, kInt2 = 3 };

// Built once, on the first call, and shared by later reads. The "*" stands where a written file
// carries the library's name.
const vx::NrbfSchema& Schema() {
    static const vx::NrbfSchema schema = [] {
        vx::NrbfSchema s;
        s.classes = {{kFileClass, false, FileMembers("*")},
                     {ListName("*"), true, ListMembers(0)},
                     {kSaveClass, false, SaveMembers()}};
        s.arrays = {{1, true, NrbfPrimitive::Single, kSaveClass},
                    {3, false, NrbfPrimitive::Single, {}},
                    {2, false, NrbfPrimitive::Single, {}},
                    {2, false, NrbfPrimitive::Int32, {}}};
        // A 4097 height grid is the largest the engine makes; the alpha map 4096 x 4096 x layers.
        s.maxArrayElements = size_t(1) << 28;
        s.maxReferenceSlots = size_t(1) << 16;
        s.maxObjects = size_t(1) << 16;
        return s;
    }();
    return schema;
}

// A negative length counts as 0, so it cannot wrap round to a huge size_t. Dimensions 2, 3, 4 give
// 24, and a 0 on any axis gives 0.
size_t Product(std::span<const int32_t> dims) {
    size_t n = 1;
    for (int32_t d : dims) n *= size_t(d < 0 ? 0 : d);
    return n;
}

// Follows the growth of a .NET list filled one item at a time: nothing for an empty list, then 4,
// doubled until the count fits. 5 terrains give a capacity of 8.
int32_t DefaultCapacity(size_t count) {
    if (count == 0) return 0;
    size_t cap = 4;
    while (cap < count) cap *= 2;
    return int32_t(cap);
}

// Walks the decoded graph into the record; every object is taken at most once, so a file cannot
// make the copy larger than itself.
class GraphReader {
public:
    explicit GraphReader(const vx::NrbfGraph& g) : g_(g) {}

    // Follows the references from the root to the list, from there to its _items array and on to
    // each terrain with its grids. The first object that is not what the schema expects ends the
    // read with its offset in the message.
    Status Read(TerrainFileData& out) {
        const vx::NrbfObject* root = Take(g_.rootId, vx::NrbfObject::Kind::Class, kFile, "the root TerrainFileData");
        if (!root) return Status::Fail(err_);
        const vx::NrbfValue& listRef = root->members[0];
        if (listRef.kind != vx::NrbfValue::Kind::Reference)
            return Status::Fail(At(*root) + "expected the terrains list, found null");
        const vx::NrbfObject* list = Take(listRef.i, vx::NrbfObject::Kind::Class, kList, "the terrains list");
        if (!list) return Status::Fail(err_);
        if (list->members[0].kind != vx::NrbfValue::Kind::Reference)
            return Status::Fail(At(*list) + "expected the list's _items array, found null");
        const vx::NrbfObject* items = Take(list->members[0].i, vx::NrbfObject::Kind::Array, kSaveArray, "the list's _items");
        if (!items) return Status::Fail(err_);
        // _items is as long as the list's capacity, and only its first _size slots hold terrains.
        // A list of 3 in an array of 4 is normal; a _size of 5 there would read past the slots, so
        // it is refused.
        int32_t size = list->members[1].i;
        if (size < 0 || size_t(size) > items->slots.size())
            return Status::Fail(At(*list) + "list _size " + std::to_string(size) + " does not fit its _items of " +
                                std::to_string(items->slots.size()));
        TerrainFileData data;
        // Capacity and version mean nothing to the terrains themselves; they are kept so that
        // Serialize can write the same list header again.
        data.listCapacity = int32_t(items->slots.size());
        data.listVersion = list->members[2].i;
        for (int32_t k = 0; k < size; ++k) {
            const vx::NrbfValue& v = items->slots[size_t(k)];
            if (v.kind != vx::NrbfValue::Kind::Reference)
                return Status::Fail(At(*items) + "terrain " + std::to_string(k) + " of the list is null");
            const vx::NrbfObject* o = Take(v.i, vx::NrbfObject::Kind::Class, kSave, "a TerrainSaveData");
            if (!o) return Status::Fail(err_);
            TerrainSaveData t;
            t.posX = o->members[0].f;
            t.posZ = o->members[1].f;
            t.mapSizeX = o->members[2].i;
            t.mapSizeY = o->members[3].i;
            t.mapSizeZ = o->members[4].i;
            const vx::NrbfObject* a;
            if (!(a = Grid(*o, 5, kSingle3, "splatMap", false))) return Status::Fail(err_);
            std::copy(a->lengths.begin(), a->lengths.end(), t.splatDims.begin());
            t.splatMap = a->singles;
            if (!(a = Grid(*o, 6, kSingle2, "heightMap", false))) return Status::Fail(err_);
            std::copy(a->lengths.begin(), a->lengths.end(), t.heightDims.begin());
            t.heightMap = a->singles;
            if (!err_.empty()) return Status::Fail(err_);
            // A null here has two meanings: the terrain has no detail map, which is allowed, or
            // the reference was wrong. Only the second leaves a message in err_, which is what the
            // else branch checks.
            if ((a = Grid(*o, 7, kInt2, "detailMap", true))) {
                t.hasDetailMap = true;
                std::copy(a->lengths.begin(), a->lengths.end(), t.detailDims.begin());
                t.detailMap = a->ints;
            } else if (!err_.empty()) {
                return Status::Fail(err_);
            }
            data.terrains.push_back(std::move(t));
        }
        out = std::move(data);
        return Status::Ok();
    }

private:
    static std::string At(const vx::NrbfObject& o) { return "offset " + std::to_string(o.offset) + ": "; }

    const vx::NrbfObject* Take(int32_t id, vx::NrbfObject::Kind kind, int schema, const char* what) {
        const vx::NrbfObject* o = g_.Find(id);
        // Kind and schema entry are both checked, because the callers go on to index members and
        // slots by fixed positions that hold for that entry only.
        if (!o || o->kind != kind || o->schemaIndex != schema) {
            err_ = (o ? At(*o) : std::string("object ") + std::to_string(id) + ": ") + "expected " + what;
            return nullptr;
        }
        // The insert reports false for an id taken before, so two terrains that point at one
        // shared heightMap array are an error and not two copies.
        if (!used_.insert(id).second) {
            err_ = At(*o) + "object " + std::to_string(id) + " is referenced twice";
            return nullptr;
        }
        return o;
    }
    const vx::NrbfObject* Grid(const vx::NrbfObject& owner, size_t member, int schema, const char* name, bool nullable) {
        const vx::NrbfValue& v = owner.members[member];
        if (v.kind != vx::NrbfValue::Kind::Reference) {
            if (!nullable) err_ = At(owner) + "expected the " + std::string(name) + " array, found null";
            return nullptr;
        }
        return Take(v.i, vx::NrbfObject::Kind::Array, schema, name);
    }

    // Borrowed, so the graph must outlive the reader. Deserialize keeps both within one call.
    const vx::NrbfGraph& g_;
    // Taken ids and the error text are not reset, so a reader serves a single Read: a second one
    // would find the root already used.
    std::unordered_set<int32_t> used_;
    std::string err_;
};

// --- JSON ---

void AppendFloat(std::string& s, float v) { s += vx::FormatJsonFloat(v); }

// Writes a flat row-major grid as nested JSON arrays, with put formatting one value. Apart from
// the empty case it reads as many values as the product of dims, so data must hold at least that
// many.
template <class T, class F>
void AppendNested(std::string& s, const std::vector<T>& data, std::span<const int32_t> dims, F put) {
    // Row-major nesting without recursion: open/close brackets by index carry.
    size_t rank = dims.size();
    size_t total = Product(dims);
    if (total == 0) {
        // Empty along some axis: write the non-empty leading levels only.
        s += "[";
        // With no values the outer levels still show in the text: dimensions 2, 0, 3 give [[],[]]
        // and 1, 2, 0 give [[[],[]]]. With a first dimension of 0 only [] is left.
        if (dims[0] > 0 && rank > 1) {
            for (int32_t i = 0; i < dims[0]; ++i) {
                if (i) s += ",";
                s += "[";
                if (rank > 2 && dims[1] > 0)
                    for (int32_t j = 0; j < dims[1]; ++j) s += j ? ",[]" : "[]";
                s += "]";
            }
        }
        s += "]";
        return;
    }
    std::vector<int32_t> idx(rank, 0);
    for (size_t r = 0; r < rank; ++r) s += "[";
    for (size_t n = 0; n < total; ++n) {
        put(s, data[n]);
        // advance
        size_t d = rank;
        // Counts up like an odometer: the last index moves first, and each index that runs over
        // closes its bracket and carries to the one before. With dimensions 2, 3 the third value
        // closes one row, then a comma and one new bracket open the next. After the sixth value
        // the carry leaves index 0, both brackets are closed and the function returns.
        while (d > 0) {
            --d;
            if (++idx[d] < dims[d]) break;
            idx[d] = 0;
            s += "]";
            if (d == 0) return;
        }
        s += ",";
        for (size_t r = d + 1; r < rank; ++r) s += "[";
    }
}

// Reads a nested array of numbers of the given rank into dims and values (no recursion: the
// rank is at most 3 and fixed by the caller).
bool ReadNested(const vx::JsonValue& v, size_t rank, std::vector<int32_t>& dims, std::vector<double>& values,
                std::vector<bool>& isNull, std::string& err) {
    dims.assign(rank, 0);
    values.clear();
    isNull.clear();
    // Goes through the nesting one depth at a time: level holds every array at depth r from left
    // to right, and next gathers their elements. After the last round level holds the numbers in
    // row-major order.
    std::vector<vx::JsonValue> level{v};
    for (size_t r = 0; r < rank; ++r) {
        std::vector<vx::JsonValue> next;
        for (size_t i = 0; i < level.size(); ++i) {
            const vx::JsonValue& a = level[i];
            if (!a.IsArray()) {
                err = a.Where() + ": expected an array of rank " + std::to_string(rank - r) + ", found " + a.TypeName();
                return false;
            }
            // The first array of a depth sets the length and its siblings must match it, so
            // [[1,2],[3]] fails at the second row.
            if (i == 0) {
                if (a.Size() > size_t(INT32_MAX)) { err = a.Where() + ": array too long"; return false; }
                dims[r] = int32_t(a.Size());
            } else if (a.Size() != size_t(dims[r])) {
                err = a.Where() + ": expected " + std::to_string(dims[r]) + " elements like its siblings, found " +
                      std::to_string(a.Size());
                return false;
            }
            for (size_t j = 0; j < a.Size(); ++j) next.push_back(a.Element(j));
        }
        // With nothing left to descend into, the remaining dimensions stay 0: [[],[]] read at rank
        // 3 gives 2, 0, 0.
        if (level.empty()) break;
        level = std::move(next);
    }
    for (const vx::JsonValue& e : level) {
        // The 0 is a placeholder that keeps values and isNull in step. What a null means is left
        // to the caller: NaN in the float grids, an error in the detail map.
        if (e.IsNull()) {
            values.push_back(0);
            isNull.push_back(true);
        } else if (e.IsNumber()) {
            values.push_back(e.GetNumber());
            isNull.push_back(false);
        } else {
            err = e.Where() + ": expected a number, found " + e.TypeName();
            return false;
        }
    }
    if (values.size() != Product(dims)) {
        err = v.Where() + ": array is not rectangular";
        return false;
    }
    return true;
}

}  // namespace

Status Serialization::Serialize(const TerrainFileData& value, std::vector<uint8_t>& out) {
    // Cleared first, so a refused record leaves the caller with an empty buffer and not with older
    // bytes.
    out.clear();
    size_t count = value.terrains.size();
    // A capacity kept from a loaded file is used again while the terrains still fit. If a file had
    // capacity 4 and now holds 5 terrains, the default of 8 is taken. A negative version is
    // replaced by the count.
    int32_t capacity = value.listCapacity > 0 ? value.listCapacity : DefaultCapacity(count);
    if (size_t(capacity) < count) capacity = DefaultCapacity(count);
    int32_t version = value.listVersion >= 0 ? value.listVersion : int32_t(count);
    // Every grid is checked before the first byte is written. The array records state their
    // lengths and the values follow without a count of their own, so a mismatch would shift all
    // that comes after.
    for (size_t k = 0; k < count; ++k) {
        const TerrainSaveData& t = value.terrains[k];
        if (Product(t.splatDims) != t.splatMap.size() || Product(t.heightDims) != t.heightMap.size() ||
            (t.hasDetailMap && Product(t.detailDims) != t.detailMap.size()))
            return Status::Fail("terrain " + std::to_string(k) + ": a grid's size does not match its dimensions");
    }
    // Object ids as the reference serialiser hands them out: the root, its library, then each
    // object in the order it is first referenced (breadth first).
    const int32_t kRoot = 1, kLib = 2, kListId = 3, kItems = 4, kFirstSave = 5;
    vx::NrbfWriter w;
    w.Header(kRoot);
    w.Library(kLib, kTerrainLibraryName);
    w.ClassRecord(kRoot, kFileClass, FileMembers(kTerrainLibraryName), false, kLib);
    w.Reference(kListId);
    w.ClassRecord(kListId, ListName(kTerrainLibraryName), ListMembers(kLib), true, 0);
    w.Reference(kItems);
    w.Int32(int32_t(count));
    w.Int32(version);
    w.ClassArray(kItems, capacity, kSaveClass, kLib);
    for (size_t k = 0; k < count; ++k) w.Reference(kFirstSave + int32_t(k));
    // The _items array was declared with the full capacity, so the slots past the last terrain are
    // filled: 5 terrains in a capacity of 8 need 3 nulls.
    w.Nulls(size_t(capacity) - count);
    // Grid ids start after the last terrain's id. With two terrains, the first without a detail
    // map, the terrains are 5 and 6, the first one's grids 7 and 8, and the second one's 9, 10 and
    // 11.
    int32_t next = kFirstSave + int32_t(count);
    std::vector<std::array<int32_t, 3>> gridIds(count);
    for (size_t k = 0; k < count; ++k) {
        const TerrainSaveData& t = value.terrains[k];
        int32_t id = kFirstSave + int32_t(k);
        // Only the first terrain spells out the class and its members; later ones name the first
        // one's id and take the layout from it.
        if (k == 0) w.ClassRecord(id, kSaveClass, SaveMembers(), false, kLib);
        else w.ClassWithId(id, kFirstSave);
        w.Single(t.posX);
        w.Single(t.posZ);
        w.Int32(t.mapSizeX);
        w.Int32(t.mapSizeY);
        w.Int32(t.mapSizeZ);
        gridIds[k][0] = next++;
        gridIds[k][1] = next++;
        gridIds[k][2] = t.hasDetailMap ? next++ : 0;
        w.Reference(gridIds[k][0]);
        w.Reference(gridIds[k][1]);
        if (t.hasDetailMap) w.Reference(gridIds[k][2]);
        else w.Null();
    }
    // The terrain records hold only references, so the arrays come after all of them, in the same
    // order in which their ids were handed out above.
    for (size_t k = 0; k < count; ++k) {
        const TerrainSaveData& t = value.terrains[k];
        w.PrimitiveArray(gridIds[k][0], t.splatDims, NrbfPrimitive::Single);
        w.Singles(t.splatMap);
        w.PrimitiveArray(gridIds[k][1], t.heightDims, NrbfPrimitive::Single);
        w.Singles(t.heightMap);
        if (t.hasDetailMap) {
            w.PrimitiveArray(gridIds[k][2], t.detailDims, NrbfPrimitive::Int32);
            w.Ints(t.detailMap);
        }
    }
    w.End();
    out = std::move(w.Bytes());
    return Status::Ok();
}

Status Serialization::Deserialize(std::span<const uint8_t> bytes, TerrainFileData& out) {
    vx::NrbfGraph graph;
    if (Status s = vx::NrbfRead(bytes, Schema(), graph); !s) return s;
    return GraphReader(graph).Read(out);
}

Status Serialization::SerializeCompressed(const TerrainFileData& value, std::vector<uint8_t>& out) {
    std::vector<uint8_t> raw;
    if (Status s = Serialize(value, raw); !s) return s;
    return vx::GzipCompress(raw, out, -1);
}

Status Serialization::DeserializeCompressed(std::span<const uint8_t> bytes, TerrainFileData& out, size_t maxStreamBytes) {
    std::vector<uint8_t> raw;
    // The prefix tells a damaged compressed layer apart from an error in the stream inside it,
    // which Deserialize reports with offsets.
    if (Status s = vx::GzipDecompress(bytes, raw, maxStreamBytes); !s) return Status::Fail("gzip: " + s.error());
    return Deserialize(raw, out);
}

std::string TerrainFileToJson(const TerrainFileData& value) {
    std::string s = "{\"terrains\": [";
    for (size_t k = 0; k < value.terrains.size(); ++k) {
        const TerrainSaveData& t = value.terrains[k];
        if (k) s += ",";
        s += "\n{\"posX\": ";
        AppendFloat(s, t.posX);
        s += ", \"posZ\": ";
        AppendFloat(s, t.posZ);
        s += ", \"mapSizeX\": " + std::to_string(t.mapSizeX) + ", \"mapSizeY\": " + std::to_string(t.mapSizeY) +
             ", \"mapSizeZ\": " + std::to_string(t.mapSizeZ);
        s += ",\n\"heightMap\": ";
        AppendNested(s, t.heightMap, t.heightDims, AppendFloat);
        s += ",\n\"splatMap\": ";
        AppendNested(s, t.splatMap, t.splatDims, AppendFloat);
        s += ",\n\"detailMap\": ";
        // The field is written even without a detail map, as null, which TerrainFileFromJson reads
        // as none.
        if (t.hasDetailMap)
            AppendNested(s, t.detailMap, t.detailDims, [](std::string& o, int32_t v) { o += std::to_string(v); });
        else
            s += "null";
        s += "}";
    }
    s += "]}\n";
    return s;
}

Status TerrainFileFromJson(std::string_view text, std::string where, TerrainFileData& out) {
    vx::JsonDocument doc;
    if (Status s = vx::JsonDocument::Parse(text, std::move(where), doc); !s) return s;
    std::vector<vx::JsonRecord> records;
    if (Status s = vx::JsonRecords(doc, "/terrains", records); !s) return s;
    TerrainFileData data;
    for (vx::JsonRecord& r : records) {
        TerrainSaveData t;
        r.OnlyFields({"posX", "posZ", "mapSizeX", "mapSizeY", "mapSizeZ", "heightMap", "splatMap", "detailMap"});
        r.Float("posX", t.posX);
        r.Float("posZ", t.posZ);
        r.Int("mapSizeX", t.mapSizeX);
        r.Int("mapSizeY", t.mapSizeY);
        r.Int("mapSizeZ", t.mapSizeZ);
        // The readers above note a failure in the record instead of returning it, so one check
        // here covers the field names and all five numbers before the grids are read.
        if (!r.ok()) return r.status();
        std::vector<int32_t> dims;
        std::vector<double> values;
        std::vector<bool> nulls;
        std::string err;
        const char* grids[] = {"heightMap", "splatMap"};
        // Both float grids share one path and the same buffers, which ReadNested clears on each
        // call. The height grid has rank 2, the splat grid rank 3.
        for (const char* g : grids) {
            bool height = std::string_view(g) == "heightMap";
            vx::JsonValue v = r.Field(g);
            if (!v.Exists()) return Status::Fail(r.Where() + ": field \"" + g + "\" is missing");
            if (!ReadNested(v, height ? 2 : 3, dims, values, nulls, err)) return Status::Fail(err);
            std::vector<float>& dst = height ? t.heightMap : t.splatMap;
            dst.resize(values.size());
            // JSON has no way to write NaN, so a null element in a float grid is read as one.
            for (size_t i = 0; i < values.size(); ++i)
                dst[i] = nulls[i] ? std::numeric_limits<float>::quiet_NaN() : float(values[i]);
            if (height) std::copy(dims.begin(), dims.end(), t.heightDims.begin());
            else std::copy(dims.begin(), dims.end(), t.splatDims.begin());
        }
        vx::JsonValue d = r.Field("detailMap");
        // A missing detailMap is treated like a null one, and neither is an error. Inside the grid
        // a null is refused, since an integer has no NaN to stand for it.
        if (d.Exists() && !d.IsNull()) {
            if (!ReadNested(d, 2, dims, values, nulls, err)) return Status::Fail(err);
            t.hasDetailMap = true;
            std::copy(dims.begin(), dims.end(), t.detailDims.begin());
            t.detailMap.resize(values.size());
            for (size_t i = 0; i < values.size(); ++i) {
                double x = values[i];
                if (nulls[i] || x != double(int32_t(x)) || x < INT32_MIN || x > INT32_MAX)
                    return Status::Fail(d.Where() + ": detailMap holds a value that is not a 32-bit integer");
                t.detailMap[i] = int32_t(x);
            }
        }
        data.terrains.push_back(std::move(t));
    }
    out = std::move(data);
    return Status::Ok();
}

// --- files ---

bool FileUtility::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    // Also refuses two dots inside a longer name, such as a..b.
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        // Plain char may be signed. Without the cast the bytes of a UTF-8 letter could be
        // negative, count as below 0x20 and be refused as control characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    }
    return vx::IsPlainFileName(name);
}

// The view carries an explicit length, so zero bytes in the compressed data do not cut it short.
Status FileUtility::SaveToPath(const vx::DataDirectory& dir, std::string_view path, std::span<const uint8_t> bytes) {
    return dir.Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Status FileUtility::LoadFromPath(const vx::DataDirectory& dir, std::string_view path, std::vector<uint8_t>& out) {
    std::string text;
    if (Status s = dir.Read(path, text); !s) return s;
    out.assign(text.begin(), text.end());
    return Status::Ok();
}

Status FileUtility::DeleteFileAtPath(const vx::DataDirectory& dir, std::string_view path) { return dir.Delete(path); }

Status FileUtility::ReadFilesFromDirectory(const vx::DataDirectory& dir, std::string_view suffix,
                                           std::vector<std::string>& out) {
    out.clear();
    // A data directory that does not exist yet counts as one without files: the list is empty and
    // the status is Ok.
    if (!dir.Exists("")) return Status::Ok();
    std::vector<vx::DirectoryEntry> entries;
    if (Status s = dir.List("", entries); !s) return s;
    for (const vx::DirectoryEntry& e : entries)
        if (!e.isDirectory && e.name.size() >= suffix.size() && e.name.compare(e.name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e.name);
    return Status::Ok();
}

// Cuts at the last dot only, so a.b.txt becomes a.b. A name whose only dot is the first character,
// such as .txt, is returned whole.
std::string FileUtility::GetFileName(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot));
}

Status TerrainFilePath(std::string_view saveName, std::string& out) {
    std::string file = std::string(saveName) + "TERRAIN.txt";
    // Both names are checked because the suffix can hide a bad one: an empty save name would
    // become TERRAIN.txt, which passes by itself. The suffix also counts towards the 200 bytes,
    // which leaves 189 for the save name.
    if (!FileUtility::IsSafeName(saveName) || !FileUtility::IsSafeName(file))
        return Status::Fail("terrain save name " + std::string(saveName.substr(0, 64)) +
                            " refused: it must be a plain file name");
    out = std::move(file);
    return Status::Ok();
}

Status SaveTerrainFile(const vx::DataDirectory& dir, std::string_view saveName, const TerrainFileData& value) {
    std::string path;
    if (Status s = TerrainFilePath(saveName, path); !s) return s;
    std::vector<uint8_t> bytes;
    // The whole file is built in memory before anything is written, so a record that cannot be
    // serialised does not touch a file already saved under the name.
    if (Status s = Serialization::SerializeCompressed(value, bytes); !s) return s;
    return FileUtility::SaveToPath(dir, path, bytes);
}

// A file that does not exist is not a failure: the status is Ok, found is false and out is
// untouched. A failure with found true means the file is there but could not be read or decoded,
// while a refused name fails with found false.
Status LoadTerrainFile(const vx::DataDirectory& dir, std::string_view saveName, TerrainFileData& out, bool& found) {
    found = false;
    std::string path;
    if (Status s = TerrainFilePath(saveName, path); !s) return s;
    if (!dir.Exists(path)) return Status::Ok();
    found = true;
    std::vector<uint8_t> bytes;
    if (Status s = FileUtility::LoadFromPath(dir, path, bytes); !s) return s;
    TerrainFileData data;
    if (Status s = Serialization::DeserializeCompressed(bytes, data); !s) return Status::Fail(path + ": " + s.error());
    out = std::move(data);
    return Status::Ok();
}

}  // namespace Groundwright
