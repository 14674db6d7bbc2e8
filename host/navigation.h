#pragma once
// The navigation mesh: where a human-sized character can walk, and the paths across it.
//
// The mesh is built from the static colliders of the loaded scenes: enabled, solid (not
// trigger) box, sphere and capsule colliders of active objects that no non-kinematic Rigidbody
// moves, on the layers of the settings. It is built on the first query after a scene load (or
// by NavMesh::Build), and saved to a cache keyed by a hash of that geometry and of the build
// settings; a later build of the same geometry loads the cache instead. A cache that does not
// read back whole, or that was made for other geometry or settings, is rebuilt and replaced.
// The same scene always gives the same mesh and the same paths.
//
// Colliders that move or appear during a scene are not seen until NavMesh::Build is called.
#include <cstdint>
#include <string>
#include <vector>

#include "host/layers.h"
#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"

namespace host {

// The walking character and the mesh's resolution; one in a scene (the first found is used),
// else the defaults, which fit a human-sized capsule.
class NavMeshSettings final : public Component {
  public:
    float agentRadius = 0.4f;                    // kept away from walls by this much
    float agentHeight = 1.8f;                    // needs this much room above the floor
    float agentClimb = 0.4f;                     // steps up to this height
    float agentSlope = 45.0f;                    // walks slopes up to this many degrees
    float cellSize = 0.3f;                       // horizontal resolution of the mesh
    float cellHeight = 0.2f;                     // vertical resolution
    int32_t tileSize = 128;                      // cells along a tile's side
    LayerMask layers = LayerMask::Everything();  // which colliders count
};

enum class NavMeshPathStatus : uint8_t {
    PathComplete,  // reaches the target
    PathPartial,   // ends at the reachable point nearest the target
    PathInvalid,   // no path: start or target is off the mesh, or no mesh
};

struct NavMeshPath {
    // The straight-line corners from the start (on the mesh) to the end, inclusive.
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    // Along the corners.
    float length() const;
};

struct NavMeshHit {
    Vector3 position;  // on the mesh
    Vector3 normal;    // for a raycast: of the edge that stopped it, horizontal
    float distance = 0;
    bool hit = false;
};

// What the last build did.
struct NavMeshBuildInfo {
    bool built = false;      // a mesh is there (it may have no polygon)
    bool fromCache = false;  // loaded rather than built
    double milliseconds = 0;
    int tiles = 0;
    int polygons = 0;
    int colliders = 0;
    uint64_t key = 0;  // the geometry and settings hash that names its cache
    std::string cacheFile;
};

namespace NavMesh {

// How far a point may be from the mesh (horizontally, vertically) and still be found on it by
// the path and raycast queries.
constexpr float kSearchHorizontal = 2.0f;
constexpr float kSearchVertical = 4.0f;

// Builds (or loads from the cache) the mesh of the loaded scenes now; the mesh there is kept
// when their static geometry and the settings have not changed.
NavMeshBuildInfo Build();
// The last build; builds first when the scene has none yet.
NavMeshBuildInfo Info();
// A path from source to target. True when one was found (complete or partial); the path's
// status tells which. The path is cleared first. The search favours the way towards the target:
// a path may be a little longer than the shortest (never more than 1.43 times; across a street
// grid by a percent or two) for a search that is many times quicker.
bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path);
// The nearest point of the mesh within maxDistance of the source.
bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance);
// Walks the mesh in a straight line from source towards target: true when an edge of the mesh
// (a wall, a drop) stops it before the target, with where in `hit`; false when the target can
// be reached in a straight line (hit.position is then the target on the mesh). Line of sight
// on the ground.
bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit);

// Where the built meshes are cached; empty turns caching off. By default
// $XDG_CACHE_HOME/vyk/navmesh, else ~/.cache/vyk/navmesh.
void SetCacheDirectory(std::string directory);
std::string CacheDirectory();

}  // namespace NavMesh

// Walks its object along the navigation mesh to a destination at a speed, in fixed steps. A
// non-kinematic Rigidbody on the object is steered by its horizontal velocity (gravity keeps
// its own); a kinematic one is moved with MovePosition; otherwise the transform is moved.
// The object's position is the agent's feet plus baseOffset upwards.
class NavMeshAgent final : public Component {
  public:
    float speed = 3.5f;             // units per second
    float acceleration = 8.0f;      // units per second squared, speeding up and braking
    float angularSpeed = 360.0f;    // degrees per second, turning to face the way it walks
    float stoppingDistance = 0.0f;  // arrives when this close to the destination
    float baseOffset = 0.0f;
    bool updateRotation = true;
    // Slows down to stop at the destination rather than overshoot it.
    bool autoBraking = true;

    // Finds a path and starts walking it. False when there is no path (the agent stops); a
    // partial path is walked to its end.
    bool SetDestination(const Vector3& target);
    // Stops walking and forgets the path.
    void ResetPath();
    // Puts the agent there at once, with no path.
    void Warp(const Vector3& position);

    bool isStopped = false;  // keeps the path but does not walk it
    bool hasPath() const { return hasPath_; }
    Vector3 destination() const { return destination_; }
    NavMeshPathStatus pathStatus() const { return path_.status; }
    const std::vector<Vector3>& pathCorners() const { return path_.corners; }
    // Along the rest of the path; 0 without one.
    float remainingDistance() const;
    Vector3 velocity() const { return velocity_; }
    // The destination (or the end of a partial path) reached and the agent stopped there.
    bool arrived() const { return arrived_; }
    // The agent's feet, as the agent sees them.
    Vector3 feet() const;

    // Handler forms for scene bindings.
    void SetDestinationTo(Ref<GameObject> target);
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }

    void OnFixedStep() override;

  private:
    bool Repath();
    void MoveTo(const Vector3& feet, float dt);

    NavMeshPath path_;
    size_t corner_ = 0;  // the corner being walked to
    Vector3 destination_;
    Vector3 velocity_;
    uint64_t meshGeneration_ = 0;
    bool hasPath_ = false;
    bool arrived_ = false;
};

}  // namespace host
