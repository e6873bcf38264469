// The JSON layer under hostile documents: the memory a parse takes stays a small multiple of
// the text, however long the keys and however many the values. Its own executable, because it
// counts every allocation of the process.

#include "engine/platform/Json.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void* Counted(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const size_t live = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Uncounted(void* p) {
    if (!p) return;
    g_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

// Peak bytes allocated on top of what was live before fn ran.
template <typename Fn>
size_t PeakOf(Fn fn) {
    const size_t before = g_live.load();
    g_peak.store(before);
    fn();
    return g_peak.load() - before;
}

}  // namespace

void* operator new(size_t size) { return Counted(size); }
void* operator new[](size_t size) { return Counted(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }

namespace {

// A long key over many values once cost the full place of every value (gigabytes for a third
// of a megabyte); now each value costs a few dozen bytes whatever its place.
TEST(JsonMemory, ParsingTakesASmallMultipleOfTheText) {
    const std::string longKey(20000, 'k');
    std::string values;
    for (int i = 0; i < 150000; ++i) values += i ? ",1" : "1";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a long key over many values", "{\"" + longKey + "\": [" + values + "]}"},
        {"long keys nested", "{\"" + longKey + "\": {\"" + longKey + "\": [[" + values + "]]}}"},
        {"many empty arrays", [] {
             std::string s = "[";
             for (int i = 0; i < 100000; ++i) s += i ? ",[]" : "[]";
             return s + "]";
         }()},
        {"many short members", [] {
             std::string s = "{";
             for (int i = 0; i < 60000; ++i) s += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
             return s + "}";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.text.size(), vx::JsonDocument::kMaxTextBytes);
        vx::JsonDocument doc;
        vx::Status st;
        const size_t peak = PeakOf([&] { st = vx::JsonDocument::Parse(c.text, "big.json", doc); });
        EXPECT_TRUE(st) << st.error();
        EXPECT_LE(peak, 80 * c.text.size() + (size_t(1) << 20)) << "text of " << c.text.size() << " bytes";
    }
}

// Texts over the cap are refused before anything is built.
TEST(JsonMemory, ATextOverTheCapIsRefusedUpFront) {
    const std::string text = "[" + std::string(vx::JsonDocument::kMaxTextBytes, ' ') + "]";
    vx::JsonDocument doc;
    vx::Status st;
    const size_t peak = PeakOf([&] { st = vx::JsonDocument::Parse(text, "huge.json", doc); });
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find("huge.json: "), std::string::npos) << st.error();
    EXPECT_NE(st.error().find("more than"), std::string::npos) << st.error();
    EXPECT_LT(peak, size_t(64) << 10);
}

}  // namespace
