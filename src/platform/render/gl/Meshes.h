#pragma once
// The meshes the renderer knows, built on the CPU at start-up (sizes are listed with MeshRenderer in
// render/data/Render.h). Vertices are position and normal; every triangle (a, b, c) has
// cross(b - a, c - a) pointing the way its normals face (the renderer culls back faces).
#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct MeshData {
    std::vector<float> vertices; // x y z nx ny nz
    std::vector<std::uint32_t> indices;
    float radius = 0; // bounding sphere about the origin
    int vertexCount() const { return static_cast<int>(vertices.size() / 6); }
};

// Every mesh name the renderer knows.
const std::vector<std::string>& MeshNames();
// The mesh of that name; an unknown name gives an empty mesh.
MeshData BuildMesh(const std::string& name);

} // namespace render
