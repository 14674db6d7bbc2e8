#pragma once
// The broadphase: a balanced tree of loose boxes around the colliders. A collider that moves
// within its loose box costs nothing; one that leaves it is taken out and put back. Queries walk
// only the branches whose boxes they touch, so a step with many colliders at rest, or a query
// in a large scene, stays far from testing every pair.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/physics_geometry.h"

namespace runtime::phys {

class AabbTree {
  public:
    // A leaf with that box; returns its id. `user` is handed back by the queries.
    int Insert(const Aabb& box, int user);
    void Remove(int leaf);
    // Takes the leaf out and puts it back with a new box (the id stays).
    void Move(int leaf, const Aabb& box);
    const Aabb& Box(int leaf) const { return nodes_[leaf].box; }
    int height() const { return root_ < 0 ? 0 : nodes_[root_].height; }
    int leafCount() const { return leaves_; }

    // Calls f(user) for every leaf whose box overlaps `box`.
    template <class F>
    void Query(const Aabb& box, F&& f) const {
        Walk([&](const Node& n) { return n.box.Overlaps(box); }, f);
    }
    // Calls f(user, limit) for every leaf whose box, grown by `inflate`, the ray enters within
    // `limit`; f returns the new limit (to stop at the nearest hit so far).
    template <class F>
    void Ray(const Vector3& origin, const Vector3& dir, float limit, float inflate, F&& f) const {
        Walk([&](const Node& n) { return RayHitsAabb(n.box, origin, dir, limit, inflate); },
             [&](int user) { limit = f(user, limit); });
    }

  private:
    struct Node {
        Aabb box;
        int parent = -1;
        int left = -1;  // -1: a leaf
        int right = -1;
        int height = 0;
        int user = -1;  // leaf: the caller's id; free node: the next free one
        bool leaf() const { return left < 0; }
    };

    template <class Enter, class Visit>
    void Walk(Enter&& enter, Visit&& visit) const {
        if (root_ < 0) return;
        // A fixed stack covers any balanced tree of this size; a deeper one (never expected)
        // goes on in a vector.
        std::array<int, 128> fixed;
        std::vector<int> spill;
        size_t top = 0;
        fixed[top++] = root_;
        while (top > 0 || !spill.empty()) {
            int i;
            if (!spill.empty()) {
                i = spill.back();
                spill.pop_back();
            } else {
                i = fixed[--top];
            }
            const Node& n = nodes_[i];
            if (!enter(n)) continue;
            if (n.leaf()) {
                visit(n.user);
                continue;
            }
            for (int c : {n.right, n.left}) {
                if (top < fixed.size())
                    fixed[top++] = c;
                else
                    spill.push_back(c);
            }
        }
    }

    int Allocate();
    void Free(int i);
    void InsertLeaf(int leaf);
    void RemoveLeaf(int leaf);
    // Rotates the subtree at i if its sides differ in height by more than one; returns its new
    // root.
    int Balance(int i);
    void Refit(int i);  // from i up to the root

    std::vector<Node> nodes_;
    int root_ = -1;
    int free_ = -1;
    int leaves_ = 0;
};

}  // namespace runtime::phys
