/*
 * Builds the tree that represents a query's readings and answers two questions on it: which
 * documents it stands on, and how the tokens are assigned to one of them. Terminal fragments are
 * shared between readings through proxies, an inner node joins the parts of one reading, and the
 * root joins the readings. Iterators are made anew from the children on each request, while
 * assignment requests run down the tree and their lists are combined on the way up. The term
 * factories and accessors at the top serve the lists that pass through it.
 */
#include "offline/search/query/query_fragment.h"

#include <utility>

namespace carmo_vzd_offline {
namespace search {

const char* AssignmentTermTypeName(AssignmentTermType type) {
  static const char* const kNames[] = {"DOC",
                                       "CAT",
                                       "RANGE",
                                       "REL_NUM",
                                       "REGEXP",
                                       "HIGH_PRECISION_POSTAL_CODE",
                                       "REGEXP_POSTAL_CODE",
                                       "REGEXP_PREMISE",
                                       "STOPWORD",
                                       "REGEXP_SUB_PREMISE"};
  // The array is indexed by the enum's value, so its order must follow the enumerators, and both
  // ends are checked before the access.
  if (type < 0 || type > REGEXP_SUB_PREMISE) return "UNKNOWN";
  return kNames[type];
}

bool AssignmentTerm::HasFeatureId(const AssignmentTerm& term) {
  // DOC, CAT and RANGE are the values 0 to 2. As unsigned, a negative type becomes a huge number,
  // so the single comparison rejects it too.
  return static_cast<uint32_t>(term.type) <= static_cast<uint32_t>(RANGE);
}

DocId AssignmentTerm::feature_id(const AssignmentTerm& term) {
  switch (term.type) {
    case DOC:
      return term.doc.doc_id;
    case CAT:
      return term.category.doc_id;
    case RANGE:
      return term.range.doc_id;
    default:
      return 0;
  }
}

bool AssignmentTerm::IsDirect(const AssignmentTerm& term) {
  if (term.type == DOC) return term.doc.direct;
  return term.type == CAT || term.type == RANGE;
}

// Leaves value at kNone and the three value members at their defaults; the other factories set
// type and value together so that the two agree.
AssignmentTerm AssignmentTerm::Plain(AssignmentTermType type) {
  AssignmentTerm term;
  term.type = type;
  return term;
}

AssignmentTerm AssignmentTerm::Doc(DocTerm doc) {
  AssignmentTerm term;
  term.type = DOC;
  term.value = Value::kDoc;
  term.doc = std::move(doc);
  return term;
}

AssignmentTerm AssignmentTerm::Category(CategoryTerm category) {
  AssignmentTerm term;
  term.type = CAT;
  term.value = Value::kCategory;
  term.category = category;
  return term;
}

AssignmentTerm AssignmentTerm::Range(RangeTerm range) {
  AssignmentTerm term;
  term.type = RANGE;
  term.value = Value::kRange;
  term.range = range;
  return term;
}

namespace {

// Lets several owners each hold a unique_ptr to one shared fragment. State kept by the target,
// such as a cursor, is therefore common to all its proxies, while each iterator it makes has a
// position of its own.
class ProxyQueryFragment : public QueryFragment {
 public:
  explicit ProxyQueryFragment(std::shared_ptr<QueryFragment> target) : target_(std::move(target)) {}
  std::unique_ptr<DocIterator> MakeDocIterator() const override {
    return target_->MakeDocIterator();
  }
  common::StatusOr<Assignments> GetAssignments(DocId doc) override {
    return target_->GetAssignments(doc);
  }
  std::string DebugString() const override { return target_->DebugString(); }

 private:
  std::shared_ptr<QueryFragment> target_;
};

using Children = std::vector<std::unique_ptr<QueryFragment>>;

// The space after the kind is written even without children, so an empty conjunction reads "(a )".
std::string JoinedText(const char* kind, const Children& children) {
  std::string text = "(";
  text += kind;
  text += " ";
  for (size_t i = 0; i < children.size(); ++i) {
    if (i > 0) text += " ";
    text += children[i]->DebugString();
  }
  text += ")";
  return text;
}

std::vector<std::unique_ptr<DocIterator>> ChildIterators(const Children& children) {
  std::vector<std::unique_ptr<DocIterator>> iterators;
  iterators.reserve(children.size());
  for (const auto& child : children) iterators.push_back(child->MakeDocIterator());
  return iterators;
}

// The children and the text shared by the conjunction and the disjunction.
class CombinedQueryFragment : public QueryFragment {
 public:
  CombinedQueryFragment(const char* kind, Children children)
      : kind_(kind), children_(std::move(children)) {}
  std::string DebugString() const override { return JoinedText(kind_, children_); }

 protected:
  const char* kind_;
  Children children_;
};

class AndQueryFragment : public CombinedQueryFragment {
 public:
  explicit AndQueryFragment(Children children) : CombinedQueryFragment("a", std::move(children)) {}
  std::unique_ptr<DocIterator> MakeDocIterator() const override {
    return MakeAndDocIterator(ChildIterators(children_));
  }
  // Builds the ordered product of the children's lists, with the first child varying slowest: {x,
  // y} and {z, w} give xz, xw, yz, yw.
  common::StatusOr<Assignments> GetAssignments(DocId doc) override {
    // One empty list is the neutral start. Starting with no lists would make every product empty;
    // without children it is the result itself.
    Assignments result(1);
    for (const auto& child : children_) {
      common::StatusOr<Assignments> lists = child->GetAssignments(doc);
      // There is no early exit when the product becomes empty: later children are still asked, so
      // their errors are reported in that case too.
      if (!lists.ok()) return std::move(lists).status();
      Assignments product;
      product.reserve(result.size() * lists.value().size());
      for (const AssignmentList& left : result) {
        for (const AssignmentList& right : lists.value()) {
          AssignmentList joined = left;
          joined.insert(joined.end(), right.begin(), right.end());
          product.push_back(std::move(joined));
        }
      }
      result = std::move(product);
    }
    return result;
  }
};

class OrQueryFragment : public CombinedQueryFragment {
 public:
  explicit OrQueryFragment(Children children) : CombinedQueryFragment("o", std::move(children)) {}
  std::unique_ptr<DocIterator> MakeDocIterator() const override {
    return MakeOrDocIterator(ChildIterators(children_));
  }
  common::StatusOr<Assignments> GetAssignments(DocId doc) override {
    Assignments result;
    for (const auto& child : children_) {
      common::StatusOr<Assignments> lists = child->GetAssignments(doc);
      if (!lists.ok()) return std::move(lists).status();
      // Lists are appended in child order and equal ones are kept, so a document matched by two
      // readings has the lists of both.
      for (AssignmentList& list : lists.value()) result.push_back(std::move(list));
    }
    return result;
  }
};

}  // namespace

std::unique_ptr<QueryFragment> MakeProxyQueryFragment(std::shared_ptr<QueryFragment> target) {
  return std::make_unique<ProxyQueryFragment>(std::move(target));
}

std::unique_ptr<QueryFragment> MakeAndQueryFragment(Children fragments) {
  // A lone fragment needs no wrapper, which keeps the tree and its debug text flat. An empty
  // vector still gets a node: this one then yields one empty list, the disjunction none.
  if (fragments.size() == 1) return std::move(fragments[0]);
  return std::make_unique<AndQueryFragment>(std::move(fragments));
}

std::unique_ptr<QueryFragment> MakeOrQueryFragment(Children fragments) {
  if (fragments.size() == 1) return std::move(fragments[0]);
  return std::make_unique<OrQueryFragment>(std::move(fragments));
}

std::unique_ptr<QueryFragment> MakeQueryFragmentFromReadings(const std::vector<Reading>& readings) {
  Children alternatives;
  alternatives.reserve(readings.size());
  for (const Reading& reading : readings) {
    Children parts;
    parts.reserve(reading.size());
    // A fragment may occur in several readings, but the combinators own their children
    // exclusively, hence a proxy for each occurrence. Readings {x, y} and {y} become "(o (a x y)
    // y)", with both y handles leading to one object.
    for (const auto& fragment : reading) parts.push_back(MakeProxyQueryFragment(fragment));
    alternatives.push_back(MakeAndQueryFragment(std::move(parts)));
  }
  return MakeOrQueryFragment(std::move(alternatives));
}

}  // namespace search
}  // namespace carmo_vzd_offline
