#pragma once
// `peoplewheel prefs ...`: reads and writes the settings store in the data folder.
#include <string>
#include <vector>

namespace app {

// list | get KEY | set KEY int|float|string VALUE | delete KEY. Returns the exit code (2 for usage).
int RunPrefs(const std::string& dataDir, const std::vector<std::string>& args);

} // namespace app
