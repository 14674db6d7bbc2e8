/*
 * Turns what happens in a played session into script lines that replay it. Text is put together in
 * line_, moved whole into out_ by EndLine, and written to fd_ by Flush. Frames without input only
 * raise pending_, and each method that records an input first writes that count out, so an input
 * lands between the same two frames on replay. Open comes first, then Begin before the game boots,
 * then inputs and Frame in the order they reach the game, and last Finish or Close. With no file
 * open the recording methods write nothing, though frames and marks are still counted.
 */
#include "app/scenario/recording/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <variant>

#include "app/scenario/language/parse.h"
#include "app/scenario/language/scenario.h"
#include "app/scenario/language/targets.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/vehicles.h"

namespace app {

namespace {

// Tells whether a name can stand in a script as one unquoted word. An empty name has to be quoted
// or the word would vanish from the line, and a leading # would read like a comment.
bool Bare(std::string_view text) {
    if (text.empty() || text[0] == '#' || text[0] == '"') return false;
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
    // count as control characters.
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

// The level's state, where the scene has it: read through the same targets a script uses.
struct LevelField {
    const char* target;
    enum class Kind { Field, Text, Active } kind;
};
// A target that does not resolve in the final scene gets no expectation, so entries may name
// things only some scenes have.
constexpr LevelField kLevelState[] = {
    {"GameManager.isLC", LevelField::Kind::Field},
    {"GameManager.m_text", LevelField::Kind::Text},
    {"GameManager.dialLevelComplete", LevelField::Kind::Active},
    {"GameManager.dailGameOver", LevelField::Kind::Active},
};

// The first component of the type that is switched on and sits on an active object; parked
// vehicles with their controller off are passed over.
template <class C>
host::Ref<host::GameObject> Driven() {
    for (auto& c : host::GameObject::FindObjectsOfType<C>())
        if (c->enabled() && c->gameObject().activeInHierarchy()) return &c->gameObject();
    return nullptr;
}

}  // namespace

// Both Finish and the `expect player` command call this, so recording and replay measure the same
// object. Changing the order of the choices can make existing recordings fail.
host::Ref<host::GameObject> RecordedPlayer() {
    if (auto player = host::GameObject::FindWithTag("Player")) return player;
    if (auto car = Driven<host::CarController>()) return car;
    if (auto tank = Driven<host::TankController>()) return tank;
    return Driven<host::HelicopterController>();
}

Recorder::~Recorder() {
    Close();
}

bool Recorder::Open(const std::string& path, std::string& why) {
    // A recording still open is flushed and closed before its descriptor is replaced.
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        why = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    failure_.clear();
    outUsed_ = lineUsed_ = 0;
    pending_ = frames_ = marks_ = 0;
    // Forgets what was last written, so the new file does not lean on the old one's state. held_
    // and pointer_ need no reset because they are compared only while known_ is true, and scheme 0
    // matches neither recordable scheme, so the first steering is written even at 0.
    known_ = false;
    screen_ = {};
    scheme_ = 0;
    steer_ = 0;
    return true;
}

// For "run.vyk" and mark 3 this gives "run.mark-3.png". A path that is nothing but ".vyk" keeps
// it, and another extension stays in the name.
std::string Recorder::MarkPicture(int n) const {
    std::string base = path_;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".vyk") == 0)
        base.resize(base.size() - 4);
    return base + ".mark-" + std::to_string(n) + ".png";
}

// ---- lines ---------------------------------------------------------------------------------

void Recorder::Put(std::string_view text) {
    // With a line_ of 1024 bytes, a line holds at most 1023 including its newline. Once a piece
    // fails to fit, shorter pieces may still be added, but the flag makes EndLine drop them all.
    if (lineUsed_ + text.size() >= sizeof(line_)) {
        lineTooLong_ = true;
        return;
    }
    std::memcpy(line_ + lineUsed_, text.data(), text.size());
    lineUsed_ += text.size();
}

void Recorder::PutNumber(double v) {
    // Nine digits read back to the same float.
    char num[32];
    const int n = std::snprintf(num, sizeof num, "%.9g", v);
    if (n > 0) Put(std::string_view(num, size_t(n)));
}

void Recorder::PutQuoted(std::string_view text) {
    Put("\"");
    for (char c : text) {
        if (c == '"' || c == '\\') Put("\\");
        Put(std::string_view(&c, 1));
    }
    Put("\"");
}

void Recorder::PutName(std::string_view text) {
    if (Bare(text))
        Put(text);
    else
        PutQuoted(text);
}

void Recorder::EndLine() {
    Put("\n");
    // A line that did not fit is left out whole rather than cut (a name of a thousand bytes).
    if (lineTooLong_) {
        lineUsed_ = 0;
        lineTooLong_ = false;
        return;
    }
    // Flush empties out_ even when writing fails, and a line is far smaller than out_, so the copy
    // below fits.
    if (outUsed_ + lineUsed_ > sizeof(out_)) Flush();
    std::memcpy(out_ + outUsed_, line_, lineUsed_);
    outUsed_ += lineUsed_;
    lineUsed_ = 0;
}

// Must run before any part of a new line is put, since it builds its own line in the same line_.
// After three frames without input, a Hold gives `frames 3` and then `down NAME`.
void Recorder::WritePending() {
    if (pending_ == 0) return;
    Put("frames ");
    PutNumber(pending_);
    EndLine();
    pending_ = 0;
}

void Recorder::Flush() {
    if (fd_ < 0 || outUsed_ == 0) return;
    size_t done = 0;
    while (done < outUsed_) {
        const ssize_t n = ::write(fd_, out_ + done, outUsed_ - done);
        // A signal that interrupted the write is no failure. A short write is not one either: the
        // loop goes on from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Only the first reason is kept; later failures do not replace it.
            if (failure_.empty())
                failure_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
            break;
        }
        done += size_t(n);
    }
    // Whatever could not be written is dropped here, which keeps room for the lines to come.
    outUsed_ = 0;
}

// ---- the session ---------------------------------------------------------------------------

void Recorder::BeginSession(runtime::WorldOptions& options, const runtime::PrefStore* store) {
    constexpr int64_t k2020 = 1577836800;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The clock is held at 0 or more because the `session` command takes no negative one. It is
    // set in the caller's options before Begin, so the game and the file start from the same
    // second.
    options.calendarStart = std::max<int64_t>(0, now - k2020);
    if (store) {
        Begin(options, *store, true);
    } else {
        // The store only has to live through the call: Begin copies the keys it needs later into
        // startKeys_.
        const auto empty = runtime::PrefStore::InMemory();
        Begin(options, *empty, true);
    }
}

void Recorder::Begin(const runtime::WorldOptions& options, const runtime::PrefStore& store,
                     bool overlays) {
    if (fd_ < 0) return;
    // Frame uses this as the number of idle frames in a second.
    fps_ = options.fps;
    Put("# A session played in the window (vyk play --record). Replay it headless with");
    EndLine();
    Put("# vyk run --script FILE, in the window with vyk play --script FILE --watch.");
    EndLine();
    Put("session fps ");
    PutNumber(options.fps);
    Put(" seed ");
    PutNumber(double(options.seed));
    Put(" platform ");
    PutName(options.platform);
    if (options.development) Put(" dev");
    // The clock is written only when the run uses one, since reading the word back switches
    // systemClock on.
    if (options.systemClock && options.calendarStart >= 0) {
        Put(" clock ");
        PutNumber(double(options.calendarStart));
    }
    EndLine();
    // The store as the game found it.
    startKeys_.clear();
    for (const auto& [key, value] : store.Entries()) {
        // Kept so that Finish can tell which keys the session removed.
        startKeys_.push_back(key);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            Put("set int ");
            PutName(key);
            Put(" ");
            PutNumber(*i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            Put("set float ");
            PutName(key);
            Put(" ");
            PutNumber(*f);
        } else {
            Put("set string ");
            PutName(key);
            Put(" ");
            PutQuoted(std::get<std::string>(value));
        }
        EndLine();
    }
    if (overlays) {
        Put("overlays on");
        EndLine();
    }
    // Comes after the options and the store: `session` refuses to run once the world has booted,
    // and the game must find the stored values in place when it starts.
    Put("boot");
    EndLine();
    Flush();
}

void Recorder::Hold(std::string_view control, bool down) {
    if (fd_ < 0) return;
    WritePending();
    Put(down ? "down " : "up ");
    PutName(control);
    EndLine();
}

void Recorder::Tap(std::string_view control) {
    if (fd_ < 0) return;
    WritePending();
    Put("tap ");
    PutName(control);
    EndLine();
}

void Recorder::Pointer(bool held, host::Vector2 p) {
    if (fd_ < 0) return;
    // Called every frame, so an unchanged pointer must return before WritePending, or idle frames
    // would not gather into one count.
    if (known_ && held == held_ && p.x == pointer_.x && p.y == pointer_.y) return;
    // A pointer never held and still at the origin is the game's own start.
    if (!known_ && !held && p.x == 0 && p.y == 0) return;
    known_ = true;
    held_ = held;
    pointer_ = p;
    WritePending();
    Put(held ? "pointer " : "pointer up ");
    PutNumber(p.x);
    // No space may follow the comma, because the script reads X,Y as a single word.
    Put(",");
    PutNumber(p.y);
    EndLine();
}

void Recorder::Screen(host::Vector2 size) {
    // On replay `press-at` looks for the button on the last screen written, so a new size has to
    // be recorded before a press made on it.
    if (fd_ < 0 || (size.x == screen_.x && size.y == screen_.y)) return;
    screen_ = size;
    WritePending();
    Put("screen ");
    PutNumber(size.x);
    Put(" ");
    PutNumber(size.y);
    EndLine();
}

void Recorder::Steering(int scheme, float value) {
    if (fd_ < 0 || (scheme != 1 && scheme != 2)) return;
    if (scheme == scheme_ && value == steer_) return;
    scheme_ = scheme;
    steer_ = value;
    WritePending();
    Put(scheme == 1 ? "steering tilt " : "steering wheel ");
    PutNumber(value);
    EndLine();
}

void Recorder::Press(host::Vector2 point, std::string_view buttonPath) {
    if (fd_ < 0) return;
    WritePending();
    Put("press-at ");
    PutNumber(point.x);
    Put(",");
    PutNumber(point.y);
    Put(" ");
    // The replay compares this path with that of the button it finds at the point, and fails when
    // they differ.
    PutQuoted(buttonPath);
    EndLine();
}

void Recorder::Slide(std::string_view path, float fraction) {
    if (fd_ < 0) return;
    WritePending();
    Put("slide ");
    PutQuoted(path);
    Put(" ");
    PutNumber(fraction);
    EndLine();
}

void Recorder::Answer(std::string_view how) {
    if (fd_ < 0) return;
    WritePending();
    Put("answer ");
    Put(how);
    EndLine();
}

void Recorder::Viewer(bool earn) {
    if (fd_ < 0) return;
    WritePending();
    Put(earn ? "viewer earn" : "viewer close");
    EndLine();
}

void Recorder::StoreOutcome(std::string_view how) {
    if (fd_ < 0) return;
    WritePending();
    Put("store ");
    Put(how);
    EndLine();
}

void Recorder::App(bool foreground) {
    if (fd_ < 0) return;
    WritePending();
    Put(foreground ? "app foreground" : "app background");
    EndLine();
}

// The number rises even with no file open, so the caller still gets marks counted from 1.
int Recorder::Mark() {
    ++marks_;
    if (fd_ < 0) return marks_;
    WritePending();
    Put("mark ");
    PutNumber(marks_);
    EndLine();
    // Handed over at once: a tester marks the moment because something is about to go wrong.
    Flush();
    return marks_;
}

void Recorder::Frame() {
    ++frames_;
    if (fd_ < 0) return;
    ++pending_;
    // Idle play is counted out once a second, so a killed session loses at most that much.
    if (pending_ >= fps_) WritePending();
    Flush();
}

void Recorder::Finish(runtime::World& world) {
    if (fd_ < 0) return;
    // The last frames must be replayed before the checks below can hold.
    WritePending();
    Put("# The session ended after ");
    PutNumber(frames_);
    Put(" frames; what the replay must find:");
    EndLine();
    if (world.booted()) {
        Put("expect scene ");
        PutName(world.activeSceneName());
        EndLine();
        Put("expect timescale ");
        PutNumber(world.timeScale());
        EndLine();
        if (auto player = RecordedPlayer()) {
            const host::Vector3 p = player->transform().position();
            Put("expect player ");
            PutNumber(p.x);
            Put(" ");
            PutNumber(p.y);
            Put(" ");
            PutNumber(p.z);
            // Much tighter than the 0.5 that `expect player` allows by default.
            Put(" ~0.001");
            EndLine();
        }
        for (const LevelField& f : kLevelState) {
            scenario::TargetSyntax syntax;
            if (scenario::ParseTarget(f.target, syntax)) continue;
            try {
                if (f.kind == LevelField::Kind::Active) {
                    const ScenarioTarget t = scenario::ResolveObject(world, syntax);
                    Put(t.object->activeInHierarchy() ? "expect active " : "expect inactive ");
                    Put(f.target);
                } else if (f.kind == LevelField::Kind::Text) {
                    const ScenarioTarget t = scenario::ResolveObject(world, syntax);
                    auto text = t.Get<host::Text>();
                    if (!text) continue;
                    Put("expect text ");
                    Put(f.target);
                    Put(" ");
                    PutQuoted(text->text);
                } else {
                    // place.owner keeps the component's memory alive while the value is read
                    // through the address.
                    const scenario::FieldPlace place = scenario::ResolveField(world, syntax);
                    Put("expect ");
                    Put(f.target);
                    Put(" ");
                    switch (place.type->kind) {
                        case host::FieldKind::Bool:
                            Put(*static_cast<const bool*>(place.address) ? "true" : "false");
                            break;
                        case host::FieldKind::Int:
                            PutNumber(*static_cast<const int32_t*>(place.address));
                            break;
                        case host::FieldKind::Float:
                            PutNumber(*static_cast<const float*>(place.address));
                            break;
                        default:
                            // The line is already begun, so it is cleared before `continue` moves
                            // on to the next target; otherwise its start would run into the next
                            // line.
                            lineUsed_ = 0;
                            continue;
                    }
                }
                EndLine();
            } catch (const std::exception&) {
                // Not in this scene (a menu): nothing to expect of it.
                lineUsed_ = 0;
                lineTooLong_ = false;
            }
        }
        // The store as the game holds it now: the cash, the levels won and unlocked.
        for (const auto& [key, value] : world.store().Entries()) {
            if (const auto* i = std::get_if<int32_t>(&value)) {
                Put("expect int ");
                PutName(key);
                Put(" ");
                PutNumber(*i);
            } else if (const auto* f = std::get_if<float>(&value)) {
                Put("expect float ");
                PutName(key);
                Put(" ");
                PutNumber(*f);
            } else {
                Put("expect string ");
                PutName(key);
                Put(" ");
                PutQuoted(std::get<std::string>(value));
            }
            EndLine();
        }
        // A key present at the start and gone now would not show in the loop above, so its absence
        // is expected explicitly.
        for (const std::string& key : startKeys_) {
            if (world.store().HasKey(key)) continue;
            Put("expect absent ");
            PutName(key);
            EndLine();
        }
    }
    Close();
}

// Can be called repeatedly, as Open, Finish and the destructor do. Flush goes first because it
// needs the descriptor, and the -1 afterwards turns later recording calls into no-ops.
void Recorder::Close() {
    if (fd_ < 0) return;
    Flush();
    ::close(fd_);
    fd_ = -1;
}

}  // namespace app
