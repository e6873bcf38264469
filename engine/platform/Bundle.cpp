/*
 * Packs named byte blocks into one gzip-compressed stream and unpacks them again. WriteBundle
 * builds the whole raw stream in memory and compresses it last; ReadBundle decompresses first and
 * then walks the result with a Reader, whose position moves on only when a read succeeds. Both
 * directions share the same name checks and limits, so a change to the layout or to a limit has to
 * be made on both sides together.
 */
#include "engine/platform/Bundle.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Gzip.h"

#include <cstring>
#include <set>

namespace vx {

namespace {

// Spelled as single characters so the array has no closing zero and sizeof gives exactly the 8
// bytes that are written and compared.
constexpr char kMagic[8] = {'V', 'X', 'B', 'U', 'N', 'D', 'L', 'E'};

// Low byte first: 0x0102 goes out as 02 01. Bits above the 16th are dropped, so callers check
// their lengths beforehand; kinds end at 32 bytes and names at 64.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, std::string_view text) {
    PutU16(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The uncompressed stream, read front to back; every read checks what is left.
class Reader {
public:
    // Keeps a view of the bytes and a reference to `where`, so both must outlive the reader.
    Reader(std::span<const uint8_t> bytes, const std::string& where) : bytes_(bytes), where_(where) {}

    Status Fail(const std::string& what) const {
        return Status::Fail(where_ + ": " + what + " (byte " + std::to_string(at_) + " of the bundle)");
    }
    size_t Left() const { return bytes_.size() - at_; }
    size_t At() const { return at_; }

    // A failed read leaves both the position and `v` as they were, so the offset in a following
    // Fail() points at the start of the field that was cut off.
    bool U16(uint32_t& v) {
        if (Left() < 2) return false;
        v = uint32_t(bytes_[at_]) | uint32_t(bytes_[at_ + 1]) << 8;
        at_ += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes_[at_ + size_t(i)]) << (8 * i);
        at_ += 4;
        return true;
    }
    bool Bytes(size_t n, std::span<const uint8_t>& v) {
        // Compares against what is left instead of adding n to the position, which could wrap for
        // a huge n.
        if (Left() < n) return false;
        v = bytes_.subspan(at_, n);
        at_ += n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    const std::string& where_;
    size_t at_ = 0;
};

// A name from the file as a message shows it: one line, cut short.
std::string Shown(std::string_view name) { return PrintableLine(name.substr(0, 80)); }

bool IsKind(std::string_view kind) {
    if (kind.empty() || kind.size() > kBundleMaxKindBytes) return false;
    for (char c : kind)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

bool IsPartName(std::string_view name) {
    if (name.empty() || name.size() > kBundleMaxNameBytes || !IsPlainFileName(name)) return false;
    // Taken as unsigned so that the bytes of UTF-8 letters, 0x80 and up, are not negative and
    // mistaken for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

const BundlePart* Bundle::Find(std::string_view name) const {
    for (const BundlePart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

Status WriteBundle(const Bundle& bundle, std::vector<uint8_t>& out) {
    out.clear();
    if (!IsKind(bundle.kind)) return Status::Fail("bundle: \"" + Shown(bundle.kind) + "\" is no kind of bundle");
    if (bundle.parts.size() > kBundleMaxParts)
        return Status::Fail("bundle: " + std::to_string(bundle.parts.size()) + " parts, at most " +
                            std::to_string(kBundleMaxParts));
    // Header sizes by example: kind "replay" without parts takes 8 + 4 + 2 + 6 + 4 = 24 bytes; a
    // part "a" of 3 bytes adds 2 + 1 + 4 + 3 = 10.
    std::vector<uint8_t> raw(std::begin(kMagic), std::end(kMagic));
    PutU32(raw, kBundleVersion);
    PutText(raw, bundle.kind);
    PutU32(raw, uint32_t(bundle.parts.size()));
    // Holds views into the names of `bundle`, which stays unchanged during the loop.
    std::set<std::string_view> names;
    for (const BundlePart& p : bundle.parts) {
        if (!IsPartName(p.name) || !names.insert(p.name).second)
            return Status::Fail("bundle: \"" + Shown(p.name) + "\" cannot name a part (or names two)");
        // Checked before the size is narrowed to 32 bits and before the bytes are copied into
        // `raw`.
        if (p.bytes.size() > kBundleDefaultMaxBytes)
            return Status::Fail("bundle: part \"" + p.name + "\" is too large (" + std::to_string(p.bytes.size()) + " bytes)");
        PutText(raw, p.name);
        PutU32(raw, uint32_t(p.bytes.size()));
        raw.insert(raw.end(), p.bytes.begin(), p.bytes.end());
    }
    // The limit counts headers too, as the reader applies it to the entire decompressed stream. A
    // single part of exactly 64 MiB passes the check above and is refused here.
    if (raw.size() > kBundleDefaultMaxBytes)
        return Status::Fail("bundle: " + std::to_string(raw.size()) + " bytes, more than a reader takes");
    return GzipCompress(raw, out, 6);
}

Status ReadBundle(std::span<const uint8_t> bytes, const std::string& where, Bundle& out, size_t maxBytes) {
    out = Bundle{};
    if (!LooksLikeGzip(bytes)) return Status::Fail(where + ": not a shared battle (no gzip data)");
    std::vector<uint8_t> raw;
    if (Status st = GzipDecompress(bytes, raw, maxBytes); !st) return Status::Fail(where + ": " + st.error());

    Reader r(raw, where);
    std::span<const uint8_t> magic;
    if (!r.Bytes(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
        return Status::Fail(where + ": not a shared battle (no bundle header)");
    uint32_t version = 0;
    if (!r.U32(version)) return r.Fail("the version is cut off");
    if (version != kBundleVersion)
        return Status::Fail(where + ": bundle version " + std::to_string(version) + ", this game reads version " +
                            std::to_string(kBundleVersion));
    // Filled on the side and moved into `out` only at the very end, so a failure halfway leaves
    // the caller with the empty bundle set above.
    Bundle b;
    uint32_t length = 0;
    std::span<const uint8_t> text;
    if (!r.U16(length) || !r.Bytes(length, text)) return r.Fail("the kind is cut off");
    b.kind.assign(text.begin(), text.end());
    if (!IsKind(b.kind)) return r.Fail("\"" + Shown(b.kind) + "\" is no kind of bundle");
    uint32_t count = 0;
    if (!r.U32(count)) return r.Fail("the part count is cut off");
    // Bounding the count first also keeps the search for duplicates below cheap: each new name is
    // compared with 15 others at most.
    if (count > kBundleMaxParts)
        return r.Fail(std::to_string(count) + " parts, at most " + std::to_string(kBundleMaxParts));
    for (uint32_t i = 0; i < count; ++i) {
        BundlePart p;
        if (!r.U16(length) || !r.Bytes(length, text)) return r.Fail("the name of part " + std::to_string(i + 1) + " is cut off");
        p.name.assign(text.begin(), text.end());
        if (!IsPartName(p.name)) return r.Fail("part " + std::to_string(i + 1) + ": \"" + Shown(p.name) + "\" is no plain file name");
        if (b.Find(p.name) != nullptr) return r.Fail("part \"" + p.name + "\" comes twice");
        uint32_t size = 0;
        if (!r.U32(size)) return r.Fail("the size of part \"" + p.name + "\" is cut off");
        // Tested here for a message with both numbers; after it the Bytes call below cannot fail,
        // which is why its result is not looked at.
        if (size > r.Left())
            return r.Fail("part \"" + p.name + "\" claims " + std::to_string(size) + " bytes, " + std::to_string(r.Left()) +
                          " are left");
        r.Bytes(size, text);
        // Copied, because `text` points into `raw`, which ends with this function.
        p.bytes.assign(text.begin(), text.end());
        b.parts.push_back(std::move(p));
    }
    if (r.Left() != 0) return r.Fail(std::to_string(r.Left()) + " bytes after the last part");
    out = std::move(b);
    return Status::Ok();
}

}  // namespace vx
