#pragma once
// The include check: reads the quoted includes of every source file under a source folder (src/),
// decides each file's layer from its folder and reports every include that goes against the order of
// the layers, and every cycle between layers, naming the file and line of each include involved.
//
// The layers, from the bottom (a layer may include its own folder and the layers below it):
//   core (platform/engine); storage; input; ui; physics, audio, render data, csv (peers: none
//   includes another); the frame runtime (platform/frame); the local services (platform/services);
//   the game's components (game, wheel, level, services, abtest, common: one layer whose folders may
//   include each other); content; the OpenGL renderer (platform/render/gl); the desktop presentation
//   (platform/present); the browser's presentation (platform/web, built into the page only, over the
//   desktop's); the program (app).
// A file in a folder that no layer holds, or a quoted include that names no file, is reported too.
#include <filesystem>
#include <string>
#include <vector>

namespace includecheck {

struct Layer {
    std::string name;
    int rank = 0;                     // a layer may include layers of a lower rank
    std::vector<std::string> folders; // below the source folder, e.g. "platform/engine"
};

// The project's layers, in the order above.
const std::vector<Layer>& ProjectLayers();

struct Finding {
    std::string file; // relative to the source folder's parent, e.g. "src/platform/input/Pointer.cpp"
    int line = 0;
    std::string message;
    std::string ToString() const { return file + ":" + std::to_string(line) + ": " + message; }
};

// Checks every .h and .cpp file below `srcRoot` against `layers`; no finding means the tree keeps
// the order. One finding per include that goes up or sideways (which every cycle between layers has),
// saying which layers it joins in a cycle when it closes one; findings are sorted by file and line.
std::vector<Finding> Check(const std::filesystem::path& srcRoot, const std::vector<Layer>& layers);

} // namespace includecheck
