// Relative paths as a tree of their parts, so that a check over every folder on the way of many
// names takes time in proportion to the names' length, however deep they nest.
//
// The tree is compact: a run of parts that only one path has gone down so far is one edge, its
// bytes kept once, and all its parts but the last share one node, so that what the tree holds
// grows with the number of paths and their bytes, never with their depth (an archive of names a
// thousand folders deep costs what its names cost, not a thousand nodes each).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Each node carries a `Node` (default-constructed when first reached); node 0 is the root.
//
// Walk visits every part of a path in turn, but the parts that no walk has told apart yet (those
// along one edge, except its last) share one node: `visit` must deal with every part that is not
// the path's last alike, and doing so twice must change nothing more than doing it once (a mark,
// a check). The last part of a walk always has a node of its own, and keeps it.
template <typename Node>
class PathTree {
 public:
  // Calls visit(node, end) for each "/"-separated part of `path` in turn, `end` being where the
  // part ends in `path`; returns the last node visited (the root for an empty path).
  template <typename Visit>
  size_t Walk(const std::string& path, Visit visit) {
    const char* const text = path.data();
    const size_t size = path.size();
    const size_t restEnd = size > 0 && text[size - 1] == '/' ? size - 1 : size;  // without a closing "/"
    uint32_t node = 0;
    size_t start = 0;
    while (start < size) {
      const size_t partEnd = PartEnd(text, start, size);
      uint32_t child = Find(node, std::string_view(text + start, partEnd - start));
      size_t cut = 0;  // where the parts the path follows end in the edge
      if (child == 0) {
        // The rest of the path is new: one edge.
        child = AddEdge(node, std::string_view(text + start, restEnd - start));
        cut = restEnd - start;
      } else {
        // The edge's parts the path follows (its first at least): all of them, or up to the last
        // part the two have whole, which then gets a node of its own.
        const Edge& edge = edges_[child];
        const size_t length = edge.length, rest = restEnd - start;
        const size_t common = Common(edge.bytes, text + start, std::min(length, rest));
        if (common == length && (length == rest || text[start + length] == '/')) {
          cut = length;
        } else {
          // The path ends where one of the edge's parts does, or else they part after a "/".
          cut = common;
          if (common != rest || edge.bytes[common] != '/')
            do --cut;
            while (edge.bytes[cut] != '/');
          child = Split(child, cut);
        }
      }
      const uint32_t shared = edges_[child].interior;
      const size_t stop = start + cut;
      for (;;) {
        const size_t end = PartEnd(text, start, size);
        node = end >= stop ? child : shared;
        if (!visit(static_cast<size_t>(node), end)) return node;
        start = end + 1;
        if (end >= stop) break;
      }
    }
    return node;
  }
  Node& operator[](size_t node) { return nodes_[node]; }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  // The edge into a node that ends one: its parts' bytes joined by "/", the node it leaves and
  // the node its parts but the last share (0 when it has one part). Other nodes have none.
  struct Edge {
    const char* bytes = nullptr;
    uint32_t length = 0;
    uint32_t parent = kNone;
    uint32_t interior = 0;
    uint32_t hash = 0;  // of the parent and the first part
  };

  static size_t PartEnd(const char* text, size_t start, size_t size) {
    while (start < size && text[start] != '/') ++start;
    return start;
  }
  // How many bytes the two begin with alike.
  static size_t Common(const char* a, const char* b, size_t size) {
    size_t i = 0;
    for (uint64_t x, y; i + 8 <= size; i += 8) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) break;
    }
    while (i < size && a[i] == b[i]) ++i;
    return i;
  }
  static uint32_t Hash(uint32_t parent, std::string_view part) {
    uint64_t h = std::hash<std::string_view>()(part) ^ (uint64_t(parent) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
  }
  std::string_view FirstPart(const Edge& edge) const {
    return std::string_view(edge.bytes, PartEnd(edge.bytes, 0, edge.length));
  }

  // The node whose edge leaves `parent` with the part `part`, or 0.
  uint32_t Find(uint32_t parent, std::string_view part) const {
    if (slots_.empty()) return 0;
    const uint32_t hash = Hash(parent, part);
    for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const uint32_t child = slots_[i];
      if (child == 0) return 0;
      const Edge& edge = edges_[child];
      if (edge.hash == hash && edge.parent == parent && FirstPart(edge) == part) return child;
    }
  }
  void Place(uint32_t child) {
    size_t i = edges_[child].hash & (slots_.size() - 1);
    while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = child;
  }
  // Points the slot of `from`'s edge at `to`, which takes over the same parent and first part.
  void Replace(uint32_t from, uint32_t to) {
    size_t i = edges_[from].hash & (slots_.size() - 1);
    while (slots_[i] != from) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = to;
  }
  void Index(uint32_t child) {
    if ((edgeCount_ + 1) * 2 > slots_.size()) {
      slots_.assign(std::max<size_t>(16, slots_.size() * 2), 0);
      for (uint32_t other = 1; other < edges_.size(); ++other)
        if (other != child && edges_[other].parent != kNone) Place(other);
    }
    ++edgeCount_;
    Place(child);
  }

  uint32_t NewNode(const Node& copy = Node()) {
    if (nodes_.size() >= kNone) throw std::length_error("path tree too large");
    nodes_.push_back(copy);
    edges_.emplace_back();
    return static_cast<uint32_t>(nodes_.size() - 1);
  }
  const char* Keep(std::string_view bytes) {
    if (!blockAt_ || bytes.size() > blockFree_) {
      // Blocks grow to kBlock: a small tree keeps little, a large one wastes at most a block's tail.
      const size_t size = std::max<size_t>(bytes.size(), std::min<size_t>(kBlock, size_t(1024) << blocks_.size()));
      blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
      blockAt_ = blocks_.back().get();
      blockFree_ = size;
    }
    char* kept = blockAt_;
    if (!bytes.empty()) std::memcpy(kept, bytes.data(), bytes.size());
    blockAt_ += bytes.size();
    blockFree_ -= bytes.size();
    return kept;
  }
  uint32_t AddEdge(uint32_t parent, std::string_view rest) {
    if (rest.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("path too long");
    const bool several = rest.find('/') != std::string_view::npos;
    const uint32_t interior = several ? NewNode() : 0;
    const uint32_t child = NewNode();
    Edge& edge = edges_[child];
    edge.bytes = Keep(rest);
    edge.length = static_cast<uint32_t>(rest.size());
    edge.parent = parent;
    edge.interior = interior;
    edge.hash = Hash(parent, FirstPart(edge));
    Index(child);
    return child;
  }
  // Cuts the edge into `child` at the "/" at byte `cut`: the part before it becomes a node that
  // had all its shared node had.
  uint32_t Split(uint32_t child, size_t cut) {
    const Edge old = edges_[child];
    const bool upperSeveral = std::memchr(old.bytes, '/', cut) != nullptr;
    const uint32_t middle = NewNode(nodes_[old.interior]);
    const bool lowerSeveral = std::memchr(old.bytes + cut + 1, '/', old.length - cut - 1) != nullptr;
    Edge& upper = edges_[middle];
    upper.bytes = old.bytes;
    upper.length = static_cast<uint32_t>(cut);
    upper.parent = old.parent;
    upper.interior = upperSeveral ? old.interior : 0;
    upper.hash = old.hash;
    Replace(child, middle);
    uint32_t lowerInterior = 0;
    if (lowerSeveral) lowerInterior = upperSeveral ? NewNode(nodes_[old.interior]) : old.interior;
    Edge& lower = edges_[child];
    lower.bytes = old.bytes + cut + 1;
    lower.length = static_cast<uint32_t>(old.length - cut - 1);
    lower.parent = middle;
    lower.interior = lowerInterior;
    lower.hash = Hash(middle, FirstPart(lower));
    Index(child);
    return middle;
  }

  static constexpr size_t kBlock = 64 * 1024;
  std::vector<Node> nodes_ = std::vector<Node>(1);
  std::vector<Edge> edges_ = std::vector<Edge>(1);
  std::vector<uint32_t> slots_;  // open addressing by parent and first part; 0 is free
  size_t edgeCount_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // the edges' bytes
  char* blockAt_ = nullptr;
  size_t blockFree_ = 0;
};
