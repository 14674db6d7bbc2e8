#pragma once
// The street grid as the bot's driver sees it: the objects tagged "Road" are stretches of street
// (a box collider along their local z, as long and wide as the box); where the ends of
// stretches meet is a crossroad. A route from one point to another runs from the first point to
// the nearest street, along the streets from crossroad to crossroad by the shortest way, and off
// the street nearest the second point to it.
#include <vector>

#include "host/math.h"

namespace app::streets {

struct Stretch {
    host::Vector3 a, b;  // the two ends on the centre line
    float width = 0;
};

class Grid {
  public:
    // The stretches of the scene's objects tagged "Road", in scene order.
    static Grid FromScene();
    explicit Grid(std::vector<Stretch> stretches);

    bool empty() const { return edges_.empty(); }
    size_t crossroads() const { return nodes_.size(); }
    const host::Vector3& crossroad(size_t i) const { return nodes_[i]; }

    // The points to drive through from `from` to `to`, both included. `heading` (on the ground
    // plane, may be zero) is where the vehicle points: setting off backwards costs `turnBack`
    // metres more. With no streets the route is the straight line.
    std::vector<host::Vector3> Route(const host::Vector3& from, const host::Vector3& to,
                                     const host::Vector3& heading = {}, float turnBack = 40) const;

  private:
    struct Edge {
        int from, to;
        float width;
    };
    struct Spot {
        int edge = -1;
        host::Vector3 at;  // on the edge's line
    };
    Spot Nearest(const host::Vector3& p) const;

    std::vector<host::Vector3> nodes_;
    std::vector<Edge> edges_;
};

}  // namespace app::streets
