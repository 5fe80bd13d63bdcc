/*
 * Turns a network's raw output vector into ranked text lines, using calibration numbers read per
 * class from a label file. The table is filled first, keyed by line number, and
 * FormatClassification then looks up each output position in it, calibrates the values that reach
 * their threshold, and keeps the best in a bounded heap. The table may be null or incomplete:
 * classes without a label still take part, with score 0 and an empty name.
 */
#include "research/sorvik/learning/nelvo/nelvo_classifier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sorvik {
namespace nelvo {
namespace {

constexpr char kQualityScore[] = "quality-score";

struct ResultItem {
  float raw_score;
  float score;
  int32_t class_index;
  std::string label;
};

// a precedes b when its score is at least b's: the heap's top is the
// lowest score.
bool Precedes(const ResultItem& a, const ResultItem& b) { return a.score >= b.score; }

}  // namespace

bool ParseLabelLine(const std::string& line, ClassifierLabel* label) {
  // At most 999 name characters: a longer name leaves a character where the
  // comma should be, and the line does not parse.
  char name[1000];
  float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The width 999 leaves room for the terminating zero. "cat,1,0,1" converts 4 items and parses
  // with threshold 0, while "cat,1,0" converts 3 and is refused, leaving *label untouched.
  const int items = std::sscanf(line.c_str(), "%999[^,],%f,%f,%f,%f", name, &values[0],
                                &values[1], &values[2], &values[3]);
  if (items != 4 && items != 5) return false;
  label->name = name;
  label->slope = values[0];
  label->offset = values[1];
  label->scale = values[2];
  label->threshold = items == 5 ? values[3] : 0.0f;
  return true;
}

void ClassifierLabelTable::Read(std::istream* in) {
  std::string line;
  int32_t index = 0;
  while (std::getline(*in, line) && !line.empty()) {
    ClassifierLabel label;
    if (ParseLabelLine(line, &label)) labels_[index] = std::move(label);
    // Advances for a skipped line too, so that later labels stay aligned with the network's output
    // positions.
    ++index;
  }
}

std::unique_ptr<ClassifierLabelTable> ClassifierLabelTable::FromFile(const std::string& path) {
  std::unique_ptr<ClassifierLabelTable> table(new ClassifierLabelTable());
  std::ifstream in(path);
  if (in.is_open()) table->Read(&in);
  return table;
}

const ClassifierLabel* ClassifierLabelTable::Find(int32_t index) const {
  const auto it = labels_.find(index);
  return it == labels_.end() ? nullptr : &it->second;
}

double SafeLog(float x) {
  const float threshold = 1e-16f;
  // The constant is 2 ln(1e-16), which makes both branches meet at about -36.84; x = 0 gives about
  // -37.53 instead of minus infinity.
  if (x < threshold) return -73.6827229420847 - std::log(2.000000033724767e-16 - x);
  return std::log(static_cast<double>(x));
}

float Calibrate(float p, const ClassifierLabel& label) {
  const float one_minus_p = 1.0f - p;
  // With p = 1 the second logarithm is taken at 0, and l stays finite at about 37.53; p = 0.5
  // gives l = 0, so z is the offset.
  const float l = static_cast<float>(SafeLog(p)) - static_cast<float>(SafeLog(one_minus_p));
  const float z = std::fma(l, label.slope, label.offset);
  // The sign of z selects the form whose exponent is not positive, so exp cannot overflow. With
  // scale 1, z = 2 gives 1 / (0.135 + 1) = 0.881 and z = -2 gives 0.135 / 1.135 = 0.119.
  if (z >= 0.0f) {
    return static_cast<float>(static_cast<double>(label.scale) /
                              (std::exp(-static_cast<double>(z)) + 1.0));
  }
  const float e = static_cast<float>(std::exp(static_cast<double>(z)));
  const float scaled = e * label.scale;
  return static_cast<float>(static_cast<double>(scaled) / (static_cast<double>(e) + 1.0));
}

std::string FormatClassification(const std::vector<float>& output,
                                 const ClassifierLabelTable* labels, int32_t top_k) {
  std::vector<ResultItem> heap;
  ResultItem quality;
  bool has_quality = false;
  // Sign extension turns a negative top_k into a huge limit: -1 becomes 2^64 - 1, which the heap
  // cannot reach. With 0, each pushed item is removed again.
  const uint64_t limit = static_cast<uint64_t>(static_cast<int64_t>(top_k));
  for (size_t i = 0; i < output.size(); ++i) {
    ResultItem item{output[i], 0.0f, static_cast<int32_t>(i), std::string()};
    const ClassifierLabel* label = labels == nullptr ? nullptr : labels->Find(item.class_index);
    if (label != nullptr) {
      item.label = label->name;
      // Below the threshold the score stays 0, but the item is still ranked and its raw value
      // printed.
      if (!(item.raw_score < label->threshold)) item.score = Calibrate(item.raw_score, *label);
    }
    // Kept out of the heap, so it does not use up a top_k place; if several classes carry this
    // name, the last one is kept.
    if (item.label == kQualityScore) {
      quality = std::move(item);
      has_quality = true;
      continue;
    }
    heap.push_back(std::move(item));
    std::push_heap(heap.begin(), heap.end(), &Precedes);
    if (static_cast<uint64_t>(heap.size()) > limit) {
      // Moves the lowest score to the back for removal: with top_k = 2 and scores 0.2, 0.9, 0.5,
      // the third push drops 0.2.
      std::pop_heap(heap.begin(), heap.end(), &Precedes);
      heap.pop_back();
    }
  }
  std::vector<ResultItem> ranked;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), &Precedes);
    ranked.push_back(std::move(heap.back()));
    heap.pop_back();
  }
  // The heap gives up its lowest score first, so the list is turned round before the quality item
  // goes in front.
  std::reverse(ranked.begin(), ranked.end());
  if (has_quality) ranked.insert(ranked.begin(), std::move(quality));
  std::ostringstream text;
  text.precision(3);
  for (const ResultItem& item : ranked) {
    text << item.class_index << " " << item.score << " " << item.raw_score << " " << item.label
         << "\n";
  }
  return text.str();
}

}  // namespace nelvo
}  // namespace sorvik
