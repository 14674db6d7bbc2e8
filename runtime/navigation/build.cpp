// The navigation mesh's build: static colliders to triangles, triangles to Recast tiles, and
// the tiles' cache file.
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/physics.h"
#include "runtime/files.h"
#include "runtime/navigation/navigation.h"
#include "runtime/physics/geometry.h"

namespace runtime {

using host::Vector3;
namespace Mathf = host::Mathf;

namespace {
// A setting within its bounds; one that is not a number is the default.
float Sane(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

NavBuildParams NavBuildParams::From(const host::NavMeshSettings& s) {
    // Out-of-range settings would make Recast build nothing, fail, or take for ever.
    const NavBuildParams d;
    NavBuildParams p;
    p.radius = Sane(s.agentRadius, 0.0f, 10.0f, d.radius);
    p.height = Sane(s.agentHeight, 0.1f, 20.0f, d.height);
    p.climb = Sane(s.agentClimb, 0.0f, 10.0f, d.climb);
    p.slope = Sane(s.agentSlope, 0.0f, 89.0f, d.slope);
    p.cellSize = Sane(s.cellSize, 0.1f, 10.0f, d.cellSize);
    p.cellHeight = Sane(s.cellHeight, 0.05f, 10.0f, d.cellHeight);
    p.tileSize = std::clamp(s.tileSize, 16, 512);
    p.layers = s.layers.value;
    return p;
}

// ---- geometry -------------------------------------------------------------------------------

namespace {

Vector3 Vert(const std::vector<float>& v, int i) {
    return {v[size_t(i) * 3], v[size_t(i) * 3 + 1], v[size_t(i) * 3 + 2]};
}

// Adds a triangle facing away from `inside`, so that Recast sees the top faces as floors
// whatever the transform's handedness.
void AddFacing(NavGeometry& g, int a, int b, int c, const Vector3& inside) {
    const Vector3 va = Vert(g.verts, a), vb = Vert(g.verts, b), vc = Vert(g.verts, c);
    const Vector3 n = Vector3::Cross(vb - va, vc - va);
    const Vector3 mid = (va + vb + vc) / 3.0f;
    // Recast takes (b - a) x (c - a) as the normal: pointing up for a floor.
    if (Vector3::Dot(n, mid - inside) < 0) std::swap(b, c);
    g.tris.insert(g.tris.end(), {a, b, c});
}

int AddVert(NavGeometry& g, const Vector3& p) {
    g.verts.insert(g.verts.end(), {p.x, p.y, p.z});
    return int(g.verts.size() / 3) - 1;
}

}  // namespace

void NavGeometry::AddBox(const host::Matrix4& m, const Vector3& center, const Vector3& size) {
    const int base = int(verts.size() / 3);
    const Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 local(center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                            center.z + ((i & 4) ? h.z : -h.z));
        AddVert(*this, m.MultiplyPoint(local));
    }
    const Vector3 mid = m.MultiplyPoint(center);
    // Each face by its corners (bits: x 1, y 2, z 4) and the local axis it faces. The faces
    // point the way of that axis in the world, so that a box of no thickness (a floor plate)
    // still has a floor on top.
    struct Face {
        int corner[4];
        Vector3 out;
    };
    static constexpr Face kFaces[6] = {{{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},
                                       {{0, 1, 5, 4}, {0, -1, 0}}, {{2, 3, 7, 6}, {0, 1, 0}},
                                       {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}}};
    for (const Face& f : kFaces) {
        const Vector3 inside = mid - (m.MultiplyPoint(center + f.out) - mid);
        AddFacing(*this, base + f.corner[0], base + f.corner[1], base + f.corner[2], inside);
        AddFacing(*this, base + f.corner[0], base + f.corner[2], base + f.corner[3], inside);
    }
}

void NavGeometry::AddCapsule(const Vector3& center, const Vector3& axis, float radius,
                             float halfLength) {
    // Rings from one pole to the other: half circles of latitude at each end, the straight part
    // between them.
    constexpr int kSides = 12, kHalfRings = 3;
    Vector3 u = Vector3::Cross(axis, std::fabs(axis.y) < 0.9f ? Vector3::up() : Vector3::right());
    u = u.normalized();
    const Vector3 w = Vector3::Cross(axis, u);
    const int bottom = AddVert(*this, center - axis * (halfLength + radius));
    std::vector<int> rings;
    auto ring = [&](float end, float lat) {
        const float y = end + radius * std::sin(lat), r = radius * std::cos(lat);
        rings.push_back(int(verts.size() / 3));
        for (int s = 0; s < kSides; ++s) {
            const float a = 2 * Mathf::PI * float(s) / kSides;
            AddVert(*this, center + axis * y + u * (r * std::cos(a)) + w * (r * std::sin(a)));
        }
    };
    // Up to the lower equator, then from the upper one (the same one for a sphere).
    for (int k = 1; k <= kHalfRings; ++k)
        ring(-halfLength, -Mathf::PI / 2 + Mathf::PI / 2 * float(k) / kHalfRings);
    for (int k = halfLength > 0 ? 0 : 1; k < kHalfRings; ++k)
        ring(halfLength, Mathf::PI / 2 * float(k) / kHalfRings);
    const int top = AddVert(*this, center + axis * (halfLength + radius));
    for (int s = 0; s < kSides; ++s) {
        const int s1 = (s + 1) % kSides;
        AddFacing(*this, bottom, rings.front() + s, rings.front() + s1, center);
        AddFacing(*this, top, rings.back() + s, rings.back() + s1, center);
        for (size_t r = 0; r + 1 < rings.size(); ++r) {
            const int a = rings[r], b = rings[r + 1];
            AddFacing(*this, a + s, a + s1, b + s1, center);
            AddFacing(*this, a + s, b + s1, b + s, center);
        }
    }
}

NavGeometry CollectNavGeometry(const NavBuildParams& params) {
    NavGeometry g;
    const host::LayerMask mask(params.layers);
    for (const auto& c : host::GameObject::FindObjectsOfType<host::Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
        if (!mask.Contains(c->gameObject().layer())) continue;
        if (auto rb = c->attachedRigidbody(); rb && !rb->isKinematic) continue;
        // The physics refuses colliders beyond its range, and so does the mesh.
        const host::Bounds bounds = c->bounds();
        const Vector3 lo = bounds.min(), hi = bounds.max();
        bool inRange = true;
        for (int j = 0; j < 3; ++j)
            inRange = inRange && lo[j] >= -phys::kMostCoordinate && hi[j] <= phys::kMostCoordinate;
        if (!inRange) continue;
        const host::Transform& t = c->transform();
        if (auto* box = dynamic_cast<host::BoxCollider*>(c.get())) {
            g.AddBox(t.localToWorldMatrix(), box->center(), box->size());
        } else if (auto* sphere = dynamic_cast<host::SphereCollider*>(c.get())) {
            const Vector3 s = t.lossyScale();
            const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            g.AddCapsule(t.TransformPoint(sphere->center()), Vector3::up(),
                         sphere->radius() * scale, 0);
        } else if (auto* capsule = dynamic_cast<host::CapsuleCollider*>(c.get())) {
            const Vector3 s = t.lossyScale();
            const int d = std::clamp(capsule->direction(), 0, 2);
            const float along = std::fabs(s[d]);
            const float across = std::max(std::fabs(s[(d + 1) % 3]), std::fabs(s[(d + 2) % 3]));
            const float radius = capsule->radius() * across;
            const float half = std::max(capsule->height() * along * 0.5f - radius, 0.0f);
            Vector3 localAxis;
            localAxis[d] = 1;
            g.AddCapsule(t.TransformPoint(capsule->center()), t.TransformDirection(localAxis),
                         radius, half);
        } else {
            continue;
        }
        ++g.colliders;
    }
    return g;
}

namespace {

constexpr uint32_t kFormatVersion = 2;
constexpr char kMagic[8] = {'V', 'Y', 'K', 'N', 'A', 'V', 'M', 'S'};

// A 64-bit hash eight bytes at a time (the cache file is megabytes: it is hashed on every load).
struct Hash {
    uint64_t h = 0x243f6a8885a308d3ull;
    void Word(uint64_t w) {
        h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 31;
    }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (; n >= 8; b += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            Word(w);
        }
        uint64_t tail = n;  // the length of the tail tells "ab" from "ab\0"
        for (size_t i = 0; i < n; ++i) tail = (tail << 8) | b[i];
        Word(tail);
    }
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
};

}  // namespace

uint64_t NavKey(const NavGeometry& g, const NavBuildParams& p) {
    Hash f;
    f.Add(kFormatVersion);
    f.Add(p.radius), f.Add(p.height), f.Add(p.climb), f.Add(p.slope);
    f.Add(p.cellSize), f.Add(p.cellHeight), f.Add(p.tileSize);
    f.Add(uint64_t(g.verts.size())), f.Add(uint64_t(g.tris.size()));
    f.Bytes(g.verts.data(), g.verts.size() * sizeof(float));
    f.Bytes(g.tris.data(), g.tris.size() * sizeof(int));
    return f.h;
}

// ---- the Recast build -----------------------------------------------------------------------

namespace {

struct TileJob {
    int x = 0, z = 0;
    std::vector<int> tris;  // triangle indices into the geometry
};

// Builds one tile's Detour data; empty when the tile has nothing to walk on.
std::vector<unsigned char> BuildTile(rcContext& ctx, const NavGeometry& g, const TileJob& job,
                                     const rcConfig& base, const float* tileMin,
                                     const float* tileMax, const NavBuildParams& p) {
    std::vector<unsigned char> out;
    if (job.tris.empty()) return out;
    rcConfig cfg = base;
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    cfg.bmin[0] -= cfg.borderSize * cfg.cs;
    cfg.bmin[2] -= cfg.borderSize * cfg.cs;
    cfg.bmax[0] += cfg.borderSize * cfg.cs;
    cfg.bmax[2] += cfg.borderSize * cfg.cs;

    struct Owned {
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        ~Owned() {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } m;
    if (!m.hf || !m.chf || !m.cset || !m.pmesh || !m.dmesh) return out;
    if (!rcCreateHeightfield(&ctx, *m.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return out;

    std::vector<int> tris;
    tris.reserve(job.tris.size() * 3);
    for (int t : job.tris)
        tris.insert(tris.end(), g.tris.begin() + t * 3, g.tris.begin() + t * 3 + 3);
    const int nt = int(job.tris.size()), nv = int(g.verts.size() / 3);
    std::vector<unsigned char> areas(size_t(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nv, tris.data(), nt,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, tris.data(), areas.data(), nt, *m.hf,
                              cfg.walkableClimb))
        return out;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *m.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *m.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.hf, *m.chf))
        return out;
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *m.chf))
        return out;
    // Layer partitioning: quicker than the watershed, fewer polygons in a street grid, and no
    // long thin slivers as the monotone one makes.
    if (!rcBuildLayerRegions(&ctx, *m.chf, cfg.borderSize, cfg.minRegionArea)) return out;
    if (!rcBuildContours(&ctx, *m.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *m.cset))
        return out;
    if (m.cset->nconts == 0) return out;
    if (!rcBuildPolyMesh(&ctx, *m.cset, cfg.maxVertsPerPoly, *m.pmesh)) return out;
    if (m.pmesh->npolys == 0) return out;
    if (!rcBuildPolyMeshDetail(&ctx, *m.pmesh, *m.chf, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *m.dmesh))
        return out;

    // Every walkable polygon can be walked by every query.
    for (int i = 0; i < m.pmesh->npolys; ++i) m.pmesh->flags[i] = 1;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = m.pmesh->verts;
    params.vertCount = m.pmesh->nverts;
    params.polys = m.pmesh->polys;
    params.polyAreas = m.pmesh->areas;
    params.polyFlags = m.pmesh->flags;
    params.polyCount = m.pmesh->npolys;
    params.nvp = m.pmesh->nvp;
    params.detailMeshes = m.dmesh->meshes;
    params.detailVerts = m.dmesh->verts;
    params.detailVertsCount = m.dmesh->nverts;
    params.detailTris = m.dmesh->tris;
    params.detailTriCount = m.dmesh->ntris;
    params.walkableHeight = p.height;
    params.walkableRadius = p.radius;
    params.walkableClimb = p.climb;
    params.tileX = job.x;
    params.tileY = job.z;
    params.tileLayer = 0;
    rcVcopy(params.bmin, m.pmesh->bmin);
    rcVcopy(params.bmax, m.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return out;
    out.assign(data, data + size);
    dtFree(data);
    return out;
}

int Log2Ceil(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

}  // namespace

namespace {

// The tile grid a geometry and settings make: Recast's configuration, the bounds, the tiles and
// the triangles that reach into each (borders included). The build and the cache's check share it.
struct Grid {
    rcConfig cfg;
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    float tileWidth = 0;
    int tilesX = 0, tilesZ = 0;
    int maxTiles = 0, maxPolys = 0;
    bool empty = true, tooLarge = false;
    std::vector<TileJob> jobs;  // z, then x

    // A tile's bounds as its header holds them (without the border).
    void TileBounds(int x, int z, float* tmin, float* tmax) const {
        tmin[0] = bmin[0] + float(x) * tileWidth;
        tmin[1] = bmin[1];
        tmin[2] = bmin[2] + float(z) * tileWidth;
        tmax[0] = bmin[0] + float(x + 1) * tileWidth;
        tmax[1] = bmax[1];
        tmax[2] = bmin[2] + float(z + 1) * tileWidth;
    }
};

Grid MakeGrid(const NavGeometry& g, const NavBuildParams& p) {
    Grid grid;
    std::memset(&grid.cfg, 0, sizeof grid.cfg);
    if (g.tris.empty()) return grid;
    grid.empty = false;
    float* bmin = grid.bmin;
    float* bmax = grid.bmax;
    rcCalcBounds(g.verts.data(), int(g.verts.size() / 3), bmin, bmax);

    rcConfig& cfg = grid.cfg;
    cfg.cs = p.cellSize;
    cfg.ch = p.cellHeight;
    cfg.walkableSlopeAngle = p.slope;
    cfg.walkableHeight = std::max(3, int(std::ceil(p.height / cfg.ch)));
    cfg.walkableClimb = int(std::floor(p.climb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(p.radius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = p.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;

    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    const float tileWidth = float(cfg.tileSize) * cfg.cs;
    const int tilesX = std::max(1, (gw + cfg.tileSize - 1) / cfg.tileSize);
    const int tilesZ = std::max(1, (gh + cfg.tileSize - 1) / cfg.tileSize);
    // Detour's 32-bit polygon references share 22 bits between the tile and the polygon.
    const int tileBits = std::min(Log2Ceil(tilesX * tilesZ), 14);
    if (tilesX * tilesZ > (1 << tileBits)) {
        grid.tooLarge = true;  // far too big for this resolution
        return grid;
    }
    grid.tileWidth = tileWidth;
    grid.tilesX = tilesX;
    grid.tilesZ = tilesZ;
    grid.maxTiles = 1 << tileBits;
    grid.maxPolys = 1 << (22 - tileBits);

    // Triangles to the tiles they overlap, borders included.
    std::vector<TileJob>& jobs = grid.jobs;
    jobs.resize(size_t(tilesX) * tilesZ);
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x) jobs[size_t(z) * tilesX + x] = {x, z, {}};
    const float border = float(cfg.borderSize) * cfg.cs;
    for (int t = 0; t < int(g.tris.size() / 3); ++t) {
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[size_t(g.tris[size_t(t) * 3 + k]) * 3];
            lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
        }
        const int x0 = std::max(0, int(std::floor((lo[0] - border - bmin[0]) / tileWidth)));
        const int x1 =
            std::min(tilesX - 1, int(std::floor((hi[0] + border - bmin[0]) / tileWidth)));
        const int z0 = std::max(0, int(std::floor((lo[1] - border - bmin[2]) / tileWidth)));
        const int z1 =
            std::min(tilesZ - 1, int(std::floor((hi[1] + border - bmin[2]) / tileWidth)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) jobs[size_t(z) * tilesX + x].tris.push_back(t);
    }
    return grid;
}

}  // namespace

NavTiles BuildNavTiles(const NavGeometry& g, const NavBuildParams& p, int threads) {
    NavTiles result;
    const Grid grid = MakeGrid(g, p);
    if (grid.empty) return result;
    if (grid.tooLarge) {
        result.tooLarge = true;
        return result;
    }
    const rcConfig& cfg = grid.cfg;
    const float* bmin = grid.bmin;
    rcVcopy(result.origin, bmin);
    result.tileWidth = grid.tileWidth;
    result.maxTiles = grid.maxTiles;
    result.maxPolys = grid.maxPolys;
    const std::vector<TileJob>& jobs = grid.jobs;

    std::vector<std::vector<unsigned char>> built(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        rcContext ctx(false);
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            const TileJob& job = jobs[i];
            float tmin[3], tmax[3];
            grid.TileBounds(job.x, job.z, tmin, tmax);
            built[i] = BuildTile(ctx, g, job, cfg, tmin, tmax, p);
        }
    };
    if (threads <= 0)
        threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    threads = std::min<int>(threads, int(jobs.size()));
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    for (size_t i = 0; i < jobs.size(); ++i)
        if (!built[i].empty()) result.tiles.push_back({jobs[i].x, jobs[i].z, std::move(built[i])});
    return result;
}

// ---- the cache file -------------------------------------------------------------------------
//
//   magic, version, key, the geometry it was built from (vertex count, triangle count, collider
//   count, bounds), origin[3], tileWidth, maxTiles, maxPolys, tile count,
//   per tile: x, z, size, bytes; then the hash of everything before it.
//
// The file is another program's input as much as ours: anyone may have put it there. It is read
// only when it is a regular file of a plausible size, and used only when every tile is the tile
// that this geometry and these settings would make at its place (the grid, the bounds, the agent)
// and everything Detour follows in it (vertex indices, neighbours, detail meshes, the bounding
// volume tree) stays inside the tile; every polygon corner must stand on a triangle of this
// geometry. Anything else: the mesh is built again.

namespace {

// Some thirty times the city's (2.2 MiB for its 2,000 colliders); a larger file is not read at
// all, and the mesh is built instead.
constexpr size_t kMaxCacheBytes = size_t(64) << 20;

// The size that a tile's header says its data has, as Detour lays it out; 0 when the header
// cannot be read. A tile whose size differs is not handed to Detour.
size_t TileSize(const std::vector<unsigned char>& data) {
    if (data.size() < sizeof(dtMeshHeader)) return 0;
    dtMeshHeader h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return 0;
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return 0;
    auto align = [](size_t v) { return (v + 3) & ~size_t(3); };
    return align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * size_t(h.vertCount)) +
           align(sizeof(dtPoly) * size_t(h.polyCount)) +
           align(sizeof(dtLink) * size_t(h.maxLinkCount)) +
           align(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
           align(sizeof(float) * 3 * size_t(h.detailVertCount)) +
           align(4 * size_t(h.detailTriCount)) + align(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
           align(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
}

bool Near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;  // false for NaN
}

// Whether p lies within `margin` (across) and `rise` (up and down) of a triangle's box.
bool OverTriangle(const NavGeometry& g, int t, const float* p, float margin, float rise) {
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int k = 0; k < 3; ++k) {
        const float* v = &g.verts[size_t(g.tris[size_t(t) * 3 + k]) * 3];
        for (int j = 0; j < 3; ++j) lo[j] = std::min(lo[j], v[j]), hi[j] = std::max(hi[j], v[j]);
    }
    return p[0] >= lo[0] - margin && p[0] <= hi[0] + margin && p[2] >= lo[2] - margin &&
           p[2] <= hi[2] + margin && p[1] >= lo[1] - rise && p[1] <= hi[1] + rise;
}

// Whether a tile's data is the tile that the grid puts at (x, z), and safe for Detour to follow.
bool ValidTile(const std::vector<unsigned char>& data, const Grid& grid, const TileJob& job,
               const NavGeometry& g, const NavBuildParams& p) {
    if (TileSize(data) != data.size()) return false;
    dtMeshHeader h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.x != job.x || h.y != job.z || h.layer != 0 || h.userId != 0) return false;
    if (h.polyCount < 1 || h.polyCount > grid.maxPolys || h.vertCount < 3) return false;
    if (h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount || h.offMeshConCount != 0 ||
        h.offMeshBase != h.polyCount || h.bvNodeCount > 2 * h.polyCount)
        return false;
    const float cs = grid.cfg.cs, ch = grid.cfg.ch;
    if (!Near(h.walkableHeight, p.height, 1e-4f) || !Near(h.walkableRadius, p.radius, 1e-4f) ||
        !Near(h.walkableClimb, p.climb, 1e-4f) || !Near(h.bvQuantFactor, 1.0f / cs, 1e-3f))
        return false;
    float tmin[3], tmax[3];
    grid.TileBounds(job.x, job.z, tmin, tmax);
    // Recast raises the top by the agent's height in cells, for the room above the highest floor.
    tmax[1] += float(grid.cfg.walkableHeight) * ch;
    for (int j = 0; j < 3; ++j) {
        const float tolerance = 1e-3f + 1e-5f * std::fabs(tmin[j]);
        if (!Near(h.bmin[j], tmin[j], tolerance) || !Near(h.bmax[j], tmax[j], tolerance))
            return false;
    }

    auto align = [](size_t v) { return (v + 3) & ~size_t(3); };
    const unsigned char* at = data.data() + align(sizeof(dtMeshHeader));
    auto section = [&](size_t bytes) {
        const unsigned char* here = at;
        at += align(bytes);
        return here;
    };
    // Each section copied out (the tile's bytes need not be aligned for its types).
    auto take = [&](auto& out, size_t count) {
        out.resize(count);
        const size_t bytes = count * sizeof(out[0]);
        const unsigned char* from = section(bytes);
        if (bytes) std::memcpy(out.data(), from, bytes);
    };
    std::vector<float> verts, dverts;
    std::vector<dtPoly> polys;
    std::vector<dtPolyDetail> details;
    std::vector<unsigned char> dtris;
    std::vector<dtBVNode> nodes;
    take(verts, size_t(h.vertCount) * 3);
    take(polys, size_t(h.polyCount));
    section(sizeof(dtLink) * size_t(h.maxLinkCount));  // rebuilt by Detour when the tile is added
    take(details, size_t(h.detailMeshCount));
    take(dverts, size_t(h.detailVertCount) * 3);
    take(dtris, 4 * size_t(h.detailTriCount));
    take(nodes, size_t(h.bvNodeCount));

    // Every point inside the tile's box (its border and a little height to spare).
    const float border = float(grid.cfg.borderSize) * cs + cs;
    const float rise = p.climb + 3 * ch;
    auto inside = [&](const float* v) {
        return v[0] >= tmin[0] - border && v[0] <= tmax[0] + border && v[2] >= tmin[2] - border &&
               v[2] <= tmax[2] + border && v[1] >= tmin[1] - rise && v[1] <= tmax[1] + rise;
    };
    for (size_t i = 0; i < verts.size(); i += 3)
        if (!inside(&verts[i])) return false;
    for (size_t i = 0; i < dverts.size(); i += 3)
        if (!inside(&dverts[i])) return false;
    // Every polygon's corners are its tile's vertices, its neighbours its tile's polygons or
    // a side of the tile, its detail mesh inside the detail arrays.
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = polys[size_t(i)];
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON ||
            poly.getType() != DT_POLYTYPE_GROUND)
            return false;
        for (int k = 0; k < poly.vertCount; ++k) {
            if (poly.verts[k] >= h.vertCount) return false;
            const unsigned short n = poly.neis[k];
            if (n & DT_EXT_LINK) {
                if ((n & 0xff) > 7) return false;
            } else if (n != 0 && n > h.polyCount) {
                return false;
            }
        }
        const dtPolyDetail& d = details[size_t(i)];
        if (d.triCount < 1 || uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
            return false;
        for (int t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = &dtris[(size_t(d.triBase) + size_t(t)) * 4];
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= poly.vertCount + d.vertCount) return false;
        }
    }
    // The tree's leaves are polygons; its escapes jump forward, and never past its end.
    for (size_t k = 0; k < nodes.size(); ++k) {
        const int i = nodes[k].i;
        if (i >= 0 ? i >= h.polyCount : i == INT32_MIN || k + size_t(-int64_t(i)) > nodes.size())
            return false;
    }
    // Every corner stands on this geometry: a mesh made for other colliders does not.
    const float margin = 2 * cs;
    for (size_t i = 0; i < verts.size(); i += 3) {
        bool on = false;
        for (int t : job.tris)
            if ((on = OverTriangle(g, t, &verts[i], margin, rise))) break;
        if (!on) return false;
    }
    return true;
}

class Writer {
  public:
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Bytes(const void* p, size_t n) {
        const size_t at = buf.size();
        buf.resize(at + n);
        if (n) std::memcpy(buf.data() + at, p, n);
    }
    std::vector<unsigned char> buf;
};

class Reader {
  public:
    explicit Reader(const std::string& b) : buf_(b) {}
    template <class T>
    bool Get(T& v) {
        return Bytes(&v, sizeof v);
    }
    bool Bytes(void* p, size_t n) {
        if (n > buf_.size() - pos_) return false;
        std::memcpy(p, buf_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    size_t left() const { return buf_.size() - pos_; }

  private:
    const std::string& buf_;
    size_t pos_ = 0;
};

// What the file says of the geometry it was built from, beside the key.
struct Source {
    uint64_t verts = 0, tris = 0;
    int32_t colliders = 0;
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};

    static Source Of(const NavGeometry& g) {
        Source s;
        s.verts = g.verts.size() / 3;
        s.tris = g.tris.size() / 3;
        s.colliders = g.colliders;
        if (!g.verts.empty()) rcCalcBounds(g.verts.data(), int(s.verts), s.bmin, s.bmax);
        return s;
    }
    void Write(Writer& w) const {
        w.Add(verts), w.Add(tris), w.Add(colliders);
        w.Bytes(bmin, sizeof bmin), w.Bytes(bmax, sizeof bmax);
    }
    bool Read(Reader& r) {
        return r.Get(verts) && r.Get(tris) && r.Get(colliders) && r.Bytes(bmin, sizeof bmin) &&
               r.Bytes(bmax, sizeof bmax);
    }
    bool operator==(const Source& o) const {
        return verts == o.verts && tris == o.tris && colliders == o.colliders &&
               std::memcmp(bmin, o.bmin, sizeof bmin) == 0 &&
               std::memcmp(bmax, o.bmax, sizeof bmax) == 0;
    }
};

}  // namespace

bool SaveNavTiles(const std::string& file, uint64_t key, const NavGeometry& g, const NavTiles& t) {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Add(kFormatVersion);
    w.Add(key);
    Source::Of(g).Write(w);
    w.Bytes(t.origin, sizeof t.origin);
    w.Add(t.tileWidth);
    w.Add(int32_t(t.maxTiles));
    w.Add(int32_t(t.maxPolys));
    w.Add(uint32_t(t.tiles.size()));
    for (const auto& tile : t.tiles) {
        w.Add(int32_t(tile.x));
        w.Add(int32_t(tile.z));
        w.Add(uint32_t(tile.data.size()));
        w.Bytes(tile.data.data(), tile.data.size());
    }
    Hash f;
    f.Bytes(w.buf.data(), w.buf.size());
    w.Add(f.h);

    // Written aside (a new file, never through a link) and renamed into place: a reader (another
    // run) never sees half a file.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(file);
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    return ReplaceFile(file, w.buf.data(), w.buf.size());
}

bool LoadNavTiles(const std::string& file, uint64_t key, const NavGeometry& g,
                  const NavBuildParams& p, NavTiles& t) {
    std::string buf;
    if (ReadCappedFile(file, kMaxCacheBytes, buf, Links::Refuse)) return false;
    if (buf.size() < sizeof kMagic + sizeof(uint64_t)) return false;
    // The hash of everything before it closes the file.
    Hash f;
    f.Bytes(buf.data(), buf.size() - sizeof(uint64_t));
    uint64_t stored = 0;
    std::memcpy(&stored, buf.data() + buf.size() - sizeof stored, sizeof stored);
    if (stored != f.h) return false;
    buf.resize(buf.size() - sizeof stored);

    Reader r(buf);
    char magic[sizeof kMagic];
    uint32_t version = 0, count = 0;
    uint64_t fileKey = 0;
    int32_t maxTiles = 0, maxPolys = 0;
    Source source;
    NavTiles out;
    if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return false;
    if (!r.Get(version) || version != kFormatVersion) return false;
    if (!r.Get(fileKey) || fileKey != key) return false;
    if (!source.Read(r) || !(source == Source::Of(g))) return false;
    if (!r.Bytes(out.origin, sizeof out.origin) || !r.Get(out.tileWidth)) return false;
    if (!r.Get(maxTiles) || !r.Get(maxPolys) || !r.Get(count)) return false;

    // The grid is the one this geometry makes, to the bit.
    const Grid grid = MakeGrid(g, p);
    if (grid.empty || grid.tooLarge) return false;
    if (std::memcmp(out.origin, grid.bmin, sizeof out.origin) != 0 ||
        std::memcmp(&out.tileWidth, &grid.tileWidth, sizeof out.tileWidth) != 0 ||
        maxTiles != grid.maxTiles || maxPolys != grid.maxPolys ||
        count > uint32_t(grid.jobs.size()))
        return false;
    out.maxTiles = maxTiles;
    out.maxPolys = maxPolys;
    out.tiles.resize(count);
    int64_t last = -1;
    for (auto& tile : out.tiles) {
        int32_t x = 0, z = 0;
        uint32_t size = 0;
        if (!r.Get(x) || !r.Get(z) || !r.Get(size) || size > r.left()) return false;
        // In tile order, once each, inside the grid, where the geometry has triangles.
        if (x < 0 || x >= grid.tilesX || z < 0 || z >= grid.tilesZ) return false;
        const int64_t index = int64_t(z) * grid.tilesX + x;
        if (index <= last) return false;
        last = index;
        const TileJob& job = grid.jobs[size_t(index)];
        if (job.tris.empty()) return false;
        tile.x = x;
        tile.z = z;
        tile.data.resize(size);
        if (!r.Bytes(tile.data.data(), size)) return false;
        if (!ValidTile(tile.data, grid, job, g, p)) return false;
    }
    if (r.left() != 0) return false;
    t = std::move(out);
    return true;
}

}  // namespace runtime
