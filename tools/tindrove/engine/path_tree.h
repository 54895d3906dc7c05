// Relative paths as a tree of their parts, so that a check over every folder on the way of many
// names takes time in proportion to the names' length, however deep they nest.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// Each node carries a `Node` (default-constructed when first reached); node 0 is the root.
template <typename Node>
class PathTree {
 public:
  // Calls visit(node, end) for each "/"-separated part of `path` in turn, `end` being where the
  // part ends in `path`; returns the last node (the root for an empty path).
  template <typename Visit>
  size_t Walk(const std::string& path, Visit visit) {
    size_t node = 0;
    for (size_t start = 0; start < path.size();) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      std::string key(reinterpret_cast<const char*>(&node), sizeof node);
      key.append(path, start, end - start);
      const auto [it, made] = children_.try_emplace(std::move(key), nodes_.size());
      if (made) nodes_.emplace_back();
      node = it->second;
      if (!visit(node, end)) break;
      start = end + 1;
    }
    return node;
  }
  Node& operator[](size_t node) { return nodes_[node]; }

 private:
  std::vector<Node> nodes_ = std::vector<Node>(1);
  std::unordered_map<std::string, size_t> children_;  // by parent node and name
};
