// The replay reader (--replay FILE, at most kMaxBytes): any text is read as a replay or refused with a
// reason and the kind of problem, never with a crash, a hang or a blown stack; a replay read writes
// back to text that reads as the same replay.
#include "platform/replay/Replay.h"
#include "FuzzSupport.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > ReplayFile::kMaxBytes) return 0; // refused by its size before it is read
    std::string error;
    ReplayFile::Problem problem = ReplayFile::Problem::None;
    const auto replay = ReplayFile::Parse(fuzz::Text(data, size), error, problem);
    fuzz::Check(!replay == !error.empty(), "a reason exactly when the replay is refused");
    fuzz::Check(!replay == (problem != ReplayFile::Problem::None), "a kind of problem exactly when refused");
    if (!replay) return 0;
    const std::string text = ReplayFile::Serialize(*replay);
    const auto again = ReplayFile::Parse(text, error, problem);
    fuzz::Check(again.has_value(), "a replay read writes back to a readable replay");
    if (again) fuzz::Check(ReplayFile::Serialize(*again) == text, "and reads back as the same replay");
    return 0;
}
