#pragma once
// The platform sandboxes made visible: banners as boxes where the game placed them, full-screen
// ads as an overlay the player closes (a rewarded video with its countdown), the store's
// confirmation of a purchase, and short notes of what the services did.
//
// While an overlay is up the game waits (no frames run), as it does on a phone behind an ad or
// the store's dialog. What the player picks is what a script's `viewer` and `store` set
// headless: watching a rewarded video to its end earns the reward, closing it early does not;
// Buy, Cancel and Fail end a purchase as `store succeed`, `store cancel` and `store fail` would.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/window/draw2d.h"
#include "host/ads.h"
#include "host/math.h"
#include "runtime/services/sandboxes.h"
#include "runtime/world.h"

namespace app {

class PlatformView {
  public:
    using Clock = std::chrono::steady_clock;

    // interactive: overlays for full-screen ads and purchases (vyk play); otherwise only the
    // banners are drawn (a script steers the sandboxes itself).
    explicit PlatformView(bool interactive) : interactive_(interactive) {}

    // Before the game's first frame: in interactive mode the sandboxes hold full-screen ads and
    // purchases open for the player to answer.
    void Attach(runtime::World& world);
    // After every frame of the game: notices what the services put on screen.
    void AfterFrame(runtime::World& world);
    // An overlay covers the game: no frames run until the player answers it.
    bool blocking() const { return overlay_.has_value(); }
    // Real time goes on while the game waits (a rewarded video's countdown).
    void Tick(runtime::World& world);

    // Draws on top of the game's UI. pointer: window pixels (y down), or off-screen.
    void Draw(Draw2D& d2, host::Vector2 screen, host::Vector2 pointer);
    // A click at a window point (y down); true when the platform took it (an overlay's button,
    // or a banner, which lies over the game).
    bool Click(runtime::World& world, host::Vector2 point, host::Vector2 screen);

    // The readout's line: how rewarded videos and purchases end when the sandbox decides.
    std::string Describe(runtime::World& world) const;
    // Keys: the sandbox's choices for later videos and purchases (F5, F6).
    void CycleViewer(runtime::World& world);
    void CycleStore(runtime::World& world);
    runtime::Viewer viewer() const { return viewer_; }
    runtime::StoreOutcome storeOutcome() const { return store_; }
    // Told how the player answered an overlay: "close", "earn", "buy", "cancel" or "fail".
    void SetAnswered(std::function<void(const char*)> fn) { answered_ = std::move(fn); }

    // The box of a banner of that size (in density-independent units) at that position.
    static host::Rect BannerRect(host::ads::AdSize size, host::ads::AdPosition position,
                                 host::Vector2 screen);

  private:
    struct Overlay {
        enum class Kind { Ad, Purchase } kind = Kind::Ad;
        runtime::AdNetwork network = runtime::AdNetwork::First;
        host::ads::AdFormat format = host::ads::AdFormat::Interstitial;
        std::string what;  // the ad unit or the product
        Clock::time_point start;
    };
    struct Banner {
        host::ads::AdFormat format;
        host::ads::AdSize size;
        host::ads::AdPosition position;
    };
    struct Note {
        std::string text;
        Clock::time_point until;
    };
    struct Button {
        host::Rect rect;
        std::string label;
        host::Color color;
        int action;  // what Click does
    };

    std::vector<Button> Buttons(host::Vector2 screen) const;
    void Answer(runtime::World& world, int action);
    void AddNote(std::string text);
    double RewardLeft() const;

    bool interactive_;
    std::optional<Overlay> overlay_;
    std::vector<Banner> banners_;
    std::vector<Note> notes_;
    // What the sandboxes had counted after the previous frame.
    std::map<std::pair<int, int>, int> shown_;
    std::map<std::string, std::pair<int, int>> purchases_;  // completed, failed
    runtime::Viewer viewer_ = runtime::Viewer::Earn;
    runtime::StoreOutcome store_ = runtime::StoreOutcome::Succeed;
    std::function<void(const char*)> answered_;
};

}  // namespace app
