/*
 * Walks a source tree, maps each file to a layer by its folder and turns includes that break the
 * layer order into findings. The work runs in two passes. The first reads the files, reports
 * unplaced files and unresolved includes at once, and collects the layer-to-layer edges along with
 * the includes that go up or sideways. The second groups the layers into cycles from those edges,
 * and only then words the collected includes, since each message depends on whether its two layers
 * share a cycle. Layers are handled throughout as indices into the `layers` vector, so its order
 * must not change during a check.
 */
#include "IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

namespace includecheck {

const std::vector<Layer>& ProjectLayers() {
    // Equal ranks bar includes in both directions: physics and audio, both 4, may not include each
    // other. Folders match from the start of the path, so "services" and "platform/services" are
    // separate entries.
    static const std::vector<Layer> layers = {
        {"core", 0, {"platform/engine"}},
        {"storage", 1, {"platform/storage"}},
        {"input", 2, {"platform/input"}},
        {"ui", 3, {"platform/ui"}},
        {"physics", 4, {"platform/physics"}},
        {"audio", 4, {"platform/audio"}},
        {"render data", 4, {"platform/render/data"}},
        {"csv", 4, {"platform/csv"}},
        {"frame runtime", 5, {"platform/frame"}},
        {"local services", 6, {"platform/services"}},
        {"game components", 7, {"game", "wheel", "level", "services", "abtest", "common"}},
        {"replay", 7, {"platform/replay"}},
        {"content", 8, {"content"}},
        {"renderer", 9, {"platform/render/gl"}},
        {"presentation", 10, {"platform/present"}},
        {"browser presentation", 11, {"platform/web"}},
        {"program", 12, {"app"}},
    };
    return layers;
}

namespace {

struct Edge {
    std::string file;
    int line = 0;
    std::string included;
};

// The generic form of a path below the source folder, with '/' separators.
std::string Relative(const std::filesystem::path& p, const std::filesystem::path& root) {
    // Works on the text of the paths alone. Folding ".." matters to LayerOf, which compares
    // prefixes: "platform/ui/../input/A.h" becomes "platform/input/A.h" and lands in input, not
    // ui.
    return p.lexically_normal().lexically_relative(root.lexically_normal()).generic_string();
}

// The layer holding a file: the one whose folder is the longest prefix of the file's folder.
std::optional<size_t> LayerOf(const std::string& relFile, const std::vector<Layer>& layers) {
    std::optional<size_t> best;
    size_t bestLength = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        for (const std::string& folder : layers[i].folders) {
            // The size test comes first so that the index of the '/' test is in range. The '/'
            // test keeps "game" from claiming "gameplay/A.cpp".
            if (relFile.size() > folder.size() && relFile.compare(0, folder.size(), folder) == 0 &&
                relFile[folder.size()] == '/' && folder.size() > bestLength) {
                best = i;
                bestLength = folder.size();
            }
        }
    }
    return best;
}

// The name in a line `#include "name"` (spaces allowed around '#'), or nullopt for any other line.
std::optional<std::string> QuotedInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    static const std::string kWord = "include";
    if (i == std::string::npos || line.compare(i, kWord.size(), kWord) != 0) return std::nullopt;
    i = line.find_first_not_of(" \t", i + kWord.size());
    // Angle-bracket includes drop out here, and so does a longer directive such as
    // `#include_next`, whose next character is '_'.
    if (i == std::string::npos || line[i] != '"') return std::nullopt;
    const size_t end = line.find('"', i + 1);
    if (end == std::string::npos) return std::nullopt;
    // For `#include "a.h"` the quotes are at 9 and 13, giving 3 characters from 10.
    return line.substr(i + 1, end - i - 1);
}

} // namespace

std::vector<Finding> Check(const std::filesystem::path& srcRoot, const std::vector<Layer>& layers) {
    std::vector<Finding> findings;
    const std::string shownRoot = srcRoot.lexically_normal().filename().string();
    auto shown = [&](const std::string& rel) { return shownRoot + "/" + rel; };

    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(srcRoot, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto ext = it->path().extension();
        if (it->is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(it->path());
    }
    // An error partway through the walk also ends here, dropping the files gathered so far, so a
    // partial tree is not reported as checked.
    if (ec) {
        findings.push_back({srcRoot.string(), 0, "cannot read the source folder: " + ec.message()});
        return findings;
    }
    std::sort(files.begin(), files.end());

    // The pairs of layers (from, to) with an include between them, for the cycle search.
    std::set<std::pair<size_t, size_t>> crossings;
    // The includes that go up or sideways.
    struct Wrong {
        size_t from, to;
        Edge edge;
    };
    std::vector<Wrong> wrong;
    for (const auto& path : files) {
        const std::string rel = Relative(path, srcRoot);
        const auto from = LayerOf(rel, layers);
        // Without a layer there is no rank to compare, so the file's includes are not read.
        if (!from) {
            findings.push_back({shown(rel), 0, "no layer holds the folder of this file"});
            continue;
        }
        std::ifstream in(path);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            const auto quoted = QuotedInclude(line);
            if (!quoted) continue;
            const std::string& name = *quoted;
            // The including file's own folder is tried before the source root, so a neighbour wins
            // over a file of the same name under the root.
            std::filesystem::path target = path.parent_path() / name;
            if (!std::filesystem::is_regular_file(target)) target = srcRoot / name;
            if (!std::filesystem::is_regular_file(target)) {
                findings.push_back({shown(rel), lineNo, "includes \"" + name + "\", which is no file"});
                continue;
            }
            const std::string targetRel = Relative(target, srcRoot);
            const auto to = LayerOf(targetRel, layers);
            if (!to) {
                findings.push_back(
                    {shown(rel), lineNo, "includes " + targetRel + ", in a folder that no layer holds"});
                continue;
            }
            // Leaving here keeps self-edges out of the graph and lets the folders of one layer
            // include each other.
            if (*to == *from) continue;
            // Permitted downward includes are recorded too: ranks cannot fall all the way round a
            // cycle, so a cycle may pair one wrong include with several permitted ones.
            crossings.insert({*from, *to});
            if (layers[*to].rank >= layers[*from].rank)
                wrong.push_back({*from, *to, {shown(rel), lineNo, targetRel}});
        }
    }

    // Cycles: the strongly connected components of the graph of layers (Tarjan's algorithm).
    const size_t n = layers.size();
    std::vector<std::vector<size_t>> next(n);
    for (const auto& [from, to] : crossings)
        next[from].push_back(to);
    // An index of -1 marks a layer not yet visited; `low` holds the smallest index found reachable
    // among layers still on the stack.
    std::vector<int> index(n, -1), low(n, 0), component(n, -1);
    std::vector<bool> onStack(n, false);
    std::vector<size_t> stack;
    int counter = 0, components = 0;
    std::function<void(size_t)> visit = [&](size_t v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
        for (size_t w : next[v]) {
            if (index[w] < 0) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack[w]) {
                // A visited layer that has left the stack belongs to a finished component and
                // cannot lead back to `v`, so its index must not lower `low[v]`.
                low[v] = std::min(low[v], index[w]);
            }
        }
        // A lower value means `v` reaches an earlier layer, which will pop it. If only core and ui
        // include each other, core gets index 0 and ui 1; ui's low drops to 0, so it stays, and
        // core then pops both into component 0.
        if (low[v] != index[v]) return;
        for (;;) {
            const size_t w = stack.back();
            stack.pop_back();
            onStack[w] = false;
            component[w] = components;
            if (w == v) break;
        }
        ++components;
    };
    for (size_t v = 0; v < n; ++v)
        if (index[v] < 0) visit(v);
    for (const auto& w : wrong) {
        const Layer& a = layers[w.from];
        const Layer& b = layers[w.to];
        std::string message = "includes " + w.edge.included + ": " + a.name + " may not include " + b.name +
                              (b.rank > a.rank ? ", a layer above it" : ", a layer beside it");
        // Sharing a component means the included layer leads back to the including one. The list
        // names the whole component, which can be more layers than the shortest cycle through this
        // include.
        if (component[w.from] == component[w.to]) {
            std::string names;
            for (size_t v = 0; v < n; ++v)
                if (component[v] == component[w.from]) names += (names.empty() ? "" : ", ") + layers[v].name;
            message += "; it closes a cycle between the layers " + names;
        }
        findings.push_back({w.edge.file, w.edge.line, message});
    }
    std::sort(findings.begin(), findings.end(), [](const Finding& x, const Finding& y) {
        return std::tie(x.file, x.line) < std::tie(y.file, y.line);
    });
    return findings;
}

} // namespace includecheck
