/*
 * Generates the built-in meshes as indexed triangles from a table of named recipes. BuildMesh
 * finds a recipe and runs it on a fresh Builder, whose shape methods append to one MeshData, so a
 * recipe can combine several, as a cylinder is a tube and two disks. The shapes create their
 * points through Vertex, which also grows the bounding radius, and their faces through Tri, which
 * takes the winding from the normals. The normals therefore have to be right, while the direction
 * in which corners are listed doesn't matter.
 */
#include "platform/render/gl/Meshes.h"

#include <cmath>
#include <functional>
#include <map>

#include <glm/geometric.hpp>
#include <glm/glm.hpp>

namespace render {
namespace {

using glm::vec3;
constexpr float kPi = 3.14159265358979f;

// A vertex is six floats, position then normal, so the vertex count is the float count over six.
// Where two faces meet at a hard edge, the position is stored once for each normal.
class Builder {
public:
    std::uint32_t Vertex(vec3 p, vec3 n) {
        // Callers may pass a normal of any length except zero, which has no direction to keep.
        n = glm::normalize(n);
        for (float f : {p.x, p.y, p.z, n.x, n.y, n.z})
            m.vertices.push_back(f);
        // Measured from the origin, not from the shape's own centre, so a shape built off centre
        // gets a larger radius.
        m.radius = std::max(m.radius, glm::length(p));
        return static_cast<std::uint32_t>(m.vertices.size() / 6 - 1);
    }
    // A triangle wound so that it faces the way its vertices' normals point.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const vec3 pa = P(a), pb = P(b), pc = P(c);
        const vec3 face = glm::cross(pb - pa, pc - pa);
        // A negative product means the triangle faces against its normals, and swapping two
        // corners turns it. Corners (0,0,0), (1,0,0), (0,1,0) face +z; with normals of -z the last
        // two change places.
        if (glm::dot(face, N(a) + N(b) + N(c)) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // The corners must follow the outline, in either direction: the cut runs from a to c, and a
    // crossed order would make the triangles overlap.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A flat grid spanning origin + u*[0,1] + v*[0,1], facing n.
    void Grid(vec3 origin, vec3 u, vec3 v, vec3 n, int su, int sv) {
        // Indices start after the vertices already present, which lets Box put six grids into one
        // mesh. su and sv must be at least 1, since both are divisors.
        const auto base = static_cast<std::uint32_t>(m.vertices.size() / 6);
        for (int j = 0; j <= sv; ++j)
            for (int i = 0; i <= su; ++i)
                Vertex(origin + u * (float(i) / su) + v * (float(j) / sv), n);
        const auto row = static_cast<std::uint32_t>(su + 1);
        for (int j = 0; j < sv; ++j)
            for (int i = 0; i < su; ++i) {
                // With su = 2 a row has 3 vertices, so the cell at i = 1, j = 1 has a = base + 4
                // and the corners base + 4, 5, 8 and 7.
                const std::uint32_t a = base + j * row + i;
                Quad(a, a + 1, a + row + 1, a + row);
            }
    }
    void Box(vec3 size, int sub) {
        // The six faces share no vertices, which keeps the edges sharp: sub = 1 gives 24 vertices
        // and 12 triangles.
        const vec3 h = size * 0.5f;
        const vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        Grid({h.x, -h.y, -h.z}, Y * size.y, Z * size.z, X, sub, sub);
        Grid({-h.x, -h.y, -h.z}, Y * size.y, Z * size.z, -X, sub, sub);
        Grid({-h.x, h.y, -h.z}, X * size.x, Z * size.z, Y, sub, sub);
        Grid({-h.x, -h.y, -h.z}, X * size.x, Z * size.z, -Y, sub, sub);
        Grid({-h.x, -h.y, h.z}, X * size.x, Y * size.y, Z, sub, sub);
        Grid({-h.x, -h.y, -h.z}, X * size.x, Y * size.y, -Z, sub, sub);
    }
    // A disk of radius r at height y on the axis `axis` (0 = x, 1 = y, 2 = z), facing sign * axis.
    void Disk(int axis, float at, float r, float sign, int seg) {
        const std::uint32_t c = Vertex(Axis(axis, at, 0, 0), Axis(axis, sign, 0, 0));
        std::vector<std::uint32_t> ring;
        // Runs to seg inclusive: the last point repeats the first, so ring[i + 1] exists for the
        // closing triangle.
        for (int i = 0; i <= seg; ++i) {
            const float a = 2 * kPi * i / seg;
            ring.push_back(Vertex(Axis(axis, at, r * std::cos(a), r * std::sin(a)), Axis(axis, sign, 0, 0)));
        }
        for (int i = 0; i < seg; ++i)
            Tri(c, ring[i], ring[i + 1]);
    }
    // An annulus from r0 to r1 at `at` on the axis, facing sign * axis.
    void Annulus(int axis, float at, float r0, float r1, float sign, int seg) {
        for (int i = 0; i < seg; ++i) {
            const float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
            const vec3 n = Axis(axis, sign, 0, 0);
            Quad(Vertex(Axis(axis, at, r0 * std::cos(a0), r0 * std::sin(a0)), n),
                 Vertex(Axis(axis, at, r1 * std::cos(a0), r1 * std::sin(a0)), n),
                 Vertex(Axis(axis, at, r1 * std::cos(a1), r1 * std::sin(a1)), n),
                 Vertex(Axis(axis, at, r0 * std::cos(a1), r0 * std::sin(a1)), n));
        }
    }
    // The side of a tube of radius r from a0 to a1 along the axis; normals outward (or inward).
    void Tube(int axis, float a0, float a1, float r, int seg, int sub, bool inward = false) {
        // The ends stay open. Recipes close them with disks, whose separate normals keep the rim
        // sharp.
        std::vector<std::uint32_t> idx;
        for (int j = 0; j <= sub; ++j)
            for (int i = 0; i <= seg; ++i) {
                const float a = 2 * kPi * i / seg;
                const float c = std::cos(a), s = std::sin(a);
                const float at = a0 + (a1 - a0) * j / sub;
                idx.push_back(
                    Vertex(Axis(axis, at, r * c, r * s), Axis(axis, 0, c, s) * (inward ? -1.0f : 1.0f)));
            }
        const int row = seg + 1;
        for (int j = 0; j < sub; ++j)
            for (int i = 0; i < seg; ++i)
                Quad(idx[j * row + i], idx[j * row + i + 1], idx[(j + 1) * row + i + 1],
                     idx[(j + 1) * row + i]);
    }
    // A sphere of radius r; with `stretch` the upper half is raised and the lower half lowered by it
    // (a capsule).
    void Sphere(float r, int seg, int rings, float stretch = 0, bool upperHalf = false) {
        std::vector<std::uint32_t> idx;
        int rows = 0;
        // Adds one circle of latitude, moved along y by shift. The normal ignores the shift, so a
        // capsule's caps are shaded like a sphere's.
        auto row = [&](float lat, float shift) {
            for (int i = 0; i <= seg; ++i) {
                const float lon = 2 * kPi * i / seg;
                const vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
                idx.push_back(Vertex(n * r + vec3(0, shift, 0), n));
            }
            ++rows;
        };
        // This is the equator's row only if rings is even: with 4 rings, row 2 has latitude 0.
        // Capsules and upper halves need an even count; a full sphere does not use it.
        const int half = rings / 2;
        if (stretch > 0) {
            // The equator is laid twice, once lowered and once raised, and the quads between the
            // two rows become the straight side. Radius 0.5 with stretch 0.5 reaches from y = -1
            // to 1, a height of 2.
            for (int j = 0; j <= half; ++j)
                row(-kPi / 2 + kPi * j / rings, -stretch);
            for (int j = half; j <= rings; ++j)
                row(-kPi / 2 + kPi * j / rings, stretch);
        } else {
            for (int j = upperHalf ? half : 0; j <= rings; ++j)
                row(-kPi / 2 + kPi * j / rings, 0);
        }
        const int w = seg + 1;
        for (int j = 0; j + 1 < rows; ++j)
            for (int i = 0; i < seg; ++i) {
                // a and b are on the lower row, d and c above them. At the bottom pole a and b
                // coincide, leaving a, c, d; at the top c and d coincide, leaving a, b, c. An
                // upper half begins at the equator, so its first row keeps whole quads.
                const std::uint32_t a = idx[j * w + i], b = idx[j * w + i + 1], c = idx[(j + 1) * w + i + 1],
                                    d = idx[(j + 1) * w + i];
                // The poles are single points: skip the degenerate half of their quads.
                if (j == 0 && !upperHalf)
                    Tri(a, c, d);
                else if (j + 2 == rows)
                    Tri(a, b, c);
                else
                    Quad(a, b, c, d);
            }
    }
    void Cone(float r, float h, int seg) {
        // The normal's rise for each unit outward. With r = 0.5 and h = 1 the side runs (0.5, -1)
        // outward and down, and (1, 0.5) is at right angles to it: 0.5 - 0.5 = 0.
        const float slope = r / h;
        for (int i = 0; i < seg; ++i) {
            const float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg, am = (a0 + a1) / 2;
            auto n = [&](float a) { return vec3(std::cos(a), slope, std::sin(a)); };
            // The tip has no single normal, so each segment gets its own tip vertex with the
            // normal of its middle angle.
            Tri(Vertex({r * std::cos(a0), -h / 2, r * std::sin(a0)}, n(a0)),
                Vertex({r * std::cos(a1), -h / 2, r * std::sin(a1)}, n(a1)), Vertex({0, h / 2, 0}, n(am)));
        }
        Disk(1, -h / 2, r, -1, seg);
    }

    MeshData m;

private:
    vec3 P(std::uint32_t i) const {
        return {m.vertices[i * 6], m.vertices[i * 6 + 1], m.vertices[i * 6 + 2]};
    }
    vec3 N(std::uint32_t i) const {
        return {m.vertices[i * 6 + 3], m.vertices[i * 6 + 4], m.vertices[i * 6 + 5]};
    }
    // A point with coordinate `a` on the axis and (u, v) on the two others in cyclic order.
    static vec3 Axis(int axis, float a, float u, float v) {
        // For the y axis u lies along z and v along x, so angle 0 of a cylinder is at +z.
        if (axis == 0) return {a, u, v};
        if (axis == 1) return {v, a, u};
        return {u, v, a};
    }
};

using Make = std::function<void(Builder&)>;

// Built on the first call and kept. The map is sorted by key, so MeshNames lists the names in that
// order.
const std::map<std::string, Make>& Table() {
    static const std::map<std::string, Make> t = {
        {"box",
         [](Builder& b) {
             b.Box({1, 1, 1}, 1);
         }},
        {"figure.sphere", [](Builder& b) { b.Sphere(0.5f, 8, 6); }},
        {"figure.limb", [](Builder& b) { b.Sphere(0.5f, 6, 2, 0.5f); }},
        // Coarser parts for figures far from the camera (a few pixels tall there).
        {"limb.low", [](Builder& b) { b.Sphere(0.5f, 4, 2, 0.5f); }},
        {"hand.low", [](Builder& b) { b.Sphere(0.5f, 4, 2); }},
        // The upper half of a sphere (hair, caps), open below.
        {"figure.cap", [](Builder& b) { b.Sphere(0.5f, 8, 6, 0, true); }},
        {"cap.low", [](Builder& b) { b.Sphere(0.5f, 6, 4, 0, true); }},
        {"figure.torso", [](Builder& b) { b.Sphere(0.5f, 8, 4, 0.5f); }},
        {"cylinder",
         [](Builder& b) {
             // Two sections along the axis: the middle ring gives the world bend, which moves only
             // vertices, a place to curve the side.
             b.Tube(1, -0.5f, 0.5f, 0.5f, 20, 2);
             b.Disk(1, 0.5f, 0.5f, 1, 20);
             b.Disk(1, -0.5f, 0.5f, -1, 20);
         }},
        {"cylinder.low",
         [](Builder& b) {
             b.Tube(1, -0.5f, 0.5f, 0.5f, 6, 1);
             b.Disk(1, 0.5f, 0.5f, 1, 6);
             b.Disk(1, -0.5f, 0.5f, -1, 6);
         }},
        {"sphere", [](Builder& b) { b.Sphere(0.5f, 16, 10); }},
        {"sphere.low", [](Builder& b) { b.Sphere(0.5f, 6, 4); }},
        {"capsule", [](Builder& b) { b.Sphere(0.5f, 16, 10, 0.5f); }},
        {"capsule.low", [](Builder& b) { b.Sphere(0.5f, 6, 2, 0.5f); }},
        {"cone", [](Builder& b) { b.Cone(0.5f, 1, 20); }},
        // Two flat eyes facing +z, 2.5 apart, on the front of the head.
        {"figure.eyes",
         [](Builder& b) {
             for (float x : {-1.25f, 1.25f}) {
                 // Disk builds around the origin, so each eye is moved afterwards. Starting at its
                 // first vertex and stepping six floats changes its x values alone and leaves the
                 // eye before it in place.
                 const auto first = static_cast<std::uint32_t>(b.m.vertices.size() / 6);
                 b.Disk(2, 0, 0.5f, 1, 6);
                 for (size_t v = first * 6; v < b.m.vertices.size(); v += 6)
                     b.m.vertices[v] += x;
             }
             // Vertex saw the disks before they moved and recorded 0.5; the farthest point is now
             // 1.25 + 0.5 from the origin.
             b.m.radius = 1.75f;
         }},
        {"figure.hand", [](Builder& b) { b.Sphere(0.5f, 6, 3); }},
        // A coin standing upright, its faces toward -z and +z, with bevelled edges.
        {"coin",
         [](Builder& b) {
             const int n = 12;
             // The rim ends at z = 0.045 with radius 0.5, the bevel runs on to 0.06 with radius
             // 0.42, and the disk starts there. Change these numbers together or gaps open between
             // the parts.
             b.Tube(2, -0.045f, 0.045f, 0.5f, n, 1);
             for (float side : {1.0f, -1.0f}) {
                 for (int i = 0; i < n; ++i) {
                     const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
                     auto ring = [&](float a, float r, float z) {
                         return vec3(r * std::cos(a), r * std::sin(a), z);
                     };
                     // Leans between the rim's outward normal and the face's, with side choosing
                     // the face; Vertex brings it to unit length.
                     auto nrm = [&](float a) { return vec3(std::cos(a), std::sin(a), side * 1.2f); };
                     b.Quad(b.Vertex(ring(a0, 0.5f, side * 0.045f), nrm(a0)),
                            b.Vertex(ring(a1, 0.5f, side * 0.045f), nrm(a1)),
                            b.Vertex(ring(a1, 0.42f, side * 0.06f), nrm(a1)),
                            b.Vertex(ring(a0, 0.42f, side * 0.06f), nrm(a0)));
                 }
                 b.Disk(2, side * 0.06f, 0.42f, side, n);
             }
         }},
        // The same coin far off or in a shadow, where its bevel is a pixel or two: flat faces.
        {"coin.low",
         [](Builder& b) {
             const int n = 12;
             // Radius and thickness equal those of the bevelled coin (2 * 0.06 = 0.12), so
             // exchanging the two keeps the size.
             b.Tube(2, -0.06f, 0.06f, 0.5f, n, 1);
             b.Disk(2, 0.06f, 0.5f, 1, n);
             b.Disk(2, -0.06f, 0.5f, -1, n);
         }},
        {"banknote",
         [](Builder& b) {
             b.Box({1, 0.04f, 0.5f}, 1);
         }},
        {"plane",
         [](Builder& b) {
             // Cells of one unit, 121 vertices in all, so the world bend can curve the plane in
             // both directions.
             b.Grid({-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0}, 10, 10);
         }},
        // Both faces, so it shows from the front (-z) and the back.
        {"quad",
         [](Builder& b) {
             // The opposite normals make Tri wind the two grids opposite ways, so one of them
             // survives back-face culling from either side.
             b.Grid({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1, 1);
             b.Grid({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1);
         }},
    };
    return t;
}

} // namespace

const std::vector<std::string>& MeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& [k, v] : Table())
            n.push_back(k);
        return n;
    }();
    return names;
}

MeshData BuildMesh(const std::string& name) {
    auto it = Table().find(name);
    // An unknown name gives a mesh without vertices or indices and logs nothing here.
    if (it == Table().end()) return {};
    Builder b;
    it->second(b);
    // b.m is a member, so a plain return would copy its arrays.
    return std::move(b.m);
}

} // namespace render
