/*
 * Turns JSON text into a flat JDoc, with the nodes in one list and all keys and texts in one
 * character buffer. nlohmann's event parser reads the text through an iterator that counts
 * newlines, and calls a builder that stacks unfinished values. When a list or object closes, its
 * children move to the node list as one unbroken run, so children come before their parent and the
 * root is last. The first error stops the parse and is kept with its line, and the doc is emptied.
 */
#include "runtime/scene/json.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

namespace runtime::scene {

// A linear search through the object's run of children. Null means either that the key is absent
// or that the node is not an object. ParseJson refuses repeated keys, so at most one member of a
// parsed object matches.
const JNode* JDoc::Member(const JNode& obj, std::string_view key) const {
    if (obj.kind != JNode::Kind::Object) return nullptr;
    for (const JNode* n = begin(obj); n != end(obj); ++n)
        if (Key(*n) == key) return n;
    return nullptr;
}

// The names carry their article, ready to be put into a message. Int and Float share one, since a
// file's author writes both as numbers.
const char* KindName(JNode::Kind k) {
    switch (k) {
        case JNode::Kind::Null:
            return "null";
        case JNode::Kind::Bool:
            return "a bool";
        case JNode::Kind::Int:
            return "a number";
        case JNode::Kind::Float:
            return "a number";
        case JNode::Kind::String:
            return "a text";
        case JNode::Kind::Array:
            return "a list";
        case JNode::Kind::Object:
            return "an object";
    }
    return "?";
}

namespace {

// What the parser has read so far: it reads one character at a time through TrackIt.
struct Tracker {
    uint32_t newlines = 0;
    char last = 0;
    // The line of the token just read. A number is known to end only once the character after it
    // is read; when that was a newline, the number is on the line before.
    uint32_t Line() const { return newlines + 1 - (last == '\n' ? 1 : 0); }
};

// Copies of the iterator share one Tracker through the pointer, so the count stays right however
// the parser passes them around.
struct TrackIt {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    Tracker* t = nullptr;

    const char& operator*() const { return *p; }
    TrackIt& operator++() {
        if (*p == '\n') ++t->newlines;
        t->last = *p;
        ++p;
        return *this;
    }
    TrackIt operator++(int) {
        TrackIt old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackIt& o) const { return p == o.p; }
    bool operator!=(const TrackIt& o) const { return p != o.p; }
};

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1,
// column 2: "; the line is given separately, so only the reason is kept.
std::string Reason(const char* what) {
    // Messages without a position, such as a number overflow, only lose the bracketed prefix; one
    // that fits neither form is kept whole.
    std::string_view s(what);
    if (auto c = s.find("column "); c != std::string_view::npos) {
        if (auto colon = s.find(": ", c); colon != std::string_view::npos)
            s.remove_prefix(colon + 2);
    } else if (auto b = s.find("] "); b != std::string_view::npos) {
        s.remove_prefix(b + 2);
    }
    return std::string(s);
}

// Receives the parser's events; returning false from one ends the parse. In pending_, each open
// container is followed by its finished children, and open_ holds the positions of the open
// containers, innermost last.
class Builder {
  public:
    Builder(JDoc& d, Tracker& t, JError& e) : d_(d), t_(t), e_(e) {}

    bool null() {
        Push(JNode::Kind::Null);
        return true;
    }
    bool boolean(bool v) {
        Push(JNode::Kind::Bool).b = v;
        return true;
    }
    bool number_integer(int64_t v) {
        Push(JNode::Kind::Int).i = v;
        return true;
    }
    bool number_unsigned(uint64_t v) {
        // Integers above the int64 range become doubles: 9223372036854775807 stays an Int, while
        // 9223372036854775808 is stored as a Float.
        if (v <= uint64_t(std::numeric_limits<int64_t>::max())) {
            Push(JNode::Kind::Int).i = int64_t(v);
        } else {
            Push(JNode::Kind::Float).f = double(v);
        }
        return true;
    }
    bool number_float(double v, const std::string&) {
        Push(JNode::Kind::Float).f = v;
        return true;
    }
    bool string(std::string& s) {
        // For a text, first and count hold its offset and length in chars, not a run of children.
        // The reference stays valid because Store does not touch pending_.
        JNode& n = Push(JNode::Kind::String);
        return Store(s, n.first, n.count);
    }
    bool binary(nlohmann::json::binary_t&) { return Fail("binary values are not JSON text"); }
    bool start_object(std::size_t) { return Open(JNode::Kind::Object); }
    // The key is held here until the next Push, which is that of its value.
    bool key(std::string& k) { return Store(k, keyOff_, keyLen_); }
    bool end_object() { return Close(true); }
    bool start_array(std::size_t) { return Open(JNode::Kind::Array); }
    bool end_array() { return Close(false); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        return Fail(Reason(ex.what()));
    }

    bool Finish() {
        // A whole document leaves exactly one value and nothing open. Close moves only children,
        // so the root itself is still to be added.
        if (pending_.size() != 1 || !open_.empty()) return Fail("incomplete document");
        d_.root = uint32_t(d_.nodes.size());
        d_.nodes.push_back(pending_.front());
        return true;
    }

  private:
    JNode& Push(JNode::Kind k) {
        JNode n;
        n.kind = k;
        n.line = t_.Line();
        n.keyOff = keyOff_;
        n.keyLen = keyLen_;
        // Cleared once used, so that list items and the root do not inherit the key of an earlier
        // member.
        keyOff_ = keyLen_ = 0;
        pending_.push_back(n);
        return pending_.back();
    }
    bool Store(const std::string& s, uint32_t& off, uint32_t& len) {
        // Checked before narrowing: offsets and lengths are 32 bits wide.
        if (d_.chars.size() + s.size() > std::numeric_limits<uint32_t>::max())
            return Fail("file too large");
        off = uint32_t(d_.chars.size());
        len = uint32_t(s.size());
        d_.chars += s;
        return true;
    }
    bool Open(JNode::Kind k) {
        if (open_.size() >= size_t(kMaxDepth))
            return Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        Push(k);
        // An index rather than a pointer, since pending_ may move as it grows.
        open_.push_back(pending_.size() - 1);
        return true;
    }
    // For [1, [2, 3]], closing the inner list moves 2 and 3 to nodes 0 and 1 and sets its first to
    // 0. Closing the outer one moves 1 and the inner list to nodes 2 and 3, and Finish puts the
    // root at 4.
    bool Close(bool object) {
        size_t at = open_.back();
        open_.pop_back();
        size_t n = pending_.size() - at - 1;
        if (object && n > 1) {
            const JNode* dup = Duplicate(at + 1, n);
            if (dup)
                return Fail("key \"" + std::string(d_.Key(*dup)) + "\" appears twice", dup->line);
        }
        JNode& c = pending_[at];
        c.first = uint32_t(d_.nodes.size());
        c.count = uint32_t(n);
        d_.nodes.insert(d_.nodes.end(), pending_.begin() + long(at) + 1, pending_.end());
        pending_.resize(at + 1);
        return true;
    }
    // The second of two members with the same key, or null.
    const JNode* Duplicate(size_t from, size_t n) {
        // Up to 8 members take at most 28 comparisons and no allocation; larger objects are sorted
        // to avoid quadratic time.
        if (n <= 8) {
            for (size_t i = from + 1; i < from + n; ++i)
                for (size_t j = from; j < i; ++j)
                    if (d_.Key(pending_[i]) == d_.Key(pending_[j])) return &pending_[i];
            return nullptr;
        }
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = from + i;
        // The sort must be stable: equal keys stay in file order, so the later of two neighbours
        // is the repeated one.
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return d_.Key(pending_[a]) < d_.Key(pending_[b]);
        });
        const JNode* best = nullptr;
        for (size_t i = 1; i < n; ++i) {
            const JNode& a = pending_[order[i - 1]];
            const JNode& b = pending_[order[i]];
            // Of several repeated keys, the one on the earliest line is reported.
            if (d_.Key(a) == d_.Key(b) && (!best || b.line < best->line)) best = &b;
        }
        return best;
    }
    bool Fail(std::string message, uint32_t line = 0) {
        // Only the first error is kept. A line of 0 means the place the parser has reached.
        if (e_.message.empty()) {
            e_.line = line ? line : t_.Line();
            e_.message = std::move(message);
        }
        return false;
    }

    JDoc& d_;
    Tracker& t_;
    JError& e_;
    std::vector<JNode> pending_;
    std::vector<size_t> open_;
    uint32_t keyOff_ = 0, keyLen_ = 0;
};

}  // namespace

bool ParseJson(std::string_view text, JDoc& out, JError& error) {
    out = JDoc();
    error = JError();
    // Nodes store offsets as 32-bit values, so longer texts are refused before any work.
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        error.line = 1;
        error.message = "file too large";
        return false;
    }
    // Roughly one value per 10 bytes and a third of the bytes in texts: fewer regrowths.
    out.nodes.reserve(text.size() / 10 + 16);
    out.chars.reserve(text.size() / 3 + 16);
    Tracker t;
    Builder b(out, t, error);
    TrackIt first{text.data(), &t}, last{text.data() + text.size(), &t};
    // Strict makes anything after the first value an error; comments in the text are skipped.
    bool ok = nlohmann::json::sax_parse(first, last, &b, nlohmann::json::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/true);
    if (ok) ok = b.Finish();
    if (!ok) {
        if (error.message.empty()) {
            error.line = t.Line();
            error.message = "malformed JSON";
        }
        // Drops the half-built nodes, so a failed parse leaves an empty doc.
        out = JDoc();
    }
    return ok;
}

}  // namespace runtime::scene
