// The image classifier's label table and result text: names and calibration
// numbers per class, read from a label file, and the ranked lines of scores
// that a classification returns.
//
// Label file: one class per "\n"-separated line, "name,slope,offset,scale,
// threshold" (the threshold may be left out: 0); the name is 1 to 999
// characters up to the first comma. A line that does not parse (a longer
// name included) is skipped but takes its class index; the first empty
// line ends the file.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_NELVO_CLASSIFIER_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_NELVO_CLASSIFIER_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvik {
namespace nelvo {

struct ClassifierLabel {
  std::string name;
  float slope = 0.0f;
  float offset = 0.0f;
  float scale = 0.0f;
  float threshold = 0.0f;
};

// Class index (line number from 0) to its label.
class ClassifierLabelTable {
 public:
  ClassifierLabelTable() { labels_.reserve(100); }

  // Reads lines up to the first empty one or the end.
  void Read(std::istream* in);
  // An empty table when the file cannot be opened.
  static std::unique_ptr<ClassifierLabelTable> FromFile(const std::string& path);

  // The label of `index`, or null.
  const ClassifierLabel* Find(int32_t index) const;
  size_t size() const { return labels_.size(); }

 private:
  std::unordered_map<int32_t, ClassifierLabel> labels_;
};

// One line of a label file; false when it is to be skipped.
bool ParseLabelLine(const std::string& line, ClassifierLabel* label);

// ln(x) in double precision, continued below 1e-16 (as a float) by
// 2 ln T - ln(2T - x), so that it stays finite for x <= 0.
double SafeLog(float x);

// scale * sigmoid(slope * logit(p) + offset), without overflow for large
// arguments.
float Calibrate(float p, const ClassifierLabel& label);

// The result text of one network output: the "quality-score" class first,
// then at most top_k classes by descending calibrated score (a negative
// top_k keeps all); per line the class index, the score, the raw value and
// the label, numbers with 3 significant digits.
std::string FormatClassification(const std::vector<float>& output,
                                 const ClassifierLabelTable* labels, int32_t top_k);

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_NELVO_CLASSIFIER_H_
