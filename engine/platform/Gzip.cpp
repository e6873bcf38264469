#include "engine/platform/Gzip.h"

#include <algorithm>
#include <climits>
#include <string>

#include <zlib.h>

namespace vx {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper

std::string ZlibText(const z_stream& zs, int code) {
    if (zs.msg) return zs.msg;
    switch (code) {
        case Z_MEM_ERROR: return "out of memory";
        case Z_BUF_ERROR: return "unexpected end of data";
        case Z_DATA_ERROR: return "corrupt data";
        case Z_STREAM_ERROR: return "invalid stream state";
        default: return "zlib error " + std::to_string(code);
    }
}

}  // namespace

bool LooksLikeGzip(std::span<const uint8_t> input) {
    return input.size() >= 2 && input[0] == 0x1f && input[1] == 0x8b;
}

Status GzipCompress(std::span<const uint8_t> input, std::vector<uint8_t>& out, int level) {
    out.clear();
    if (level < -1 || level > 9) return Status::Fail("gzip: compression level must be -1..9");
    z_stream zs {};
    if (int rc = deflateInit2(&zs, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY); rc != Z_OK)
        return Status::Fail("gzip: cannot start compressor: " + ZlibText(zs, rc));

    const uint8_t* next = input.data();
    size_t left = input.size();
    out.resize(deflateBound(&zs, static_cast<uLong>(std::min<size_t>(left, UINT_MAX))) + 64);
    size_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // zlib counts in 32-bit units: feed large buffers in pieces.
        if (zs.avail_in == 0 && left > 0) {
            uInt chunk = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = chunk;
            next += chunk;
            left -= chunk;
        }
        if (produced == out.size()) out.resize(out.size() * 2);
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
        uInt before = zs.avail_out;
        rc = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            std::string why = ZlibText(zs, rc);
            deflateEnd(&zs);
            out.clear();
            return Status::Fail("gzip: compression failed: " + why);
        }
    }
    deflateEnd(&zs);
    out.resize(produced);
    return Status::Ok();
}

Status GzipDecompress(std::span<const uint8_t> input, std::vector<uint8_t>& out, size_t maxOutput) {
    out.clear();
    if (input.empty()) return Status::Fail("gzip: no data");
    if (!LooksLikeGzip(input)) return Status::Fail("gzip: not gzip data (bad magic bytes)");

    z_stream zs {};
    if (int rc = inflateInit2(&zs, kGzipWindowBits); rc != Z_OK)
        return Status::Fail("gzip: cannot start decompressor: " + ZlibText(zs, rc));
    auto fail = [&](std::string why) {
        inflateEnd(&zs);
        out.clear();
        out.shrink_to_fit();
        return Status::Fail("gzip: " + why);
    };

    const uint8_t* next = input.data();
    size_t left = input.size();
    size_t produced = 0;
    // One byte of room beyond the limit tells "exactly at the limit" from "over it".
    const size_t capacity = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
    out.resize(std::min(capacity, std::max<size_t>(input.size() * 4, 4096)));
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            uInt chunk = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = chunk;
            next += chunk;
            left -= chunk;
        }
        if (produced == out.size()) out.resize(std::min(capacity, out.size() * 2));
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
        uInt before = zs.avail_out;
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (produced > maxOutput)
            return fail("decompressed data exceeds the limit of " + std::to_string(maxOutput) + " bytes");
        if (rc == Z_STREAM_END) {
            // Another member may follow (concatenated gzip files); anything else is damage.
            size_t rest = zs.avail_in + left;
            if (rest == 0) break;
            // The input is one contiguous buffer, so the rest starts at next_in.
            if (!LooksLikeGzip({zs.next_in, rest}))
                return fail("unexpected bytes after the end of the compressed data");
            inflateReset(&zs);
            continue;
        }
        if (rc == Z_NEED_DICT) return fail("corrupt data (needs a preset dictionary)");
        if (rc == Z_DATA_ERROR) return fail("corrupt data: " + ZlibText(zs, rc));
        if (rc == Z_MEM_ERROR) return fail("out of memory");
        if (rc == Z_BUF_ERROR || rc == Z_OK) {
            // No progress with all input consumed: the stream ended early.
            if (zs.avail_in == 0 && left == 0 && zs.avail_out != 0)
                return fail("truncated data (the compressed stream ends early)");
            continue;
        }
        return fail(ZlibText(zs, rc));
    }
    inflateEnd(&zs);
    out.resize(produced);
    return Status::Ok();
}

}  // namespace vx
