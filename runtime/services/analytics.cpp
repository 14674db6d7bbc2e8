// The analytics service as a sandbox: it keeps every record for tests and appends it as a JSON
// line to a file next to the preference store.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "runtime/files.h"
#include "runtime/services/sandboxes.h"

namespace runtime {

namespace {

// "DIR/NAME.EXT" -> "DIR/NAME.analytics.jsonl"; "" for a store in memory.
std::string BesideStore(const std::string& storePath) {
    // The part after the last dot counts as an extension only if the dot lies in the file name and
    // does not open it. "/a.b/store" has its dot at 2 and its slash at 4, so it becomes
    // "/a.b/store.analytics.jsonl". "/a/.prefs" also keeps its whole name.
    if (storePath.empty()) return {};
    const size_t slash = storePath.find_last_of('/');
    const size_t dot = storePath.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExt ? storePath.substr(0, dot) : storePath) + ".analytics.jsonl";
}

// The star is a wildcard only when it is the whole pattern; "ban*" matches just that literal text,
// and an empty pattern matches just an empty field.
bool Matches(std::string_view pattern, std::string_view value) {
    return pattern == "*" || pattern == value;
}

}  // namespace

// Both ends meet here: the game reports through the Service methods, and the sandbox's accessors
// read the same counters and records.
struct AnalyticsSandbox::Impl final : host::analytics::Service {
    int starts = 0;
    std::vector<AnalyticsRecord> records;
    // Unset means the file follows the preference store. Set to an empty string, it still
    // overrides, and nothing is written.
    std::optional<std::string> pathOverride;
    // The path last tried, kept even when opening failed, so that a bad path is tried and logged
    // once and not for each record.
    std::string openedPath;
    int file = -1;  // opened for appending, never through a link
    bool fileFailed = false;
    // Lets impression listeners on ads that outlive the service find out that it is gone.
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);

    // Worked out again for each record, so a new override or another World's store takes effect at
    // the next Append.
    std::string Path() const {
        if (pathOverride) return *pathOverride;
        World* w = World::CurrentOrNull();
        return w && w->sharedStore() ? BesideStore(w->store().Path()) : std::string();
    }

    // Resetting to -1 keeps a second call, such as the destructor's, from closing a descriptor
    // number that has been reused since.
    void Close() {
        if (file >= 0) ::close(file);
        file = -1;
    }
    ~Impl() override { Close(); }

    // Stamps the frame, 0 without a World, then writes before storing, because the move into the
    // list empties the record.
    void Add(AnalyticsRecord r) {
        World* w = World::CurrentOrNull();
        r.frame = w ? w->frameCount() : 0;
        Append(r);
        records.push_back(std::move(r));
    }

    // A record reaches the list whatever happens to the file: with no path, or after a failed
    // open, this returns early and Add still stores it.
    void Append(const AnalyticsRecord& r) {
        const std::string path = Path();
        if (path.empty()) return;
        if (path != openedPath) {
            Close();
            file = OpenForAppend(path);
            openedPath = path;
            fileFailed = file < 0;
            if (fileFailed && World::CurrentOrNull())
                World::Current().WriteLog(
                    "error: analytics: cannot write " + path + ": " +
                    (errno == ELOOP ? "a symbolic link is there" : std::strerror(errno)));
        }
        if (fileFailed) return;
        // Pairs that each begin with a string make a JSON object, so a start record at frame 12
        // gives {"frame":12,"kind":"start"}. The branches below add fields for the other kinds.
        nlohmann::json j = {{"frame", r.frame}, {"kind", r.kind}};
        if (r.kind == "ad") {
            j["action"] = r.action;
            j["adType"] = r.adType;
            j["network"] = r.network;
            j["placement"] = r.placement;
        } else if (r.kind == "subscribe") {
            j["adUnit"] = r.placement;
        } else if (r.kind == "impression") {
            // The ad unit travels in the record's placement field; only the JSON key differs from
            // that of an ad event.
            j["adUnit"] = r.placement;
            j["currency"] = r.currency;
            j["valueMicros"] = r.value;
        }
        // One whole line per record, flushed, so a killed run leaves whole lines behind.
        const std::string line = j.dump() + '\n';
        // One write per line: appended whole even when another run appends as well.
        if (::write(file, line.data(), line.size()) != ssize_t(line.size()) &&
            World::CurrentOrNull())
            World::Current().WriteLog("error: analytics: cannot write " + path);
    }

    void Start() override {
        ++starts;
        Add({.kind = "start"});
    }
    void AdEvent(host::analytics::AdAction action, host::analytics::AdType type,
                 std::string_view network, std::string_view placement) override {
        Add({.kind = "ad",
             .action = std::string(host::analytics::NameOf(action)),
             .adType = std::string(host::analytics::NameOf(type)),
             .network = std::string(network),
             .placement = std::string(placement)});
    }
    // The handler owns a copy of the ad unit id, since the view passed in may be gone when the ad
    // pays. It holds only a weak pointer to self, which expires with this object, so a late
    // payment is dropped.
    void SubscribeImpressionRevenue(host::ads::Ad& ad, std::string_view adUnitId) override {
        Add({.kind = "subscribe", .placement = std::string(adUnitId)});
        std::weak_ptr<Impl*> weak = self;
        ad.OnPaidEvent += [weak, unit = std::string(adUnitId)](const host::ads::AdValue& v) {
            if (auto p = weak.lock())
                (*p)->Add({.kind = "impression",
                           .placement = unit,
                           .currency = v.currencyCode,
                           .value = v.value});
        };
    }
};

AnalyticsSandbox::AnalyticsSandbox() : impl_(std::make_unique<Impl>()) {}
AnalyticsSandbox::~AnalyticsSandbox() = default;

AnalyticsSandbox& AnalyticsSandbox::Current() {
    auto* s = World::Current().Get<AnalyticsSandbox>();
    if (!s) throw std::logic_error("the analytics service is not running");
    return *s;
}

int AnalyticsSandbox::StartCalls() const {
    return impl_->starts;
}
// A reference to the live list: the next record may reallocate it and invalidate references to its
// elements.
const std::vector<AnalyticsRecord>& AnalyticsSandbox::records() const {
    return impl_->records;
}

// All four patterns must match, and only "ad" records are looked at: four stars count every ad
// event but no subscription or impression.
int AnalyticsSandbox::CountAdEvents(std::string_view action, std::string_view adType,
                                    std::string_view network, std::string_view placement) const {
    int n = 0;
    for (const auto& r : impl_->records)
        if (r.kind == "ad" && Matches(action, r.action) && Matches(adType, r.adType) &&
            Matches(network, r.network) && Matches(placement, r.placement))
            ++n;
    return n;
}

// The kind is compared exactly; "*" is no wildcard here.
int AnalyticsSandbox::Count(std::string_view kind) const {
    int n = 0;
    for (const auto& r : impl_->records)
        if (r.kind == kind) ++n;
    return n;
}

// Applies from the next record on; those already taken are not written again to the new file.
void AnalyticsSandbox::SetFilePath(std::string path) {
    impl_->pathOverride = std::move(path);
}
std::string AnalyticsSandbox::FilePath() const {
    return impl_->Path();
}
host::analytics::Service& AnalyticsSandbox::service() {
    return *impl_;
}

static SubsystemRegistration g_analyticsSandbox([]() -> std::unique_ptr<Subsystem> {
    return std::make_unique<AnalyticsSandbox>();
});

}  // namespace runtime

namespace host::analytics {
Service& Get() {
    return runtime::AnalyticsSandbox::Current().service();
}
}  // namespace host::analytics
