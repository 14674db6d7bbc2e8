// libFuzzer target over the navigation cache's reader: the bytes are a cache file for a small
// scene (a street with a building). A file is either refused (the mesh would be built again) or
// handed to Detour, which must then answer queries on it without fault.
//
// With VYK_NAVCACHE_SEEDS=DIR set, the target first writes its seeds there: the scene's true
// cache file and crafted ones that lie about it (out-of-range indices and links, a looping
// bounding tree, a NaN origin, another scene's mesh under this key), as tests/unit/
// navigation_test.cpp makes them.
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "runtime/navigation/navigation.h"
#include "runtime/world.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

void Box(const Vector3& center, const Vector3& size) {
    auto go = GameObject::Create("Box");
    go->transform().setPosition(center);
    go->AddComponent<BoxCollider>()->setSize(size);
}

struct Scene {
    runtime::NavGeometry geometry;
    uint64_t key = 0;
    runtime::NavTiles tiles;
};

// Boot comes first because its scene switch clears roots made earlier. The returned data is used
// after this World has ended, and its key holds only for the default build parameters, which the
// loader is given too.
Scene Make(const std::function<void()>& build) {
    runtime::World w;
    w.Boot();
    build();
    Scene s;
    const runtime::NavBuildParams params;
    s.geometry = runtime::CollectNavGeometry(params);
    s.key = runtime::NavKey(s.geometry, params);
    s.tiles = runtime::BuildNavTiles(s.geometry, params, 1);
    return s;
}

// The ground's top is at y = 0 and it reaches 30 units each way; the building covers -5 to 5 in x
// and z, right on the diagonal that the queries follow.
void Street() {
    Box({0, -0.5f, 0}, {60, 1, 60});
    Box({0, 3, 0}, {10, 6, 10});
}

Scene& Mine() {
    // Built on first use and shared by all inputs, as building a mesh for each one would slow the
    // fuzzing greatly.
    static Scene s = Make(Street);
    return s;
}

std::string g_file;

// Where the sections of a tile's data begin, as Detour lays them out.
size_t Offset(const std::vector<unsigned char>& d, int section) {
    // Copied out because the bytes carry no alignment promise. The counts in this header size
    // every section, so the tile must be a whole one, as those from Mine() are.
    dtMeshHeader h;
    std::memcpy(&h, d.data(), sizeof h);
    auto align = [](size_t v) { return (v + 3) & ~size_t(3); };
    const size_t sizes[] = {align(sizeof h),
                            align(12 * size_t(h.vertCount)),
                            align(sizeof(dtPoly) * size_t(h.polyCount)),
                            align(sizeof(dtLink) * size_t(h.maxLinkCount)),
                            align(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)),
                            align(12 * size_t(h.detailVertCount)),
                            align(4 * size_t(h.detailTriCount))};
    // A section starts after the sum of those before it: with 5 vertices, the polygons begin 60
    // bytes after the padded header.
    size_t at = 0;
    for (int i = 0; i < section; ++i) at += sizes[i];
    return at;
}
// Each value is the number of sections that come before, so kNodes, at 7, follows all the sizes
// listed in Offset.
enum Section { kVerts = 1, kPolys = 2, kDetails = 4, kNodes = 7 };

template <class T>
void Edit(runtime::NavTiles& t, size_t offset, const std::function<void(T&)>& change) {
    // Only the first tile is changed. The offset is not checked against the tile's size, so it
    // must come from Offset on the same tile.
    auto& d = t.tiles.at(0).data;
    T v;
    std::memcpy(&v, d.data() + offset, sizeof v);
    change(v);
    std::memcpy(d.data() + offset, &v, sizeof v);
}

void WriteSeeds(const std::string& dir) {
    fs::create_directories(dir);
    const Scene& mine = Mine();
    // Every seed carries the street's key and geometry, so a reader that compares just those would
    // accept them all.
    auto save = [&](const std::string& name, runtime::NavTiles t) {
        runtime::SaveNavTiles(dir + "/" + name, mine.key, mine.geometry, t);
    };
    save("whole", mine.tiles);
    auto crafted = [&](const std::string& name, const std::function<void(runtime::NavTiles&)>& f) {
        // A fresh copy each time, so each crafted file holds a single lie.
        runtime::NavTiles t = mine.tiles;
        if (t.tiles.empty()) return;
        f(t);
        save(name, t);
    };
    crafted("vertex-index", [](runtime::NavTiles& t) {
        // Fits the 16-bit index but lies far past the vertices of so small a mesh.
        Edit<dtPoly>(t, Offset(t.tiles[0].data, kPolys), [](dtPoly& p) { p.verts[1] = 60000; });
    });
    crafted("neighbour", [](runtime::NavTiles& t) {
        // Detour stores an inner neighbour as its index plus one and marks outer edges with the
        // top bit; 5000 lacks that bit, so it means polygon 4999.
        Edit<dtPoly>(t, Offset(t.tiles[0].data, kPolys), [](dtPoly& p) { p.neis[0] = 5000; });
    });
    crafted("detail", [](runtime::NavTiles& t) {
        Edit<dtPolyDetail>(t, Offset(t.tiles[0].data, kDetails),
                           [](dtPolyDetail& d) { d.vertBase = 1u << 30; });
    });
    crafted("tree-loop", [](runtime::NavTiles& t) {
        // Detour negates a negative i to get the number of nodes to skip, and INT32_MIN has no
        // positive counterpart in an int.
        Edit<dtBVNode>(t, Offset(t.tiles[0].data, kNodes), [](dtBVNode& n) { n.i = INT32_MIN; });
    });
    crafted("nan-vertex", [](runtime::NavTiles& t) {
        // Comparisons with NaN are false, so a test for being outside the bounds would let it
        // through.
        Edit<float>(t, Offset(t.tiles[0].data, kVerts), [](float& x) { x = NAN; });
    });
    crafted("nan-origin", [](runtime::NavTiles& t) { t.origin[0] = NAN; });
    // Nothing in this mesh is malformed; it merely belongs to a street whose building stands
    // elsewhere, so only a comparison with the geometry can tell.
    save("another-scene", Make([] {
                              Box({0, -0.5f, 0}, {60, 1, 60});
                              Box({22, 3, 22}, {10, 6, 10});
                          }).tiles);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("VYK_NAVCACHE_SEEDS"); dir && *dir) WriteSeeds(dir);
    g_file =
        (fs::temp_directory_path() / ("vyk-navcache-fuzz-" + std::to_string(::getpid()))).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The inner block closes the stream, so all bytes are on disk before the loader opens the
        // file; truncation removes the tail of a longer earlier input.
        std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const Scene& mine = Mine();
    runtime::NavTiles tiles;
    if (!runtime::LoadNavTiles(g_file, mine.key, mine.geometry, runtime::NavBuildParams(), tiles))
        return 0;
    // Accepted: Detour takes it, as the game would, and answers on it.
    dtNavMeshParams p{};
    // The mesh limits come from the accepted file, not from the street's own tiles, so they are
    // exercised as well.
    std::memcpy(p.orig, tiles.origin, sizeof p.orig);
    p.tileWidth = p.tileHeight = tiles.tileWidth;
    p.maxTiles = tiles.maxTiles;
    p.maxPolys = tiles.maxPolys;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
    // Declared after the mesh, so it is freed first, while the mesh it refers to still exists.
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(),
                                                                     dtFreeNavMeshQuery);
    if (!mesh || !query || dtStatusFailed(mesh->init(&p))) return 0;
    for (const auto& tile : tiles.tiles) {
        // With DT_TILE_FREE_DATA the mesh frees the tile through dtFree, so it needs its own copy
        // from dtAlloc.
        auto* copy = static_cast<unsigned char*>(dtAlloc(int(tile.data.size()), DT_ALLOC_PERM));
        std::memcpy(copy, tile.data.data(), tile.data.size());
        if (dtStatusFailed(
                mesh->addTile(copy, int(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile does not pass to the mesh, so the copy is still ours to free.
            dtFree(copy);
            return 0;
        }
    }
    if (dtStatusFailed(query->init(mesh.get(), 2048))) return 0;
    dtQueryFilter filter;
    // Half sizes: around x = -20 the search covers -22 to -18.
    const float extents[3] = {2, 4, 2};
    const float a[3] = {-20, 0, -20}, b[3] = {20, 0, 20};
    dtPolyRef ra = 0, rb = 0;
    float na[3], nb[3];
    query->findNearestPoly(a, extents, &filter, &ra, na);
    query->findNearestPoly(b, extents, &filter, &rb, nb);
    // A reference stays 0 when no polygon lies in the search box, and the later queries need both
    // ends.
    if (!ra || !rb) return 0;
    dtPolyRef path[256];
    int n = 0;
    query->findPath(ra, rb, na, nb, &filter, path, &n, 256);
    // Three floats for each of the 64 corners that findStraightPath may write.
    float corners[3 * 64];
    int ncorners = 0;
    if (n > 0) query->findStraightPath(na, nb, path, n, corners, nullptr, nullptr, &ncorners, 64);
    // Zeroed, so it offers no path buffer and the raycast records only the hit.
    dtRaycastHit hit{};
    query->raycast(ra, na, nb, &filter, 0, &hit);
    return 0;
}
