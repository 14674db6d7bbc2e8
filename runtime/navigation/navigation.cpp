// The World's navigation mesh, the path queries, and the agent that walks them.
#include "runtime/navigation/navigation.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "host/physics.h"
#include "host/registry.h"

// Builds or loads a Detour mesh for the active scene on demand, answers path, sample and ray
// queries on it, and walks agents along the corners of their paths. Each query goes through
// Ensure, which calls Build when Stale says the mesh belongs to another scene; Build hashes the
// geometry and settings, then keeps the current mesh, reads a cached one or makes a new one.
// Queries share one query object and two scratch buffers, so a result must be copied out before
// the next query runs. The generation counter ties the halves together: agents compare it at every
// fixed step and ask for a new path when it has moved.
static_assert(std::is_same_v<dtPolyRef, unsigned int>,
              "runtime/navigation/navigation.h stores 32-bit refs");

namespace runtime {

using host::NavMeshHit;
using host::NavMeshPath;
using host::NavMeshPathStatus;
using host::Vector3;

namespace {

// Size of polys_, which both findPath and raycast fill. A route needing more polygons is cut at
// its far end, so its last polygon is not the goal and CalculatePath reports it as partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// Node pool of the search. When it runs out, findPath returns the best route so far, which also
// ends up as a partial path.
constexpr int kMaxNodes = 8192;

// The flag tells a directory deliberately set to empty from one never set: the first turns the
// disk cache off, the second falls back to the default directory.
struct CacheDirectory {
    bool set = false;
    std::string dir;
};
CacheDirectory& Cache() {
    static CacheDirectory c;
    return c;
}

// With HOME=/srv/game and no usable XDG_CACHE_HOME this gives /srv/game/.cache/vyk/navmesh. With
// neither variable the result is empty, and Build then neither reads nor writes a cache file.
std::string DefaultCacheDirectory() {
    // Relative values of XDG_CACHE_HOME are invalid and ignored.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/')
        return std::string(x) + "/vyk/navmesh";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/vyk/navmesh";
    return {};
}

// Half sizes of the search box in x, y, z order, so a point is looked for this far to both sides,
// above and below.
const float kExtents[3] = {host::NavMesh::kSearchHorizontal, host::NavMesh::kSearchVertical,
                           host::NavMesh::kSearchHorizontal};

// Paths cost 0.7 of their length against a straight-line estimate of 1: the search is drawn
// towards the target (a weighted A*), so that a path across a street grid, where many ways are
// equally short, looks at a few hundred polygons instead of all of them. A path is then at most
// 1 / 0.7 times the shortest; across a grid of streets it is longer by a percent or two.
constexpr float kPathCostScale = 0.7f;

// One filter serves every query. All areas get the same cost, so the area type never sways the
// choice of route.
const dtQueryFilter& Filter() {
    static const dtQueryFilter f = [] {
        dtQueryFilter q;
        for (int area = 0; area < DT_MAX_AREAS; ++area) q.setAreaCost(area, kPathCostScale);
        return q;
    }();
    return f;
}

}  // namespace

NavigationWorld* Navigation() {
    World* w = World::CurrentOrNull();
    return w ? w->Get<NavigationWorld>() : nullptr;
}

// The buffers get their full size once, because Detour writes through raw pointers and is told
// these same limits. A corner takes three floats.
NavigationWorld::NavigationWorld() : polys_(kMaxPathPolys), straight_(size_t(kMaxCorners) * 3) {}

NavigationWorld::~NavigationWorld() {
    Free();
}

// The query points into the mesh, so it goes first. Both Detour calls accept null, and clearing
// the pointers lets this run repeatedly and lets other methods test them to see whether a mesh
// exists.
void NavigationWorld::Free() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
}

// One surviving marker is enough to keep the mesh, and when a scene is reloaded under the same
// index the old roots are dead, which shows the change. Objects added, moved or removed while a
// marker lives are not noticed here; an explicit Build picks those up.
bool NavigationWorld::Stale(World& world) const {
    if (!marked_ || sceneIndex_ != world.activeSceneIndex()) return true;
    if (markers_.empty()) {
        // Built for an empty scene: stale once the scene has objects.
        for (host::GameObject* root : world.Roots())
            if (root->sceneIndex() == sceneIndex_) return true;
        return false;
    }
    for (const auto& m : markers_)
        if (m.alive() && m->sceneIndex() == sceneIndex_) return false;
    return true;
}

// Remembers at most kMarkers roots, which bounds the work Stale does before each query.
void NavigationWorld::Mark(World& world) {
    marked_ = true;
    sceneIndex_ = world.activeSceneIndex();
    markers_.clear();
    for (host::GameObject* root : world.Roots()) {
        if (markers_.size() == kMarkers) break;
        if (root->sceneIndex() == sceneIndex_) markers_.emplace_back(root);
    }
}

// Clearing marked_ makes the next Ensure build again, and the new generation makes agents drop
// paths that ran over the freed mesh.
void NavigationWorld::Forget() {
    Free();
    info_ = host::NavMeshBuildInfo{};
    marked_ = false;
    markers_.clear();
    ++generation_;
}

// A failed build is marked as well, so it is not retried on every query; queries then find no
// polygon until the scene changes or Build is called.
const host::NavMeshBuildInfo& NavigationWorld::Ensure(World& world) {
    if (Stale(world)) Build(world);
    return info_;
}

// Replaces the live mesh. Any failure leaves both pointers null, never a half-filled mesh, so
// Nearest simply finds nothing.
bool NavigationWorld::Assemble(const NavTiles& tiles) {
    Free();
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    if (!mesh_ || !query_) {
        Free();
        return false;
    }
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof params);
    dtVcopy(params.orig, tiles.origin);
    // Detour divides by the tile width to locate tiles, so zero must not reach it. With the lower
    // bounds below, a set without tiles still assembles, as an empty mesh.
    params.tileWidth = params.tileHeight = tiles.tileWidth > 0 ? tiles.tileWidth : 1.0f;
    params.maxTiles = std::max(tiles.maxTiles, 1);
    params.maxPolys = std::max(tiles.maxPolys, 1);
    if (dtStatusFailed(mesh_->init(&params))) {
        Free();
        return false;
    }
    for (const auto& tile : tiles.tiles) {
        // DT_TILE_FREE_DATA hands the buffer to the mesh, which releases it with dtFree, so it has
        // to come from dtAlloc. Detour also writes links into it; the copy leaves the caller's
        // tiles unchanged.
        auto* data = static_cast<unsigned char*>(dtAlloc(tile.data.size(), DT_ALLOC_PERM));
        if (!data) {
            Free();
            return false;
        }
        std::memcpy(data, tile.data.data(), tile.data.size());
        if (dtStatusFailed(
                mesh_->addTile(data, int(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile was not taken over by the mesh, so the buffer is still ours to
            // release.
            dtFree(data);
            Free();
            return false;
        }
    }
    if (dtStatusFailed(query_->init(mesh_, kMaxNodes))) {
        Free();
        return false;
    }
    return true;
}

// Collects and hashes the geometry on every call, even when the mesh turns out to be current. The
// returned reference changes with the next Build or Forget.
const host::NavMeshBuildInfo& NavigationWorld::Build(World& world) {
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    NavBuildParams params;
    if (auto settings = host::GameObject::FindObjectOfType<host::NavMeshSettings>())
        params = NavBuildParams::From(*settings);
    const NavGeometry geometry = CollectNavGeometry(params);
    const uint64_t key = NavKey(geometry, params);
    // Must come before the early return: a reloaded scene can hash to the same key while its old
    // markers are dead, and without new ones Stale would stay true and every query would collect
    // the geometry again.
    Mark(world);
    // The same geometry and settings: the mesh there is the one a build would make.
    if (mesh_ && info_.built && info_.key == key) return info_;

    host::NavMeshBuildInfo info;
    info.key = key;
    info.colliders = geometry.colliders;
    char name[40];
    // Sixteen hex digits, eight characters of suffix and the terminator need 25 bytes. Key 255
    // gives 00000000000000ff.navmesh.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    const std::string dir = host::NavMesh::CacheDirectory();
    if (!dir.empty()) info.cacheFile = dir + "/" + name;

    NavTiles tiles;
    bool ok = false;
    // A file that loads but does not assemble counts as missing: ok stays false and the mesh is
    // built from the geometry below.
    if (!info.cacheFile.empty() && LoadNavTiles(info.cacheFile, key, geometry, params, tiles)) {
        ok = Assemble(tiles);
        info.fromCache = ok;
    }
    if (!ok) {
        tiles = BuildNavTiles(geometry, params);
        if (tiles.tooLarge)
            world.WriteLog("navigation: the scene is too large for a mesh of cell size " +
                           std::to_string(params.cellSize) + ": no mesh");
        if (!tiles.tooLarge && !info.cacheFile.empty() &&
            !SaveNavTiles(info.cacheFile, key, geometry, tiles))
            world.WriteLog("navigation: could not write the mesh cache " + info.cacheFile);
        ok = Assemble(tiles);
        if (!ok) world.WriteLog("navigation: the mesh could not be assembled");
    }
    info.built = ok;
    info.tiles = ok ? int(tiles.tiles.size()) : 0;
    if (ok) {
        for (const auto& t : tiles.tiles) {
            // Each tile's data starts with its header. It is copied out rather than cast in place,
            // so the alignment of the byte buffer does not matter.
            dtMeshHeader h;
            std::memcpy(&h, t.data.data(), sizeof h);
            info.polygons += h.polyCount;
        }
    }
    info.milliseconds = elapsed();
    info_ = info;
    // Raised after a failed build too, since the old mesh is gone either way. The early return
    // above leaves it alone, so agents keep their paths when nothing changed.
    ++generation_;
    return info_;
}

// Returns 0 without a mesh, on failure, or when nothing lies in the box. The nearest point is
// written only when a polygon is found, so callers must test the result before reading it.
unsigned int NavigationWorld::Nearest(const Vector3& p, const float* extents,
                                      float* nearest) const {
    if (!query_) return 0;
    const float pos[3] = {p.x, p.y, p.z};
    dtPolyRef ref = 0;
    if (dtStatusFailed(query_->findNearestPoly(pos, extents, &Filter(), &ref, nearest))) return 0;
    return ref;
}

// Snaps both ends to the mesh, finds a corridor of polygons, then pulls it straight into corners.
// The first corner is therefore the snapped start, not the source itself. A partial path also
// returns true, so callers who need the goal must read the status; a target too far from the mesh
// to snap is invalid, not partial.
bool NavigationWorld::CalculatePath(World& world, const Vector3& source, const Vector3& target,
                                    NavMeshPath& path) {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    Ensure(world);
    float from[3], to[3];
    const dtPolyRef startRef = Nearest(source, kExtents, from);
    const dtPolyRef endRef = Nearest(target, kExtents, to);
    if (!startRef || !endRef) return false;
    int npolys = 0;
    const dtStatus status = query_->findPath(startRef, endRef, from, to, &Filter(), polys_.data(),
                                             &npolys, kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return false;
    bool partial =
        polys_[size_t(npolys) - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    if (partial) {
        // The end of a partial path: the point of its last polygon nearest the target.
        float end[3];
        if (dtStatusFailed(
                query_->closestPointOnPoly(polys_[size_t(npolys) - 1], to, end, nullptr)))
            return false;
        dtVcopy(to, end);
    }
    int ncorners = 0;
    if (dtStatusFailed(query_->findStraightPath(from, to, polys_.data(), npolys, straight_.data(),
                                                nullptr, nullptr, &ncorners, kMaxCorners)) ||
        ncorners == 0)
        return false;
    path.corners.reserve(size_t(ncorners));
    // The buffer is packed as x, y, z: corner 2 sits at indices 6, 7 and 8.
    for (int i = 0; i < ncorners; ++i)
        path.corners.emplace_back(straight_[size_t(i) * 3], straight_[size_t(i) * 3 + 1],
                                  straight_[size_t(i) * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavigationWorld::SamplePosition(World& world, const Vector3& source, NavMeshHit& hit,
                                     float maxDistance) {
    hit = NavMeshHit{};
    Ensure(world);
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances.
    if (!(maxDistance > 0)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    float nearest[3];
    if (!Nearest(source, extents, nearest)) return false;
    const Vector3 p(nearest[0], nearest[1], nearest[2]);
    const float d = Vector3::Distance(p, source);
    // The search volume is a box, but the limit is a radius. With maxDistance 2, a point offset by
    // 1.5 in x and z lies in the box at distance 2.12 and is refused.
    if (d > maxDistance) return false;
    hit.position = p;
    hit.normal = Vector3::up();
    hit.distance = d;
    hit.hit = true;
    return true;
}

// Returns true when the way is blocked, false when the target is reached. The start is snapped to
// the mesh, the target is not. A start off the mesh or a failed query counts as blocked at the
// source.
bool NavigationWorld::Raycast(World& world, const Vector3& source, const Vector3& target,
                              NavMeshHit& hit) {
    hit = NavMeshHit{};
    Ensure(world);
    float from[3];
    const dtPolyRef startRef = Nearest(source, kExtents, from);
    if (!startRef) {
        // Off the mesh: stopped where it starts.
        hit.position = source;
        hit.hit = true;
        return true;
    }
    const float to[3] = {target.x, target.y, target.z};
    float t = 0, normal[3] = {0, 0, 0};
    int npolys = 0;
    if (dtStatusFailed(query_->raycast(startRef, from, to, &Filter(), &t, normal, polys_.data(),
                                       &npolys, kMaxPathPolys))) {
        hit.position = source;
        hit.hit = true;
        return true;
    }
    // Detour gives the hit as a fraction of the segment, or a huge value when the end is reached.
    // From x 0 to x 10, a t of 0.4 stops at x 4; without a hit, s is held at 1.
    const bool blocked = t <= 1.0f;
    const float s = blocked ? t : 1.0f;
    float p[3] = {from[0] + (to[0] - from[0]) * s, from[1] + (to[1] - from[1]) * s,
                  from[2] + (to[2] - from[2]) * s};
    // The height of the mesh where the ray ended.
    if (npolys > 0) {
        // Starts from the height interpolated along the ray, which stays in use when the polygon
        // yields none.
        float h = p[1];
        if (dtStatusSucceed(query_->getPolyHeight(polys_[size_t(npolys) - 1], p, &h))) p[1] = h;
    }
    hit.position = Vector3(p[0], p[1], p[2]);
    hit.normal = blocked ? Vector3(normal[0], normal[1], normal[2]) : Vector3();
    // Measured on the ground plane from the snapped start, so the height correction does not alter
    // it.
    const float dx = p[0] - from[0], dz = p[2] - from[2];
    hit.distance = std::sqrt(dx * dx + dz * dz);
    hit.hit = blocked;
    return blocked;
}

static SubsystemRegistration g_navigation([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<NavigationWorld>();
});

}  // namespace runtime

// ---- host::NavMesh --------------------------------------------------------------------------

namespace host {

// Zero for fewer than two corners. Corners (0,0,0), (3,0,4) and (3,0,10) give 5 + 6 = 11.
float NavMeshPath::length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += Vector3::Distance(corners[i - 1], corners[i]);
    return d;
}

namespace NavMesh {

NavMeshBuildInfo Build() {
    auto* nav = runtime::Navigation();
    return nav ? nav->Build(runtime::World::Current()) : NavMeshBuildInfo{};
}

// Not a plain getter: it may build the mesh when the present one is stale.
NavMeshBuildInfo Info() {
    auto* nav = runtime::Navigation();
    return nav ? nav->Ensure(runtime::World::Current()) : NavMeshBuildInfo{};
}

bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    auto* nav = runtime::Navigation();
    return nav && nav->CalculatePath(runtime::World::Current(), source, target, path);
}

bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    auto* nav = runtime::Navigation();
    return nav && nav->SamplePosition(runtime::World::Current(), source, hit, maxDistance);
}

bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit) {
    hit = NavMeshHit{};
    auto* nav = runtime::Navigation();
    // Without navigation the ray is blocked where it starts, the same answer as for a start off
    // the mesh.
    if (!nav) {
        hit.position = source;
        hit.hit = true;
        return true;
    }
    return nav->Raycast(runtime::World::Current(), source, target, hit);
}

void SetCacheDirectory(std::string directory) {
    runtime::Cache().set = true;
    runtime::Cache().dir = std::move(directory);
}

std::string CacheDirectory() {
    return runtime::Cache().set ? runtime::Cache().dir : runtime::DefaultCacheDirectory();
}

}  // namespace NavMesh

// ---- the agent ------------------------------------------------------------------------------

namespace {

float FlatDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A non-kinematic body steers by velocity; a kinematic one by MovePosition.
Ref<Rigidbody> BodyOf(const Component& c) {
    return c.gameObject().GetComponent<Rigidbody>();
}

// Corners closer than this are reached.
constexpr float kReach = 0.01f;
// An agent pushed this far off its path finds a new one.
constexpr float kStray = 1.0f;

}  // namespace

// Paths run on the ground while the transform sits baseOffset above it. MoveTo and Warp add the
// offset back.
Vector3 NavMeshAgent::feet() const {
    return transform().position() - Vector3::up() * baseOffset;
}

// Zero also means there is no path, so it does not by itself show arrival. The leg to the next
// corner ignores height; later legs are measured in full.
float NavMeshAgent::remainingDistance() const {
    if (!hasPath_ || corner_ >= path_.corners.size()) return 0;
    float d = FlatDistance(feet(), path_.corners[corner_]);
    for (size_t i = corner_ + 1; i < path_.corners.size(); ++i)
        d += Vector3::Distance(path_.corners[i - 1], path_.corners[i]);
    return d;
}

bool NavMeshAgent::Repath() {
    auto* nav = runtime::Navigation();
    arrived_ = false;
    hasPath_ = nav && nav->CalculatePath(runtime::World::Current(), feet(), destination_, path_);
    // Read after CalculatePath, which may itself build the mesh and raise the counter. An earlier
    // reading would look outdated at the next step and cause a needless second search.
    meshGeneration_ = nav ? nav->generation() : 0;
    // Corner 0 is where the agent already stands, so walking aims at corner 1 unless there is only
    // one.
    corner_ = path_.corners.size() > 1 ? 1 : 0;
    if (!hasPath_) velocity_ = Vector3();
    return hasPath_;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    destination_ = target;
    return Repath();
}

// Takes the target's position once; later movement of the target is not followed.
void NavMeshAgent::SetDestinationTo(Ref<GameObject> target) {
    if (target.alive()) SetDestination(target->transform().position());
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    arrived_ = false;
    path_.corners.clear();
    path_.status = NavMeshPathStatus::PathInvalid;
    corner_ = 0;
    velocity_ = Vector3();
    // Only a dynamic body carries speed of its own. Its vertical part is kept so that a falling
    // agent goes on falling.
    if (auto rb = BodyOf(*this); rb && !rb->isKinematic)
        rb->velocity = Vector3(0, rb->velocity.y, 0);
}

void NavMeshAgent::Warp(const Vector3& position) {
    ResetPath();
    transform().setPosition(position + Vector3::up() * baseOffset);
}

// Takes a ground position, not a transform position. A dynamic body is not placed but given the
// speed that covers the gap in one step: 0.1 units at a dt of 0.02 is 5 units per second, with y
// left to physics.
void NavMeshAgent::MoveTo(const Vector3& to, float dt) {
    const Vector3 from = feet();
    Vector3 flat = to - from;
    flat.y = 0;
    // Skips turning for moves under about 0.0001 units, which have no usable direction to look
    // along.
    if (updateRotation && flat.sqrMagnitude() > 1e-8f) {
        const Quaternion want = Quaternion::LookRotation(flat.normalized());
        transform().setRotation(
            Quaternion::RotateTowards(transform().rotation(), want, angularSpeed * dt));
    }
    const Vector3 place = to + Vector3::up() * baseOffset;
    auto rb = BodyOf(*this);
    if (!rb) {
        transform().setPosition(place);
    } else if (rb->isKinematic) {
        rb->MovePosition(place);
    } else {
        const Vector3 v = dt > 0 ? flat / dt : Vector3();
        rb->velocity = Vector3(v.x, rb->velocity.y, v.z);
    }
}

// Runs in a fixed order: renew an outdated path, halt if idle, search again if pushed aside, test
// for arrival, then set the speed and walk. Later steps rely on the path and corner index that
// earlier ones may have replaced.
void NavMeshAgent::OnFixedStep() {
    const float dt = runtime::World::Current().deltaTime();
    auto* nav = runtime::Navigation();
    // A rebuilt mesh (a new scene, or geometry changed): the old path means nothing.
    if (hasPath_ && nav && nav->generation() != meshGeneration_) Repath();
    if (!hasPath_ || isStopped || path_.corners.empty()) {
        // Halts the body once, on the step where motion ends. An idle agent then leaves the body's
        // velocity alone, so other forces can move it. A stopped agent keeps its path and can go
        // on from there.
        if (velocity_.sqrMagnitude() > 0) {
            velocity_ = Vector3();
            if (auto rb = BodyOf(*this); rb && !rb->isKinematic)
                rb->velocity = Vector3(0, rb->velocity.y, 0);
        }
        return;
    }
    const Vector3 at = feet();
    // A reference, so after a Repath below it shows the new corners.
    const auto& corners = path_.corners;
    // Pushed off the path (a body, a collision): find the way again from here.
    if (corner_ > 0 && corner_ < corners.size()) {
        const Vector3 a = corners[corner_ - 1], b = corners[corner_];
        const float len = FlatDistance(a, b);
        float off = FlatDistance(at, b);
        if (len > 1e-4f) {
            // The cross product over the leg's length is the distance from the line through a and
            // b. For a leg from (0,0) to (10,0) and an agent at (4,3) it is 30 / 10 = 3, beyond
            // kStray. Legs too short to divide by use the distance to b instead.
            const float cross = (b.x - a.x) * (at.z - a.z) - (b.z - a.z) * (at.x - a.x);
            off = std::fabs(cross) / len;
        }
        if (off > kStray && !Repath()) return;
    }

    const float remaining = remainingDistance();
    // The lower bound lets an agent with zero stoppingDistance arrive despite rounding. The end of
    // a partial path counts as arrival too.
    if (remaining <= std::max(stoppingDistance, kReach)) {
        hasPath_ = false;
        arrived_ = true;
        velocity_ = Vector3();
        if (auto rb = BodyOf(*this); rb && !rb->isKinematic)
            rb->velocity = Vector3(0, rb->velocity.y, 0);
        return;
    }

    // Speed up (or brake for the end) at the agent's acceleration.
    float current = velocity_.magnitude();
    float wanted = speed;
    if (autoBraking)
        wanted = std::min(wanted, std::sqrt(2 * acceleration * (remaining - stoppingDistance)));
    current = Mathf::MoveTowards(current, std::max(wanted, 0.0f), acceleration * dt);
    // Never stall short of the goal.
    current = std::max(current, std::min(speed, 0.05f));

    // Walk that far along the corners, never past the stopping point.
    float step = std::min(current * dt, remaining - stoppingDistance);
    Vector3 pos = at;
    // One step may pass several corners. With a step of 0.5 and a corner 0.2 away, the agent
    // reaches it and spends the other 0.3 on the next leg. At the last corner the index stays put,
    // so it remains valid for remainingDistance.
    while (step > 0 && corner_ < corners.size()) {
        const Vector3 c = corners[corner_];
        const float d = FlatDistance(pos, c);
        if (d <= step) {
            pos = c;
            step -= d;
            if (corner_ + 1 < corners.size())
                ++corner_;
            else
                break;
        } else {
            // Here d exceeds a positive step, so the division is never by zero. Height follows by
            // the same fraction.
            const float t = step / d;
            pos = Vector3(pos.x + (c.x - pos.x) * t, pos.y + (c.y - pos.y) * t,
                          pos.z + (c.z - pos.z) * t);
            step = 0;
        }
    }
    Vector3 moved = pos - at;
    moved.y = 0;
    // Taken from the real displacement, not from current. Cutting across a corner covers less
    // ground than the walked legs, and the next step speeds up from that lower value.
    velocity_ = dt > 0 ? moved / dt : Vector3();
    MoveTo(pos, dt);
}

}  // namespace host

VYK_REGISTER_AS(NavMeshSettings, host::NavMeshSettings, "NavMeshSettings") {
    type.field("agentRadius", &host::NavMeshSettings::agentRadius)
        .field("agentHeight", &host::NavMeshSettings::agentHeight)
        .field("agentClimb", &host::NavMeshSettings::agentClimb)
        .field("agentSlope", &host::NavMeshSettings::agentSlope)
        .field("cellSize", &host::NavMeshSettings::cellSize)
        .field("cellHeight", &host::NavMeshSettings::cellHeight)
        .field("tileSize", &host::NavMeshSettings::tileSize)
        .field("layers", &host::NavMeshSettings::layers);
}
// The SetDestination handler is bound to SetDestinationTo, the form that takes an object rather
// than a point.
VYK_REGISTER_AS(NavMeshAgent, host::NavMeshAgent, "NavMeshAgent") {
    type.field("speed", &host::NavMeshAgent::speed)
        .field("acceleration", &host::NavMeshAgent::acceleration)
        .field("angularSpeed", &host::NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &host::NavMeshAgent::stoppingDistance)
        .field("baseOffset", &host::NavMeshAgent::baseOffset)
        .field("updateRotation", &host::NavMeshAgent::updateRotation)
        .field("autoBraking", &host::NavMeshAgent::autoBraking)
        .field("isStopped", &host::NavMeshAgent::isStopped)
        .handler("SetDestination", &host::NavMeshAgent::SetDestinationTo)
        .handler("ResetPath", &host::NavMeshAgent::ResetPath)
        .handler("Stop", &host::NavMeshAgent::Stop)
        .handler("Resume", &host::NavMeshAgent::Resume);
}
