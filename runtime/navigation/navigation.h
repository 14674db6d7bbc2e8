#pragma once
// The runtime side of the navigation mesh: the static geometry of the scenes, the Recast build
// in tiles, the cache file, and the World's mesh and query behind host::NavMesh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/navigation.h"
#include "runtime/world.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace runtime {

struct NavBuildParams {
    float radius = 0.4f, height = 1.8f, climb = 0.4f, slope = 45.0f;
    float cellSize = 0.3f, cellHeight = 0.2f;
    int tileSize = 128;
    int32_t layers = -1;

    static NavBuildParams From(const host::NavMeshSettings& s);
};

// Triangles of the static colliders in world space, in the creation order of the colliders.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z
    std::vector<int> tris;  // three vertex indices each, wound counter-clockwise seen from outside
    int colliders = 0;

    void AddBox(const host::Matrix4& localToWorld, const host::Vector3& center,
                const host::Vector3& size);
    // A capsule along `axis` (unit) with round ends; a sphere is one whose halfLength is 0.
    void AddCapsule(const host::Vector3& center, const host::Vector3& axis, float radius,
                    float halfLength);
};

// The static colliders of the loaded scenes, as the mesh sees them.
NavGeometry CollectNavGeometry(const NavBuildParams& params);
// Names the mesh that the geometry and the settings make: equal keys, equal meshes.
uint64_t NavKey(const NavGeometry& geometry, const NavBuildParams& params);

// The tiles of a built mesh, as Detour takes them, and where they sit.
struct NavTiles {
    float origin[3] = {0, 0, 0};
    float tileWidth = 0;
    int maxTiles = 0, maxPolys = 0;
    struct Tile {
        int x = 0, z = 0;
        std::vector<unsigned char> data;
    };
    std::vector<Tile> tiles;  // in tile order: z, then x
    bool tooLarge = false;    // more tiles than Detour can tell apart: nothing was built
};

// Builds the tiles with Recast (independent tiles on worker threads, the same result as one).
NavTiles BuildNavTiles(const NavGeometry& geometry, const NavBuildParams& params, int threads = 0);
// The cache file of the tiles built from the geometry: false, with nothing written, when it
// cannot be written.
bool SaveNavTiles(const std::string& file, uint64_t key, const NavGeometry& geometry,
                  const NavTiles& tiles);
// False when the file is missing, not a regular file, too large, damaged, of another version,
// made for another key or another geometry, or holds a tile that this geometry and these
// settings would not make (its format: SaveNavTiles in runtime/navigation/build.cpp): the mesh is
// then built again.
bool LoadNavTiles(const std::string& file, uint64_t key, const NavGeometry& geometry,
                  const NavBuildParams& params, NavTiles& tiles);

// The World's mesh: built on the first query after a scene load, or on demand.
class NavigationWorld final : public Subsystem {
  public:
    NavigationWorld();
    ~NavigationWorld() override;

    // The mesh of the loaded scenes, built when the scenes changed since the last build.
    const host::NavMeshBuildInfo& Ensure(World& world);
    const host::NavMeshBuildInfo& Build(World& world);
    // Drops the mesh: the next query or Build makes it again (from the cache when there is one).
    void Forget();
    // The queries of host::NavMesh, on the mesh of the loaded scenes.
    bool CalculatePath(World& world, const host::Vector3& source, const host::Vector3& target,
                       host::NavMeshPath& path);
    bool SamplePosition(World& world, const host::Vector3& source, host::NavMeshHit& hit,
                        float maxDistance);
    bool Raycast(World& world, const host::Vector3& source, const host::Vector3& target,
                 host::NavMeshHit& hit);
    // Changes whenever the mesh is replaced by a different one.
    uint64_t generation() const { return generation_; }

  private:
    bool Stale(World& world) const;
    void Mark(World& world);
    bool Assemble(const NavTiles& tiles);
    void Free();
    // The polygon nearest to p within the search box, 0 for none.
    unsigned int Nearest(const host::Vector3& p, const float* extents, float* nearest) const;

    host::NavMeshBuildInfo info_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    uint64_t generation_ = 0;
    bool marked_ = false;
    // The scene the mesh was built for: its index and some of its root objects. A scene load
    // destroys them all; the game destroying a few of them is no new scene.
    static constexpr size_t kMarkers = 8;
    int sceneIndex_ = -2;
    std::vector<Ref<host::GameObject>> markers_;
    // Query buffers, kept so that a query allocates nothing but its result.
    std::vector<unsigned int> polys_;
    std::vector<float> straight_;
};

// The World's navigation, made on first use.
NavigationWorld* Navigation();

}  // namespace runtime
