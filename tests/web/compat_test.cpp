// The standard-library pieces the browser build adds to emscripten's C++ library
// (src/platform/web/compat): floating-point to_chars and from_chars, bit_cast, atomic<shared_ptr>.
// scripts/web test compiles the cases with emscripten and runs them under node; ctest runs them
// natively too, where the compiler's own library answers, so both must agree.
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {
int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

std::string Shortest(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
} // namespace

int main() {
    // Shortest forms that read back to the same float.
    const struct {
        float value;
        const char* text;
    } shortest[] = {{0.1f, "0.1"},
                    {2.5f, "2.5"},
                    {-3.0f, "-3"},
                    {1e8f, "1e+08"},
                    {0.0f, "0"},
                    {123456.0f, "123456"},
                    {1.0f / 3.0f, "0.33333334"}};
    for (const auto& c : shortest)
        Check(Shortest(c.value) == c.text, "to_chars " + Shortest(c.value) + " for " + c.text);
    char tiny[2];
    Check(std::to_chars(tiny, tiny + 2, 0.125f).ec == std::errc::value_too_large,
          "to_chars into too little room");

    // from_chars: the matched prefix, errors, and the value left alone on them.
    const struct {
        const char* text;
        size_t used;
        std::errc ec;
        double value;
    } parse[] = {
        {"250", 3, std::errc(), 250},
        {"-1.5e3x", 6, std::errc(), -1500},
        {"2.", 2, std::errc(), 2},
        {".5", 2, std::errc(), 0.5},
        {"7e", 1, std::errc(), 7},
        {"7e+", 1, std::errc(), 7},
        {"+5", 0, std::errc::invalid_argument, -1},
        {"abc", 0, std::errc::invalid_argument, -1},
        {"", 0, std::errc::invalid_argument, -1},
        {"1e999", 5, std::errc::result_out_of_range, -1},
        {"1e-999", 6, std::errc::result_out_of_range, -1},
        {"inf", 3, std::errc(), INFINITY},
    };
    for (const auto& c : parse) {
        double v = -1;
        const auto r = std::from_chars(c.text, c.text + std::strlen(c.text), v);
        Check(r.ec == c.ec && static_cast<size_t>(r.ptr - c.text) == c.used && v == c.value,
              std::string("from_chars \"") + c.text + "\"");
    }
    float f = 0;
    const char* point1 = "0.1";
    std::from_chars(point1, point1 + 3, f);
    Check(f == 0.1f, "from_chars float 0.1");

    // bit_cast keeps every bit, negative zero and NaN payloads included.
    Check(std::bit_cast<std::uint32_t>(-0.0f) == 0x80000000u, "bit_cast -0");
    Check(std::bit_cast<std::uint32_t>(std::bit_cast<float>(0x7FC00123u)) == 0x7FC00123u,
          "bit_cast NaN payload");

    // atomic<shared_ptr>: load, store, compare-exchange.
    std::atomic<std::shared_ptr<const int>> p{std::make_shared<const int>(1)};
    auto expected = p.load();
    Check(p.compare_exchange_strong(expected, std::make_shared<const int>(2)) && *p.load() == 2, "exchange");
    auto stale = std::make_shared<const int>(9);
    Check(!p.compare_exchange_weak(stale, std::make_shared<const int>(3)) && *stale == 2,
          "a stale exchange fails");
    p.store(nullptr);
    Check(p.load() == nullptr, "store");

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
