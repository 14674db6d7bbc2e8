/*
 * Shows the sandboxes' ads and purchases in the window and passes the player's answers back to
 * them. Attach makes a world's sandboxes wait for an answer, AfterFrame reads their state into
 * banners_, overlay_ and the notes, and Draw paints these. One overlay is open at a time; it ends
 * in Answer, reached from a button through Click or from Tick when a rewarded video has run its
 * time. What the sandbox types offer is settled at compile time, so the same code builds with or
 * without their window hooks.
 */
#include "app/window/platform.h"

#include <algorithm>
#include <cmath>

#include "app/launch/layout.h"

namespace app {

using host::Color;
using host::Rect;
using host::Vector2;
using host::ads::AdFormat;
using host::ads::AdPosition;
using host::ads::AdSize;
using runtime::AdNetwork;

namespace {

// A rewarded video runs this long before it earns its reward.
constexpr double kRewardSeconds = 5.0;
constexpr double kNoteSeconds = 3.0;

// kClose and kEarn answer an ad, the other three a purchase. kEarn has no button: Tick sends it
// when the countdown is over.
enum Action { kClose = 1, kEarn, kBuy, kCancel, kFail };

// The sandboxes' window hooks, used when they are there:
//   AdsSandbox::SetInteractive(bool)  a shown full-screen ad stays open until Dismiss
//   AdsSandbox::Showing()             the full-screen ad open now (network, format, unitId)
//   AdsSandbox::Dismiss(bool earned)  closes it; a rewarded video earns its reward when earned
//   AdsSandbox::Banners()             the banner views on screen (format, size, position)
//   PurchasesSandbox::SetInteractive(bool)  a purchase waits for Answer
//   PurchasesSandbox::Pending()             the product of the purchase waiting
//   PurchasesSandbox::Answer(StoreOutcome)  ends it
// Without them the overlay still holds the game while it is up, and the sandbox's own
// settings (F5, F6) decide how a video or a purchase ends.
template <class S>
concept HeldAds = requires(S& s, const S& c) {
    // These expressions are only checked for whether they compile and are not run. The hooks count
    // as a set: if one is missing or has another signature, the concept is false and the helpers
    // below quietly do nothing, with no build error.
    s.SetInteractive(true);
    c.Showing().has_value();
    c.Showing()->network;
    c.Showing()->format;
    c.Showing()->unitId;
    s.Dismiss(true);
};
template <class S>
concept BannerReader = requires(const S& c) {
    c.Banners().front().format;
    c.Banners().front().size;
    c.Banners().front().position;
};
template <class S>
concept HeldPurchases = requires(S& s, const S& c) {
    s.SetInteractive(true);
    c.Pending().has_value();
    std::string(*c.Pending());
    s.Answer(runtime::StoreOutcome::Succeed);
};

// The helpers have to be templates: only there does if constexpr drop the untaken branch without
// compiling it, which lets the calls name hooks the sandbox may not have.
template <class S>
void HoldAds(S& ads, bool on) {
    if constexpr (HeldAds<S>) ads.SetInteractive(on);
}
template <class S>
bool ShowingAd(const S& ads, AdNetwork& network, AdFormat& format, std::string& unit) {
    // False means either that no ad is open or that the sandbox cannot tell; in both cases the
    // output arguments are left as they were.
    if constexpr (HeldAds<S>) {
        auto s = ads.Showing();
        if (!s) return false;
        network = s->network;
        format = s->format;
        unit = s->unitId;
        return true;
    } else {
        return false;
    }
}
template <class S>
void DismissAd(S& ads, bool earned) {
    if constexpr (HeldAds<S>) ads.Dismiss(earned);
}
template <class S, class Out>
bool ReadBanners(const S& ads, Out& out) {
    // True means the sandbox could be read, even when it has no banner up, so an empty list is not
    // taken for a missing reader.
    if constexpr (BannerReader<S>) {
        for (const auto& b : ads.Banners()) out.push_back({b.format, b.size, b.position});
        return true;
    } else {
        return false;
    }
}
template <class S>
void HoldPurchases(S& store, bool on) {
    if constexpr (HeldPurchases<S>) store.SetInteractive(on);
}
template <class S>
bool PendingPurchase(const S& store, std::string& product) {
    if constexpr (HeldPurchases<S>) {
        auto p = store.Pending();
        if (!p) return false;
        product = *p;
        return true;
    } else {
        return false;
    }
}
template <class S>
void AnswerPurchase(S& store, runtime::StoreOutcome outcome) {
    if constexpr (HeldPurchases<S>) store.Answer(outcome);
}

const char* FormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::LargeBanner:
            return "Large banner";
        case AdFormat::Interstitial:
            return "Interstitial ad";
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::AppOpen:
            return "App-open ad";
    }
    // Reached only for a value that is none of the cases above.
    return "Ad";
}

// Banners are left out because they do not stop the game: they go into banners_ and get no
// overlay.
constexpr AdFormat kFullScreen[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen};
constexpr AdNetwork kNetworks[] = {AdNetwork::First, AdNetwork::Second};

bool Inside(const Rect& r, Vector2 p) {
    return r.Contains(p);
}

void DrawButton(Draw2D& d2, const Rect& r, const std::string& label, Color c, bool hot, float px) {
    // The hovered colour is 15% brighter and capped at 1, so Buy's green goes from 0.62 to about
    // 0.71; alpha is kept.
    if (hot)
        c = {std::min(1.0f, c.r * 1.15f), std::min(1.0f, c.g * 1.15f), std::min(1.0f, c.b * 1.15f),
             c.a};
    d2.Fill(r, c);
    if (hot) d2.Outline(r, 2, {1, 1, 1, 0.6f});
    TextStyle st;
    st.px = px;
    st.h = HAlign::Center;
    st.v = VAlign::Middle;
    st.wrap = false;
    d2.Text(label, r, st);
}

}  // namespace

// Draw and Click both take the box from here, so the area that swallows clicks is the one that is
// painted.
Rect PlatformView::BannerRect(AdSize size, AdPosition position, Vector2 screen) {
    // The same box the layout rule keeps the controls clear of.
    return layout::AdRect(size, position, screen);
}

void PlatformView::Attach(runtime::World& world) {
    // A view that is not interactive must not hold the sandboxes: it opens no overlay, so an ad or
    // a purchase would wait for an answer that no button could give.
    if (!interactive_) return;
    if (auto* ads = world.Get<runtime::AdsSandbox>()) HoldAds(*ads, true);
    if (auto* store = world.Get<runtime::PurchasesSandbox>()) HoldPurchases(*store, true);
}

void PlatformView::AfterFrame(runtime::World& world) {
    auto* ads = world.Get<runtime::AdsSandbox>();
    auto* store = world.Get<runtime::PurchasesSandbox>();

    // The list is rebuilt on each call, so a banner that was taken down disappears without any
    // event for it.
    banners_.clear();
    if (ads && !ReadBanners(*ads, banners_)) {
        // Without the reader the positions are not known: the usual places.
        for (int i = ads->OnScreen(AdFormat::Banner); i > 0; --i)
            banners_.push_back({AdFormat::Banner, AdSize::Banner(), AdPosition::Bottom});
        for (int i = ads->OnScreen(AdFormat::LargeBanner); i > 0; --i)
            banners_.push_back(
                {AdFormat::LargeBanner, AdSize::MediumRectangle(), AdPosition::Center});
    }

    if (ads) {
        for (AdNetwork n : kNetworks) {
            for (AdFormat f : kFullScreen) {
                const auto key = std::make_pair(int(n), int(f));
                const int now = ads->Shown(n, f);
                // A network and format not seen before count from 0, so their first showing
                // already registers as new, say 0 to 1.
                const int before = shown_.count(key) ? shown_[key] : 0;
                // Stored before the checks below, so an ad shown while another overlay is open is
                // counted as seen and does not raise a late overlay afterwards.
                shown_[key] = now;
                // Held by the sandbox, the open ad is read from it below instead.
                if (!interactive_ || HeldAds<runtime::AdsSandbox> || now <= before || overlay_)
                    continue;
                overlay_ = Overlay{Overlay::Kind::Ad, n, f, "", Clock::now()};
            }
        }
        // The start time is when this view first sees the ad, and the reward countdown runs from
        // there. The other fields are overwritten if ShowingAd finds one.
        Overlay o{Overlay::Kind::Ad, AdNetwork::First, AdFormat::Interstitial, "", Clock::now()};
        if (interactive_ && !overlay_ && ShowingAd(*ads, o.network, o.format, o.what)) overlay_ = o;
    }

    if (store) {
        std::string product;
        // Ads were looked at first, so an ad goes ahead of a purchase. A purchase that still waits
        // is picked up by a later call, once overlay_ is empty.
        if (interactive_ && !overlay_ && PendingPurchase(*store, product))
            overlay_ = Overlay{Overlay::Kind::Purchase, AdNetwork::First, AdFormat::Banner, product,
                               Clock::now()};
        for (const auto& p : store->Catalogue()) {
            const int completed = store->Completed(p.id), failed = store->Failed(p.id);
            // The first sight of a product stores its present totals and adds no note, so
            // purchases from before are not announced. After that a rise, say from 2 to 3, gives
            // one note, and so does a rise of several within one call.
            auto [it, fresh] = purchases_.try_emplace(p.id, completed, failed);
            if (!fresh && completed > it->second.first)
                AddNote("Purchase of " + p.id + " completed");
            if (!fresh && failed > it->second.second)
                AddNote("Purchase of " + p.id + " failed or cancelled");
            it->second = {completed, failed};
        }
    }
}

void PlatformView::Tick(runtime::World& world) {
    // Only a rewarded video ends by itself; other ads and purchases stay up until a button is
    // clicked. kind is tested first because a purchase's format means nothing.
    if (overlay_ && overlay_->kind == Overlay::Kind::Ad && overlay_->format == AdFormat::Rewarded &&
        RewardLeft() <= 0)
        Answer(world, kEarn);
    const auto now = Clock::now();
    std::erase_if(notes_, [&](const Note& n) { return n.until < now; });
}

double PlatformView::RewardLeft() const {
    if (!overlay_) return 0;
    // With the video open for 2 seconds this gives 3; from 5 seconds on it stays at 0, which is
    // what Tick waits for.
    const double seen = std::chrono::duration<double>(Clock::now() - overlay_->start).count();
    return std::max(0.0, kRewardSeconds - seen);
}

void PlatformView::AddNote(std::string text) {
    notes_.push_back(
        {std::move(text), Clock::now() + std::chrono::milliseconds(int(kNoteSeconds * 1000))});
}

std::vector<PlatformView::Button> PlatformView::Buttons(Vector2 screen) const {
    std::vector<Button> out;
    if (!overlay_) return out;
    // Sizes are in 1/360ths of the screen's height, the unit Draw uses too. Both must keep to it,
    // or the buttons drift out of the purchase box.
    const float u = screen.y / 360.0f;
    if (overlay_->kind == Overlay::Kind::Ad) {
        const bool rewarded = overlay_->format == AdFormat::Rewarded;
        const float w = (rewarded ? 150 : 90) * u, h = 30 * u;
        out.push_back({{screen.x - w - 12 * u, 12 * u, w, h},
                       rewarded ? "Close (no reward)" : "Close  X",
                       {0.25f, 0.25f, 0.28f, 0.95f},
                       kClose});
        return out;
    }
    const float w = 90 * u, h = 32 * u, gap = 12 * u;
    // Centres the row of three: 3 * 90 + 2 * 12 = 294 units, so on a 640x360 screen the buttons
    // start at x 173, 275 and 377.
    const float y = screen.y / 2 + 40 * u, x0 = screen.x / 2 - (3 * w + 2 * gap) / 2;
    out.push_back({{x0, y, w, h}, "Buy", {0.2f, 0.62f, 0.32f, 1}, kBuy});
    out.push_back({{x0 + w + gap, y, w, h}, "Cancel", {0.35f, 0.36f, 0.4f, 1}, kCancel});
    out.push_back({{x0 + 2 * (w + gap), y, w, h}, "Fail", {0.72f, 0.22f, 0.2f, 1}, kFail});
    return out;
}

void PlatformView::Answer(runtime::World& world, int action) {
    if (!overlay_) return;
    // The listener hears the answer first, while the overlay is still open and the sandbox has not
    // been told. Any action not named here is reported as "fail".
    if (answered_)
        answered_(action == kClose    ? "close"
                  : action == kEarn   ? "earn"
                  : action == kBuy    ? "buy"
                  : action == kCancel ? "cancel"
                                      : "fail");
    auto* ads = world.Get<runtime::AdsSandbox>();
    auto* store = world.Get<runtime::PurchasesSandbox>();
    if (overlay_->kind == Overlay::Kind::Ad) {
        if (ads) DismissAd(*ads, action == kEarn);
        if (overlay_->format == AdFormat::Rewarded)
            AddNote(action == kEarn ? "Rewarded video watched to the end"
                                    : "Rewarded video closed early");
    } else if (store) {
        // No note is added here: AfterFrame announces the purchase when the store's completed or
        // failed count goes up.
        AnswerPurchase(*store, action == kBuy      ? runtime::StoreOutcome::Succeed
                               : action == kCancel ? runtime::StoreOutcome::Cancel
                                                   : runtime::StoreOutcome::Fail);
    }
    // Cleared last, since the steps above still read its kind and format. From here AfterFrame may
    // open the next overlay.
    overlay_.reset();
}

bool PlatformView::Click(runtime::World& world, Vector2 p, Vector2 screen) {
    if (overlay_) {
        // Buttons returns a list of its own, so the loop can go on after Answer has cleared the
        // overlay. The buttons do not overlap, so one click gives at most one answer.
        for (const Button& b : Buttons(screen))
            if (Inside(b.rect, p)) Answer(world, b.action);
        // An open overlay takes every click, also one beside its buttons, so nothing reaches the
        // game behind it.
        return true;
    }
    // A click on a banner is swallowed and does nothing else; it just must not press what lies
    // underneath.
    for (const Banner& b : banners_)
        if (Inside(BannerRect(b.size, b.position, screen), p)) return true;
    return false;
}

void PlatformView::Draw(Draw2D& d2, Vector2 screen, Vector2 pointer) {
    const float u = screen.y / 360.0f;
    // Painted from back to front: banners, then the overlay that covers them, then the notes,
    // which stay readable over an open ad.
    for (const Banner& b : banners_) {
        const Rect r = BannerRect(b.size, b.position, screen);
        d2.Fill(r, {0.96f, 0.9f, 0.6f, 1});
        d2.Outline(r, std::max(1.0f, u), {0.45f, 0.38f, 0.12f, 1});
        TextStyle st;
        st.px = 11 * u;
        st.color = {0.3f, 0.25f, 0.05f, 1};
        st.h = HAlign::Center;
        st.v = VAlign::Middle;
        d2.Text(std::string(FormatName(b.format)) + " ad  " + std::to_string(b.size.width) + "x" +
                    std::to_string(b.size.height),
                r, st);
    }

    if (overlay_) {
        // An ad hides the game completely, while a purchase only dims it.
        d2.Fill({0, 0, screen.x, screen.y}, overlay_->kind == Overlay::Kind::Ad
                                                ? Color{0.06f, 0.06f, 0.08f, 1}
                                                : Color{0, 0, 0, 0.6f});
        TextStyle title;
        title.px = 26 * u;
        title.h = HAlign::Center;
        title.v = VAlign::Middle;
        TextStyle small = title;
        small.px = 13 * u;
        small.color = {0.75f, 0.78f, 0.85f, 1};
        if (overlay_->kind == Overlay::Kind::Ad) {
            const std::string network =
                overlay_->network == AdNetwork::First ? "first network" : "second network";
            d2.Text(FormatName(overlay_->format), {0, screen.y / 2 - 50 * u, screen.x, 40 * u},
                    title);
            d2.Text(network + (overlay_->what.empty() ? "" : ", " + overlay_->what),
                    {0, screen.y / 2 - 8 * u, screen.x, 20 * u}, small);
            if (overlay_->format == AdFormat::Rewarded) {
                const double left = RewardLeft();
                // Rounded up, so 2.1 seconds left reads as 3 and 0 appears only when the time is
                // up.
                d2.Text("Reward in " + std::to_string(int(std::ceil(left))) + " s",
                        {0, screen.y / 2 + 18 * u, screen.x, 24 * u}, small);
                const Rect bar{screen.x / 2 - 120 * u, screen.y / 2 + 48 * u, 240 * u, 8 * u};
                d2.Fill(bar, {0.2f, 0.2f, 0.24f, 1});
                // The bar fills as time passes: with 3 of 5 seconds left it is 1 - 3 / 5 = 0.4
                // full.
                d2.Fill({bar.x, bar.y, bar.width * float(1 - left / kRewardSeconds), bar.height},
                        {0.98f, 0.75f, 0.2f, 1});
            }
        } else {
            const Rect box{screen.x / 2 - 170 * u, screen.y / 2 - 70 * u, 340 * u, 160 * u};
            d2.Fill(box, {0.13f, 0.14f, 0.17f, 1});
            d2.Outline(box, std::max(1.0f, u), {0.4f, 0.42f, 0.5f, 1});
            title.px = 18 * u;
            d2.Text("Confirm your purchase", {box.x, box.y + 12 * u, box.width, 30 * u}, title);
            d2.Text(overlay_->what, {box.x, box.y + 48 * u, box.width, 24 * u}, small);
        }
        for (const Button& b : Buttons(screen))
            DrawButton(d2, b.rect, b.label, b.color, Inside(b.rect, pointer), 12 * u);
    }

    // The newest note sits lowest and older ones stack above it, 26 units apart for boxes 22 high,
    // which leaves a gap of 4.
    float y = screen.y - 60 * u;
    for (auto it = notes_.rbegin(); it != notes_.rend(); ++it) {
        TextStyle st;
        st.px = 12 * u;
        st.h = HAlign::Center;
        st.v = VAlign::Middle;
        st.wrap = false;
        // Measured at the snapped font size, with 12 units of padding on each side of the centred
        // text.
        const float w = d2.LineWidth(it->text, Font::SnapSize(st.px)) + 24 * u;
        const Rect r{(screen.x - w) / 2, y, w, 22 * u};
        d2.Fill(r, {0.1f, 0.1f, 0.12f, 0.85f});
        d2.Text(it->text, r, st);
        y -= 26 * u;
    }
}

std::string PlatformView::Describe(runtime::World& world) const {
    std::string out;
    // A setting is listed only when its sandbox is there and lacks the window hooks; with the
    // hooks the player's click decides how a video or purchase ends.
    if (world.Get<runtime::AdsSandbox>() && !HeldAds<runtime::AdsSandbox>)
        out += std::string("videos: ") + (viewer_ == runtime::Viewer::Earn ? "earn" : "close") +
               " (F5)";
    if (world.Get<runtime::PurchasesSandbox>() && !HeldPurchases<runtime::PurchasesSandbox>)
        out += std::string(out.empty() ? "" : "  ") + "store: " +
               (store_ == runtime::StoreOutcome::Succeed  ? "succeed"
                : store_ == runtime::StoreOutcome::Cancel ? "cancel"
                                                          : "fail") +
               " (F6)";
    return out;
}

void PlatformView::CycleViewer(runtime::World& world) {
    // The choice is kept in viewer_ and noted even when the world has no ads sandbox to pass it
    // to.
    viewer_ = viewer_ == runtime::Viewer::Earn ? runtime::Viewer::Close : runtime::Viewer::Earn;
    if (auto* ads = world.Get<runtime::AdsSandbox>()) ads->SetViewer(viewer_);
    AddNote(std::string("Later rewarded videos: ") +
            (viewer_ == runtime::Viewer::Earn ? "earn" : "close"));
}

void PlatformView::CycleStore(runtime::World& world) {
    // Goes round in the order succeed, cancel, fail and back to succeed.
    store_ = store_ == runtime::StoreOutcome::Succeed  ? runtime::StoreOutcome::Cancel
             : store_ == runtime::StoreOutcome::Cancel ? runtime::StoreOutcome::Fail
                                                       : runtime::StoreOutcome::Succeed;
    if (auto* store = world.Get<runtime::PurchasesSandbox>()) store->SetOutcome(store_);
    AddNote(std::string("Later purchases: ") + (store_ == runtime::StoreOutcome::Succeed ? "succeed"
                                                : store_ == runtime::StoreOutcome::Cancel
                                                    ? "cancel"
                                                    : "fail"));
}

}  // namespace app
