/*
 * Keeps a binary tree of boxes in which an inner node's box encloses its two children, so a query
 * can drop a whole branch on one test. Inserting picks a sibling by area cost and puts a new
 * parent above the pair; removing lets the sibling take the parent's place. A walk up from the
 * change then rotates lopsided nodes and recomputes boxes and heights. Nodes sit in one vector and
 * link by index, with freed slots chained for reuse, so no reference to a node may be held across
 * Allocate.
 */
#include "runtime/physics_tree.h"

#include <algorithm>
#include <cassert>

namespace runtime::phys {

int AabbTree::Allocate() {
    if (free_ < 0) {
        nodes_.emplace_back();
        return int(nodes_.size()) - 1;
    }
    const int i = free_;
    // The link must be read before the reset below overwrites user.
    free_ = nodes_[i].user;
    nodes_[i] = Node{};
    return i;
}

void AabbTree::Free(int i) {
    nodes_[i] = Node{};
    nodes_[i].height = -1;
    nodes_[i].user = free_;
    free_ = i;
}

int AabbTree::Insert(const Aabb& box, int user) {
    const int leaf = Allocate();
    nodes_[leaf].box = box;
    nodes_[leaf].user = user;
    InsertLeaf(leaf);
    ++leaves_;
    return leaf;
}

void AabbTree::Remove(int leaf) {
    assert(leaf >= 0 && leaf < int(nodes_.size()) && nodes_[leaf].leaf());
    RemoveLeaf(leaf);
    Free(leaf);
    --leaves_;
}

void AabbTree::Move(int leaf, const Aabb& box) {
    // With two or more leaves this frees the old parent node, which InsertLeaf then takes again,
    // so a move does not grow the vector.
    RemoveLeaf(leaf);
    nodes_[leaf].box = box;
    InsertLeaf(leaf);
}

void AabbTree::InsertLeaf(int leaf) {
    if (root_ < 0) {
        root_ = leaf;
        nodes_[leaf].parent = -1;
        return;
    }
    // Go down to the sibling that costs least: the area the new parent would add, plus what every
    // node on the way grows by.
    const Aabb box = nodes_[leaf].box;
    int at = root_;
    while (!nodes_[at].leaf()) {
        const Node& n = nodes_[at];
        const float area = n.box.HalfArea();
        const float joined = Aabb::Union(n.box, box).HalfArea();
        // For a node of area 10 that would grow to 12, pairing here costs 24 and going down
        // carries 4. An inner child growing from 8 to 9 then costs 1 + 4 = 5 and a leaf child with
        // a joined area of 6 costs 6 + 4 = 10, so the walk enters the inner child.
        const float here = 2.0f * joined;
        const float inherited = 2.0f * (joined - area);
        auto descend = [&](int c) {
            const Node& child = nodes_[c];
            const float grown = Aabb::Union(box, child.box).HalfArea();
            return (child.leaf() ? grown : grown - child.box.HalfArea()) + inherited;
        };
        const float left = descend(n.left);
        const float right = descend(n.right);
        if (here < left && here < right) break;
        at = left <= right ? n.left : n.right;
    }

    const int sibling = at;
    const int oldParent = nodes_[sibling].parent;
    const int parent = Allocate();
    nodes_[parent].parent = oldParent;
    nodes_[parent].box = Aabb::Union(box, nodes_[sibling].box);
    nodes_[parent].height = nodes_[sibling].height + 1;
    nodes_[parent].left = sibling;
    nodes_[parent].right = leaf;
    nodes_[sibling].parent = parent;
    nodes_[leaf].parent = parent;
    if (oldParent < 0) {
        root_ = parent;
    } else if (nodes_[oldParent].left == sibling) {
        nodes_[oldParent].left = parent;
    } else {
        nodes_[oldParent].right = parent;
    }
    Refit(nodes_[leaf].parent);
}

void AabbTree::RemoveLeaf(int leaf) {
    if (leaf == root_) {
        root_ = -1;
        return;
    }
    const int parent = nodes_[leaf].parent;
    const int grand = nodes_[parent].parent;
    const int sibling = nodes_[parent].left == leaf ? nodes_[parent].right : nodes_[parent].left;
    if (grand < 0) {
        root_ = sibling;
        nodes_[sibling].parent = -1;
        Free(parent);
    } else {
        if (nodes_[grand].left == parent)
            nodes_[grand].left = sibling;
        else
            nodes_[grand].right = sibling;
        nodes_[sibling].parent = grand;
        Free(parent);
        Refit(grand);
    }
    nodes_[leaf].parent = -1;
}

void AabbTree::Refit(int i) {
    while (i >= 0) {
        // Balance comes first because a rotation puts another node in this place; that node is
        // then the one to refit and climb from.
        i = Balance(i);
        Node& n = nodes_[i];
        const Node& l = nodes_[n.left];
        const Node& r = nodes_[n.right];
        n.height = 1 + std::max(l.height, r.height);
        n.box = Aabb::Union(l.box, r.box);
        i = n.parent;
    }
}

int AabbTree::Balance(int a) {
    Node& A = nodes_[a];
    if (A.leaf() || A.height < 2) return a;
    const int b = A.left, c = A.right;
    const int diff = nodes_[c].height - nodes_[b].height;
    if (diff >= -1 && diff <= 1) return a;

    // The taller child `up` takes a's place; a keeps its other child and the shorter of up's two.
    const bool rightTaller = diff > 1;
    const int up = rightTaller ? c : b;
    const int stay = rightTaller ? b : c;
    Node& U = nodes_[up];
    const int f = U.left, g = U.right;
    // With a's sides at heights 0 and 2 and up's children at 1 and 0, the shorter one goes under
    // a. Then a has height 1 and up has 2, where a would have had 3.
    const bool fTaller = nodes_[f].height > nodes_[g].height;
    const int keep = fTaller ? f : g;  // stays under up
    const int move = fTaller ? g : f;  // goes under a

    U.parent = A.parent;
    if (U.parent < 0)
        root_ = up;
    else if (nodes_[U.parent].left == a)
        nodes_[U.parent].left = up;
    else
        nodes_[U.parent].right = up;
    U.left = a;
    U.right = keep;
    A.parent = up;
    if (rightTaller)
        A.right = move;
    else
        A.left = move;
    nodes_[move].parent = a;

    // a now lies below up, so its box and height must be set before up's are built from them.
    A.box = Aabb::Union(nodes_[stay].box, nodes_[move].box);
    A.height = 1 + std::max(nodes_[stay].height, nodes_[move].height);
    U.box = Aabb::Union(A.box, nodes_[keep].box);
    U.height = 1 + std::max(A.height, nodes_[keep].height);
    return up;
}

}  // namespace runtime::phys
