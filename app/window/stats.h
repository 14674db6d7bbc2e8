#pragma once
// Frame times of the window: the game's logic apart from drawing and presenting, averaged over
// each second for the readout and over the whole run for the summary.
#include <string>
#include <vector>

#include "app/window/draw2d.h"
#include "app/window/view.h"

namespace app {

class FrameStats {
  public:
    // One frame, in milliseconds: World::Frame (the game's logic), queuing and submitting the
    // drawing, the buffer swap (where a software renderer rasterises), and the whole frame with the
    // wait.
    void Add(double logic, double draw, double present, double frame, const ViewCounts& counts,
             size_t drawCalls = 0);
    // True once a second of frames has gathered since the last time.
    bool SecondDue();
    // The last second: "60.0 fps | frame 16.67 ms | logic 0.21 ms ...".
    std::string Line() const;
    // The whole run, with the 95th percentile of the busy time (frame less the wait).
    std::string Summary() const;
    // The readout in the top-left corner.
    void Draw(Draw2D& d2, const std::string& controls) const;

  private:
    struct Sum {
        int frames = 0;
        double logic = 0, draw = 0, present = 0, frame = 0;
    };
    Sum second_, last_, run_;
    std::vector<double> busy_;
    ViewCounts counts_;
    size_t drawCalls_ = 0;
    double runDrawCalls_ = 0;
};

}  // namespace app
