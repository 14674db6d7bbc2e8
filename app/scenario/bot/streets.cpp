/*
 * Builds a graph of crossroads joined by streets from road boxes and finds the cheapest way
 * through it. Stretches of road go into the constructor, which groups their ends by union-find,
 * places one node for each group and keeps a stretch as an edge when its ends fell into different
 * groups. Route then projects both of its points onto their nearest edges, runs Dijkstra between
 * them and turns the result into points to drive through. Distances are taken on the ground plane,
 * so height never affects which way is chosen. A grid does not change once constructed.
 */
#include "app/scenario/bot/streets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "host/object.h"
#include "host/physics.h"

namespace app::streets {

using host::Vector3;

namespace {

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

float FlatDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The point of segment a-b nearest p, on the ground plane (its y from the segment).
Vector3 OnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    const Vector3 ab = Flat(b - a);
    const float len2 = ab.sqrMagnitude();
    // A segment with no length on the ground would divide by zero below, so its first end stands
    // for all of it.
    if (len2 < 1e-8f) return a;
    // The position along the segment is found on the ground plane, but the next line applies it to
    // the full segment, so the height is interpolated between the ends.
    const float t = std::clamp(Vector3::Dot(Flat(p - a), ab) / len2, 0.0f, 1.0f);
    return a + (b - a) * t;
}

// Where the lines through a (along da) and b (along db) cross on the ground plane; false when
// they run (nearly) parallel.
bool Cross(const Vector3& a, const Vector3& da, const Vector3& b, const Vector3& db, Vector3& at) {
    const float det = da.x * db.z - da.z * db.x;
    const float norms = std::hypot(da.x, da.z) * std::hypot(db.x, db.z);
    // The determinant is both lengths times the sine of the angle between the lines, so this limit
    // depends on the angle alone: a sine under 0.2, about 11.5 degrees, counts as parallel.
    if (std::fabs(det) < 0.2f * norms) return false;
    // The factor is not clamped, so the crossing may lie beyond the ends. With a = (0, 0), da =
    // (10, 0), b = (12, -5) and db = (0, 10) in x and z, det is 100 and t is 1.2, which puts the
    // crossing at x = 12.
    const float t = ((b.x - a.x) * db.z - (b.z - a.z) * db.x) / det;
    at = a + da * t;
    at.y = (a.y + b.y) / 2;
    return true;
}

// Finds the representative of a group. Each step also points the entry at its grandparent, which
// shortens later searches and is why the table is not const.
int Root(std::vector<int>& up, int i) {
    while (up[size_t(i)] != i) i = up[size_t(i)] = up[size_t(up[size_t(i)])];
    return i;
}

}  // namespace

Grid Grid::FromScene() {
    std::vector<Stretch> out;
    for (const auto& road : host::GameObject::FindGameObjectsWithTag("Road")) {
        auto box = road->GetComponent<host::BoxCollider>();
        // A tagged object without a switched-on box has no measurable street and is left out.
        if (!box || !box->enabled()) continue;
        const host::Transform& t = road->transform();
        const Vector3 c = box->center(), h = box->size() * 0.5f;
        Stretch s;
        // The ends lie on the top face of the box, so the centre line runs along the surface of
        // the road.
        s.a = t.TransformPoint({c.x, c.y + h.y, c.z - h.z});
        s.b = t.TransformPoint({c.x, c.y + h.y, c.z + h.z});
        s.width = FlatDistance(t.TransformPoint({c.x - h.x, c.y, c.z}),
                               t.TransformPoint({c.x + h.x, c.y, c.z}));
        // Stretches of half a metre or less are dropped, as their direction and ends say too
        // little to join them to others.
        if (FlatDistance(s.a, s.b) > 0.5f) out.push_back(s);
    }
    return Grid(std::move(out));
}

Grid::Grid(std::vector<Stretch> stretches) {
    // Ends of different stretches closer than a street's width (and than half of either
    // stretch) are one crossroad.
    const size_t n = stretches.size();
    // Each stretch s owns two entries, 2s for its end a and 2s + 1 for its end b, so e / 2 gives
    // the stretch and e % 2 the end.
    std::vector<int> up(2 * n);
    std::iota(up.begin(), up.end(), 0);
    auto end = [&](size_t e) -> const Vector3& {
        return e % 2 ? stretches[e / 2].b : stretches[e / 2].a;
    };
    // A stretch 10 wide and 60 long reaches 11, one 6 wide and 8 long reaches 4. The smaller reach
    // decides, so these two join only when their ends are within 4.
    auto reach = [&](size_t e) {
        const Stretch& s = stretches[e / 2];
        return std::min(s.width * 1.1f, FlatDistance(s.a, s.b) * 0.5f);
    };
    // Grouping is transitive: ends too far apart to join directly still share a crossroad when
    // others link them.
    for (size_t i = 0; i < 2 * n; ++i)
        for (size_t j = i + 1; j < 2 * n; ++j)
            if (i / 2 != j / 2 && FlatDistance(end(i), end(j)) <= std::min(reach(i), reach(j)))
                up[size_t(Root(up, int(i)))] = Root(up, int(j));

    // A crossroad is where the centre lines of two of its stretches cross; stretches that only
    // continue each other meet halfway between their ends.
    std::vector<int> node(2 * n, -1);
    for (size_t i = 0; i < 2 * n; ++i) {
        const int r = Root(up, int(i));
        if (node[size_t(r)] >= 0) {
            node[i] = node[size_t(r)];
            continue;
        }
        std::vector<size_t> members;
        // Starting at i misses nobody, because a lower member would already have given the group
        // its node.
        for (size_t j = i; j < 2 * n; ++j)
            if (Root(up, int(j)) == r) members.push_back(j);
        Vector3 sum;
        for (size_t m : members) sum = sum + end(m);
        // The average is the fallback position; Cross overwrites it only when it succeeds, and the
        // first crossing pair wins.
        Vector3 at = sum / float(members.size());
        bool crossed = false;
        for (size_t x = 0; x < members.size() && !crossed; ++x)
            for (size_t y = x + 1; y < members.size() && !crossed; ++y) {
                const Stretch& p = stretches[members[x] / 2];
                const Stretch& q = stretches[members[y] / 2];
                crossed = Cross(p.a, p.b - p.a, q.a, q.b - q.a, at);
            }
        node[size_t(r)] = node[i] = int(nodes_.size());
        nodes_.push_back(at);
    }
    for (size_t s = 0; s < n; ++s) {
        const int a = node[2 * s], b = node[2 * s + 1];
        // A stretch whose two ends were drawn into one crossroad leads nowhere and gets no edge.
        if (a != b) edges_.push_back({a, b, stretches[s].width});
    }
}

// On a tie the earlier edge stays. Without edges the spot keeps edge -1, so Route deals with an
// empty grid before calling this.
Grid::Spot Grid::Nearest(const Vector3& p) const {
    Spot best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t e = 0; e < edges_.size(); ++e) {
        const Vector3 at =
            OnSegment(nodes_[size_t(edges_[e].from)], nodes_[size_t(edges_[e].to)], p);
        const float d = FlatDistance(at, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = {int(e), at};
        }
    }
    return best;
}

std::vector<Vector3> Grid::Route(const Vector3& from, const Vector3& to, const Vector3& heading,
                                 float turnBack) const {
    std::vector<Vector3> route{from};
    auto add = [&](const Vector3& p) {
        if (FlatDistance(route.back(), p) > 1.0f) route.push_back(p);
    };
    if (edges_.empty()) {
        route.push_back(to);
        return route;
    }
    const Spot start = Nearest(from), goal = Nearest(to);
    const Vector3 facing = Flat(heading);
    // A target behind the vehicle costs turnBack more. A zero heading makes the dot product 0, so
    // neither direction is charged.
    auto leave = [&](const Vector3& towards) {
        const float d = FlatDistance(start.at, towards);
        return Vector3::Dot(Flat(towards - start.at), facing) < 0 ? d + turnBack : d;
    };

    // Dijkstra over the crossroads, with the start (k) and the goal (k + 1) on their stretches.
    const size_t k = nodes_.size();
    std::vector<float> cost(k + 2, std::numeric_limits<float>::infinity());
    std::vector<int> back(k + 2, -1);
    // The stretch each was reached by: going back along it at a crossroad is a U-turn too.
    std::vector<int> by(k + 2, -1);
    std::vector<bool> done(k + 2, false);
    cost[k] = 0;
    auto relax = [&](size_t u, size_t v, float c, int edge) {
        // The start's own entry in `by` stays -1, so setting off is not charged here; leave has
        // already counted that turn.
        if (edge == by[u]) c += turnBack;
        if (cost[u] + c < cost[v]) {
            cost[v] = cost[u] + c;
            back[v] = int(u);
            by[v] = edge;
        }
    };
    while (true) {
        size_t u = k + 2;
        for (size_t i = 0; i < k + 2; ++i)
            if (!done[i] && std::isfinite(cost[i]) && (u == k + 2 || cost[i] < cost[u])) u = i;
        // Stops when nothing reachable is left or when the goal is the cheapest open point, since
        // its cost can then no longer fall.
        if (u == k + 2 || u == k + 1) break;
        done[u] = true;
        if (u == k) {
            const Edge& e = edges_[size_t(start.edge)];
            relax(u, size_t(e.from), leave(nodes_[size_t(e.from)]), start.edge);
            relax(u, size_t(e.to), leave(nodes_[size_t(e.to)]), start.edge);
            // When both points are on the same street, the way between them need not touch a
            // crossroad.
            if (start.edge == goal.edge) relax(u, k + 1, leave(goal.at), start.edge);
            continue;
        }
        for (size_t e = 0; e < edges_.size(); ++e) {
            const Edge& edge = edges_[e];
            const size_t a = size_t(edge.from), b = size_t(edge.to);
            if (a != u && b != u) continue;
            const size_t v = a == u ? b : a;
            relax(u, v, FlatDistance(nodes_[u], nodes_[v]), int(e));
            if (int(e) == goal.edge) relax(u, k + 1, FlatDistance(nodes_[u], goal.at), int(e));
        }
    }
    std::vector<size_t> via;
    // If the goal was not reached, its back entry is still -1 and no crossroads are added.
    for (int v = back[k + 1]; v >= 0 && size_t(v) != k; v = back[size_t(v)])
        via.push_back(size_t(v));
    std::reverse(via.begin(), via.end());
    // A point already on its street goes straight for the next crossroad.
    auto off = [&](const Spot& spot, const Vector3& p) {
        return FlatDistance(spot.at, p) > edges_[size_t(spot.edge)].width / 2;
    };
    if (off(start, from)) add(start.at);
    for (size_t v : via) add(nodes_[v]);
    if (off(goal, to)) add(goal.at);
    // The target skips the one-metre filter of add, so the route still ends there when the last
    // point is close by.
    if (FlatDistance(route.back(), to) > 0.01f) route.push_back(to);
    return route;
}

}  // namespace app::streets
