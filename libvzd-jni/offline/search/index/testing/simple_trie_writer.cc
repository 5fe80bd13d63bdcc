/*
 * Builds a trie with one byte per edge, joins its single-child chains, then writes it as two
 * parallel streams: value bytes and a bit tree. Encode fills both recursively, parent before
 * children, so values lie in the order a reader meets their nodes. Sizes written ahead of the
 * subtrees let a reader step over a child in both streams without decoding it.
 */
#include "offline/search/index/testing/simple_trie_writer.h"

#include <stdint.h>

#include <memory>
#include <utility>
#include <vector>

#include "offline/search/index/bit_stream.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

struct Node {
  bool has_value = false;
  std::string value;
  // By the first byte of the label: (label, child).
  std::map<uint8_t, std::pair<std::string, std::unique_ptr<Node>>> children;
};

void Insert(Node* root, const std::string& key, const std::string& value) {
  Node* node = root;
  for (char c : key) {
    auto& edge = node->children[static_cast<uint8_t>(c)];
    if (edge.second == nullptr) edge = {std::string(1, c), std::make_unique<Node>()};
    node = edge.second.get();
  }
  // The flag, not the string, marks a key, so a key with an empty value is kept apart from a mere
  // inner node.
  node->has_value = true;
  node->value = value;
}

// Joins every chain through a node without value and with one child.
void Compress(Node* node) {
  for (auto& entry : node->children) {
    auto& edge = entry.second;
    while (!edge.second->has_value && edge.second->children.size() == 1) {
      auto& only = edge.second->children.begin()->second;
      edge.first += only.first;
      // The grandchild is taken out first, since the assignment to edge.second destroys the node
      // that owns it.
      std::unique_ptr<Node> next = std::move(only.second);
      edge.second = std::move(next);
    }
    Compress(edge.second.get());
  }
}

void Encode(const Node& node, BitEncoder* tree, std::string* values) {
  values->append(node.value);
  // Gamma codes start at 1, so 1 means no value and length + 2 a value: an empty one writes 2,
  // "abc" writes 5.
  tree->WriteGamma(node.has_value ? static_cast<uint32_t>(node.value.size() + 2) : 1);
  tree->WriteGamma(static_cast<uint32_t>(node.children.size() + 1));
  std::vector<BitEncoder> subtrees;
  std::vector<std::string> subvalues;
  for (const auto& entry : node.children) {
    subtrees.emplace_back();
    subvalues.emplace_back();
    Encode(*entry.second.second, &subtrees.back(), &subvalues.back());
  }
  size_t i = 0;
  for (const auto& entry : node.children) {
    const std::string& label = entry.second.first;
    tree->WriteGamma(static_cast<uint32_t>(label.size()));
    for (char c : label) tree->Write(static_cast<uint8_t>(c), 8);
    // The last child needs no sizes, as no sibling follows it. A subtree has at least two bits, so
    // only the value size, which can be 0, is raised by one.
    if (i + 1 < node.children.size()) {
      tree->WriteGamma(static_cast<uint32_t>(subtrees[i].size_in_bits()));
      tree->WriteGamma(static_cast<uint32_t>(subvalues[i].size() + 1));
    }
    ++i;
  }
  for (i = 0; i < subtrees.size(); ++i) {
    tree->Append(subtrees[i]);
    values->append(subvalues[i]);
  }
}

}  // namespace

std::string WriteSimpleTrie(const std::map<std::string, std::string>& entries) {
  Node root;
  for (const auto& entry : entries) Insert(&root, entry.first, entry.second);
  Compress(&root);
  BitEncoder tree;
  std::string values;
  Encode(root, &tree, &values);
  std::string block;
  PrefixVarint::Append32(&block, static_cast<uint32_t>(values.size()));
  block += values;
  tree.AppendTo(&block);
  return block;
}

}  // namespace search
}  // namespace carmo_vzd_offline
