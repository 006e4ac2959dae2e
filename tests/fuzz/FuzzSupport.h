#pragma once
// Shared by the fuzz targets: a quiet log (bad input is logged on every run otherwise) and, for the
// targets that build levels, the headless game booted once with its "Main" scene loaded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The game on a virtual clock with a temporary data folder and a fixed seed; booted on first use.
void EnsureGame();
// The input as text.
inline std::string Text(const uint8_t* data, size_t size) {
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}
// Aborts with `what` when `ok` is false: a broken promise of the code under test is a finding.
void Check(bool ok, const char* what);

} // namespace fuzz
