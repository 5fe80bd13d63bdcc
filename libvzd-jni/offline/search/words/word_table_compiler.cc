// Build-time tool: turns one checked-in word table into a block-trie image
// and writes it as a C++ source defining `<symbol>` and `<symbol>Size`.
//
// Usage: word_table_compiler special|stopword|near_me TABLE TOTAL SYMBOL OUT
//
// Each line of TABLE is one group: a constraint, its key count "(N)" and its
// keys separated by ", ". The tool refuses a group whose count differs from
// its keys, and a table whose distinct keys differ from TOTAL.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"
#include "offline/search/index/write_tracker.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr uint64_t kWordTrieBlockSize = 8192;

// What one key has gathered from all its groups. A run fills only the member of its kind, so one
// map type serves the three kinds.
struct Values {
  SpecialWordConstraintSetProto special;
  StopwordConstraintSetProto stopword;
  NearMeLanguagesProto near_me;
};

// When s is shorter than p, compare sees the whole of s and finds it unequal, so no length check
// is needed.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Returns the exit status 1, so that Run can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "word_table_compiler: %s\n", message.c_str());
  return 1;
}

// Splits "name, place, side" of a special-word group.
bool ParseSpecial(const std::string& head, SpecialWordConstraintProto* c) {
  // "street language en, country US, before only" gives the parts "en", "country US" and "before
  // only". On false, c may already be partly filled; Run then gives up the whole table.
  if (!StartsWith(head, "street language ")) return false;
  std::vector<std::string> parts;
  std::string rest = head.substr(16);
  size_t at;
  while ((at = rest.find(", ")) != std::string::npos) {
    parts.push_back(rest.substr(0, at));
    rest = rest.substr(at + 2);
  }
  // The last part has no separator after it, so the loop leaves it in rest.
  parts.push_back(rest);
  if (parts.size() != 3) return false;
  // "(any)" is expressed by leaving the field unset, as "any country" is below.
  if (parts[0] != "(any)") c->set_street_language(parts[0]);
  if (StartsWith(parts[1], "country ")) {
    c->set_country(parts[1].substr(8));
  } else if (parts[1] != "any country") {
    return false;
  }
  if (parts[2] == "before and after") {
    c->set_before(true);
    c->set_after(true);
  } else if (parts[2] == "before only") {
    c->set_before(true);
  } else if (parts[2] == "after only") {
    c->set_after(true);
  } else {
    return false;
  }
  return true;
}

// Reads "language en, region GB" into the language "en" and the region "GB"; "(any)" and "any
// region" leave their fields unset.
bool ParseStopword(const std::string& head, StopwordConstraintProto* c) {
  if (!StartsWith(head, "language ")) return false;
  std::string rest = head.substr(9);
  size_t at = rest.find(", ");
  if (at == std::string::npos) return false;
  std::string language = rest.substr(0, at), region = rest.substr(at + 2);
  if (language != "(any)") c->set_language(language);
  if (StartsWith(region, "region ")) {
    c->set_region(region.substr(7));
  } else if (region != "any region") {
    return false;
  }
  return true;
}

// Reads the whole table before building anything, because a key may occur in several groups and is
// stored once with all their constraints.
int Run(const std::string& kind, const std::string& table, size_t total, const std::string& symbol,
        const std::string& out_path) {
  std::ifstream in(table);
  if (!in) return Fail("cannot read " + table);
  std::map<std::string, Values> keys;
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    const std::string where = table + ":" + std::to_string(line_number);
    if (line.empty()) continue;
    // The count is the last " (" before the first "): ", so parentheses inside the constraint
    // survive. "- language (any), any region (2): a, b." gives the head "language (any), any
    // region", the count 2 and the keys "a" and "b".
    size_t open = line.rfind(" (", line.find("): "));
    size_t close = line.find("): ");
    if (!StartsWith(line, "- ") || open == std::string::npos || close == std::string::npos || open > close) {
      return Fail(where + ": not a group");
    }
    const std::string head = line.substr(2, open - 2);
    // Text without digits reads as 0, which the comparison below refuses, since words holds at
    // least one element.
    const size_t count = std::strtoul(line.substr(open + 2, close - open - 2).c_str(), nullptr, 10);
    std::string list = line.substr(close + 3);
    // One final dot ends the list and is not part of the key; a last key "st." must therefore be
    // written "st..".
    if (!list.empty() && list.back() == '.') list.pop_back();
    std::vector<std::string> words;
    size_t at;
    while ((at = list.find(", ")) != std::string::npos) {
      words.push_back(list.substr(0, at));
      list = list.substr(at + 2);
    }
    words.push_back(list);
    if (words.size() != count) {
      return Fail(where + ": " + std::to_string(words.size()) + " keys, the group says " + std::to_string(count));
    }
    SpecialWordConstraintProto special;
    StopwordConstraintProto stopword;
    std::string language;
    if (kind == "special") {
      if (!ParseSpecial(head, &special)) return Fail(where + ": bad special-word constraint");
    } else if (kind == "stopword") {
      if (!ParseStopword(head, &stopword)) return Fail(where + ": bad stop-word constraint");
    } else if (kind == "near_me") {
      if (!StartsWith(head, "language ")) return Fail(where + ": bad near-me language");
      language = head.substr(9);
    } else {
      return Fail("unknown kind " + kind);
    }
    for (std::string word : words) {
      // The word is a copy, so clearing it leaves the list alone. The placeholder lets a table
      // name the empty key visibly.
      if (word == "(the empty key)") word.clear();
      Values& v = keys[word];
      // Constraints are appended in table order, and a word listed twice in a group gets that
      // group's constraint twice.
      if (kind == "special") v.special.add_constraint()->CopyFrom(special);
      if (kind == "stopword") v.stopword.add_constraint()->CopyFrom(stopword);
      if (kind == "near_me") v.near_me.add_language(language);
    }
  }
  // Groups "a, b" and "b, c" list four words but three keys, so TOTAL is 3 for them.
  if (keys.size() != total) {
    return Fail(table + ": " + std::to_string(keys.size()) + " keys, expected " + std::to_string(total));
  }
  std::vector<std::string> order;
  for (const auto& k : keys) order.push_back(k.first);
  // The map is ordered by plain string comparison; the binary searches of word_tries.cc need the
  // entries in the order of TrieOrderLess.
  std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
    return TrieOrderLess(a, b);
  });
  common::StringWriter image;
  WriteTracker tracker(&image);
  BlockTrieBuilder builder(&tracker, kWordTrieBlockSize);
  for (const std::string& key : order) {
    const Values& v = keys[key];
    const std::string value = kind == "special"    ? v.special.SerializeAsString()
                              : kind == "stopword" ? v.stopword.SerializeAsString()
                                                   : v.near_me.SerializeAsString();
    if (!builder.Add(key, value.data(), value.size()).ok()) return Fail(table + ": key refused");
  }
  // Finish comes before TakeContents, so that the bytes taken are those of the completed image.
  if (!builder.Finish().ok()) return Fail(table + ": trie not finished");
  const std::string bytes = image.TakeContents();

  std::ostringstream cc;
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is used. The extern
  // declarations come before the definitions because a namespace-scope const is otherwise local to
  // its source file, and word_tries.cc could not link to it.
  cc << "// Generated from " << table.substr(table.rfind('/') + 1) << " at build time.\n"
     << "#include <cstddef>\n\nnamespace carmo_vzd_offline {\nnamespace search {\n\n"
     << "extern const unsigned char " << symbol << "[];\nextern const size_t " << symbol << "Size;\n"
     << "const unsigned char " << symbol << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) cc << "\n   ";
    // Through unsigned char the byte 0xFF prints as 255 and not, where char is signed, as -1,
    // which the array's initializer would reject; the cast to int prints a number and not a
    // character.
    cc << " " << static_cast<int>(static_cast<unsigned char>(bytes[i])) << ",";
  }
  cc << "\n};\nconst size_t " << symbol << "Size = " << bytes.size() << ";\n\n"
     << "}  // namespace search\n}  // namespace carmo_vzd_offline\n";
  // The output is opened only after every check has passed, so a refused table leaves an earlier
  // output file as it was.
  std::ofstream out(out_path, std::ios::binary);
  out << cc.str();
  if (!out) return Fail("cannot write " + out_path);
  return 0;
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: word_table_compiler special|stopword|near_me TABLE TOTAL SYMBOL OUT\n");
    return 2;
  }
  // A TOTAL that is not a number reads as 0, which no table with a group in it can match.
  return carmo_vzd_offline::search::Run(argv[1], argv[2], std::strtoul(argv[3], nullptr, 10), argv[4], argv[5]);
}
