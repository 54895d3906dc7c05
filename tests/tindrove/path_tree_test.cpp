// The compact tree of path parts against the plain one it stands for (a node per distinct
// prefix): the same checks over the same paths see the same marks at every part.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/path_tree.h"

namespace {

// The marks the archive's checks keep: the entry that makes a path a file, the first that makes
// it a folder.
struct Marks {
  int file = -1;
  int folder = -1;
};

// What one walk saw, part by part: the marks before and after it marked. Parts that share a node
// see a folder mark of their own walk early; checks read a folder mark only at a path's last
// part, so before marking that is all that must be the same.
struct Sight {
  int fileBefore, folderBefore, fileAfter, folderAfter;
  bool operator==(const Sight&) const = default;
};
using Seen = std::vector<Sight>;

void PrintTo(const Sight& s, std::ostream* out) {
  *out << "(" << s.fileBefore << " " << s.folderBefore << " -> " << s.fileAfter << " " << s.folderAfter << ")";
}

// A node per distinct prefix, by the prefix itself.
class PlainTree {
 public:
  template <typename Visit>
  void Walk(const std::string& path, Visit visit) {
    for (size_t start = 0; start < path.size();) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      if (!visit(nodes_[path.substr(0, end)], end)) return;
      start = end + 1;
    }
  }

 private:
  std::map<std::string, Marks> nodes_;
};

// The archive's rule: every part on the way marks a folder; a file's last part marks a file.
template <typename Tree, typename At>
Seen Mark(Tree& tree, At at, const std::string& path, bool file, int entry) {
  Seen seen;
  tree.Walk(path, [&](auto&& node, size_t end) {
    Marks& marks = at(node);
    const bool last = end + 1 >= path.size();
    Sight sight{marks.file, last ? marks.folder : -2, 0, 0};
    if (file && last) {
      marks.file = entry;
    } else if (marks.folder < 0) {
      marks.folder = entry;
    }
    sight.fileAfter = marks.file;
    sight.folderAfter = marks.folder;
    seen.push_back(sight);
    return true;
  });
  return seen;
}

std::string RandomPath(std::mt19937& random) {
  static const char* const kParts[] = {"a", "b", "ab", "ba", "abc", "d", "long-part-name", ""};
  const int depth = 1 + static_cast<int>(random() % 12);
  std::string path;
  for (int i = 0; i < depth; ++i) {
    if (i > 0) path += '/';
    // Empty parts only now and then: the callers' paths have none, but the walk takes them.
    path += kParts[random() % 16 == 0 ? 7 : random() % 7];
  }
  if (random() % 8 == 0) path += '/';
  if (path.empty()) path = "a";
  return path;
}

TEST(PathTree, SeesWhatATreeOfEveryPrefixSees) {
  const unsigned seed = std::random_device()();
  std::printf("seed %u\n", seed);
  for (unsigned round = 0; round < 300; ++round) {
    std::mt19937 random(seed + round);
    SCOPED_TRACE("seed " + std::to_string(seed + round));
    PathTree<Marks> compact;
    PlainTree plain;
    std::vector<std::string> paths;
    const int walks = 1 + static_cast<int>(random() % 60);
    for (int entry = 0; entry < walks; ++entry) {
      // Often a path seen before, or one on the way of it, or one that goes on from it.
      std::string path = RandomPath(random);
      if (!paths.empty() && random() % 2 == 0) {
        const std::string& before = paths[random() % paths.size()];
        const size_t cut = before.find('/', random() % before.size());
        path = random() % 2 ? before.substr(0, cut) : before + "/" + path;
        if (path.empty()) path = before;
      }
      paths.push_back(path);
      const bool file = random() % 2 == 0;
      const Seen a = Mark(compact, [&](size_t node) -> Marks& { return compact[node]; }, path, file, entry);
      const Seen b = Mark(plain, [](Marks& node) -> Marks& { return node; }, path, file, entry);
      ASSERT_EQ(a, b) << "walk " << entry << " of \"" << path << "\" as a " << (file ? "file" : "folder");
    }
  }
}

TEST(PathTree, ALastPartKeepsItsNodeAndAnEmptyPathIsTheRoot) {
  PathTree<Marks> tree;
  EXPECT_EQ(tree.Walk("", [](size_t, size_t) { return true; }), 0u);
  const size_t deep = tree.Walk("a/b/c/d", [](size_t, size_t) { return true; });
  // A walk that stops inside the first one's parts, and one that leaves them.
  const size_t middle = tree.Walk("a/b", [](size_t, size_t) { return true; });
  const size_t other = tree.Walk("a/b/x", [](size_t, size_t) { return true; });
  EXPECT_NE(middle, deep);
  EXPECT_NE(other, deep);
  EXPECT_EQ(tree.Walk("a/b/c/d/", [](size_t, size_t) { return true; }), deep);
  EXPECT_EQ(tree.Walk("a/b", [](size_t, size_t) { return true; }), middle);
  EXPECT_EQ(tree.Walk("a/b/x", [](size_t, size_t) { return true; }), other);
  // A visit that stops the walk: the node it stopped at.
  std::vector<size_t> ends;
  const size_t stopped = tree.Walk("a/b/c/d", [&](size_t, size_t end) {
    ends.push_back(end);
    return end < 3;
  });
  EXPECT_EQ(ends, (std::vector<size_t>{1, 3}));
  EXPECT_EQ(stopped, middle);
}

}  // namespace
