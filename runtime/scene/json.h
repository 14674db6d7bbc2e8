#pragma once
// The JSON of scene files, read into a flat tree that remembers the line of every value.
//
// nlohmann's parser reads the text through the SAX interface; its position-free events are given
// lines by counting the newlines the parser has consumed when each event arrives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::scene {

struct JNode {
    enum class Kind : uint8_t { Null, Bool, Int, Float, String, Array, Object };
    Kind kind = Kind::Null;
    bool b = false;
    uint32_t line = 0;
    // Object members: the key (offset and length in JDoc::chars).
    uint32_t keyOff = 0, keyLen = 0;
    // String: offset and length in JDoc::chars; Array, Object: first child and count in nodes.
    uint32_t first = 0, count = 0;
    int64_t i = 0;
    double f = 0;
};

struct JDoc {
    std::vector<JNode> nodes;
    std::string chars;
    uint32_t root = 0;

    const JNode& Root() const { return nodes[root]; }
    std::string_view Str(const JNode& n) const { return {chars.data() + n.first, n.count}; }
    std::string_view Key(const JNode& n) const { return {chars.data() + n.keyOff, n.keyLen}; }
    const JNode* begin(const JNode& n) const { return nodes.data() + n.first; }
    const JNode* end(const JNode& n) const { return nodes.data() + n.first + n.count; }
    // An object member by key, or null.
    const JNode* Member(const JNode& obj, std::string_view key) const;
};

// Deeper nesting than this is refused (it never occurs in a real scene, and keeps every walk
// over the tree shallow).
constexpr int kMaxDepth = 100;

struct JError {
    uint32_t line = 0;
    std::string message;
};

// Parses text (comments allowed). False with the error when it is not valid JSON.
bool ParseJson(std::string_view text, JDoc& out, JError& error);

const char* KindName(JNode::Kind k);

}  // namespace runtime::scene
