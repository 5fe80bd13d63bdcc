#include "offline/search/format/result_formatter_utils.h"

#include <utility>

#include "offline/search/format/result_fields.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

std::string AddressLineToString(const AddressLine& line) {
  std::string text;
  for (const auto& item : line) {
    if (const ResolvedAddressLiteral* literal = item.get<ResolvedAddressLiteral>()) {
      text += literal->text;
    } else if (const AddressTerm::Separator* separator = item.get<AddressTerm::Separator>()) {
      text += separator->text;
    }
  }
  return text;
}

}  // namespace

ResultFormatterUtilsImpl::ResultFormatterUtilsImpl() : address_utils_(new AddressUtilsImpl()) {}

common::Status ResultFormatterUtilsImpl::FillEstablishmentInfo(const PlacesheetDetails& data,
                                                               vzd::TarvexPlaceProto* place) {
  return search::FillEstablishmentInfo(data, place);
}

void ResultFormatterUtilsImpl::FillAccessPoints(const std::vector<AccessPoint>& points,
                                                WaypointResponseProto_Place* waypoint) {
  search::FillAccessPoints(points, waypoint);
}

common::Status ResultFormatterUtilsImpl::FillPlaceIdentity(const Feature& feature, const Assignment* assignment,
                                                           vzd::TarvexPlaceProto* place) {
  return search::FillPlaceIdentity(feature, assignment, place);
}

common::Status ResultFormatterUtilsImpl::FillWaypointIdentity(const Feature& feature, const Assignment* assignment,
                                                              WaypointResponseProto_Place* waypoint) {
  return search::FillWaypointIdentity(feature, assignment, waypoint);
}

void ResultFormatterUtilsImpl::FillSuggestionKind(const Feature& feature, vzd::SuggestionProto* suggestion) {
  search::FillSuggestionKind(feature, suggestion);
}

void ResultFormatterUtilsImpl::FillSearchboxStats(vzd::SuggestionEntryProto* entry) {
  search::FillSearchboxStats(entry);
}

void ResultFormatterUtilsImpl::FillSuggestionActions(const Feature& feature, vzd::SuggestionEntryProto* entry) {
  search::FillSuggestionActions(feature, entry);
}

bool ResultFormatterUtilsImpl::ShouldAttachPlace(const Assignment& assignment) {
  return search::ShouldAttachPlace(assignment);
}

common::StatusOr<std::vector<ResolvedAddressTerm>> ResultFormatterUtilsImpl::BuildAddressTerms(
    bool for_place, const Feature& feature, const Assignment* assignment, const std::string& country_code,
    FeatureSource* features) const {
  common::StatusOr<SharedAddresses> shared =
      for_place ? features->GetAddresses(feature.GetDocId()) : features->GetAlternativeAddresses(feature.GetDocId());
  if (!shared.ok()) return std::move(shared).status();
  const std::vector<DecodedAddress>& addresses = **shared;
  if (addresses.empty()) return common::Status(common::kUnknown, 0);
  const int32_t index = assignment != nullptr ? address_utils_->PickAddress(addresses, *assignment) : 0;
  if (index < 0 || static_cast<size_t>(index) >= addresses.size()) return common::Status(common::kUnknown, 0);
  common::StatusOr<std::vector<ResolvedComponent>> components =
      address_utils_->ResolveComponents(addresses[static_cast<size_t>(index)], assignment);
  if (!components.ok()) return std::move(components).status();
  common::StatusOr<ResolvedLiterals> literals =
      address_utils_->ResolveLiterals(*components, assignment, features, for_place);
  if (!literals.ok()) return std::move(literals).status();
  return address_utils_->MaybeRemoveCountry(std::move(literals->terms), !for_place, literals->country_code,
                                            country_code);
}

common::Status ResultFormatterUtilsImpl::FillPlaceAddressLines(const std::vector<ResolvedAddressTerm>& terms,
                                                               const std::string& language_tag,
                                                               vzd::TarvexPlaceProto* place) const {
  common::StatusOr<std::vector<AddressLine>> lines = address_utils_->CondenseSeparators(terms, 3, language_tag);
  if (!lines.ok()) return std::move(lines).status();
  for (size_t i = 0; i < lines->size(); ++i) {
    const std::string text = AddressLineToString((*lines)[i]);
    if (i == 0) {
      place->set_title(text);
      place->mutable_map_label()->set_title(text);
    } else {
      place->add_address_lines(text);
    }
  }
  lines = address_utils_->CondenseSeparators(terms, 2, language_tag);
  if (!lines.ok()) return std::move(lines).status();
  if (!lines->empty()) place->set_address(AddressLineToString(lines->back()));
  lines = address_utils_->CondenseSeparators(terms, 1, language_tag);
  if (!lines.ok()) return std::move(lines).status();
  if (!lines->empty()) place->set_name_and_address(AddressLineToString(lines->front()));
  return common::Status();
}

common::Status ResultFormatterUtilsImpl::FillPlaceAddress(const Feature& feature, const Assignment* assignment,
                                                          FeatureSource* features, const std::string& language_tag,
                                                          const std::string& country_code,
                                                          vzd::TarvexPlaceProto* place) {
  common::StatusOr<std::vector<ResolvedAddressTerm>> terms =
      BuildAddressTerms(true, feature, assignment, country_code, features);
  if (!terms.ok()) return std::move(terms).status();
  return FillPlaceAddressLines(*terms, language_tag, place);
}

common::Status ResultFormatterUtilsImpl::FillWaypointAddress(const Feature& feature, const Assignment* assignment,
                                                             FeatureSource* features,
                                                             const std::string& language_tag,
                                                             const std::string& country_code,
                                                             WaypointResponseProto_Place* waypoint) {
  common::StatusOr<std::vector<ResolvedAddressTerm>> terms =
      BuildAddressTerms(true, feature, assignment, country_code, features);
  if (!terms.ok()) return std::move(terms).status();
  vzd::TarvexPlaceProto place;
  common::Status status = FillPlaceAddressLines(*terms, language_tag, &place);
  if (!status.ok()) return status;
  if (place.has_title()) waypoint->set_name(place.title());
  if (place.has_address()) waypoint->set_full_text(place.address());
  for (const std::string& line : place.address_lines()) waypoint->add_address_lines(line);
  waypoint->set_description(place.name_and_address());
  return common::Status();
}

common::Status ResultFormatterUtils::FillSuggestionText(const Feature& feature, const Assignment& assignment,
                                                        FeatureSource* features, const std::string& language_tag,
                                                        const std::string& country_code,
                                                        vzd::SuggestionProto* suggestion) {
  common::StatusOr<std::vector<ResolvedAddressTerm>> address =
      BuildSuggestionAddress(feature, assignment, features, country_code);
  if (!address.ok()) return std::move(address).status();
  VZD_RETURN_IF_ERROR(FillSuggestionDisplayText(feature, assignment, *address, language_tag, suggestion));
  return FillSuggestionLines(feature, assignment, *address, language_tag, suggestion);
}

common::StatusOr<std::vector<ResolvedAddressTerm>> ResultFormatterUtilsImpl::BuildSuggestionAddress(
    const Feature& feature, const Assignment& assignment, FeatureSource* features, const std::string& country_code) {
  return BuildAddressTerms(false, feature, &assignment, country_code, features);
}

common::Status ResultFormatterUtilsImpl::FillSuggestionDisplayText(const Feature& feature,
                                                                   const Assignment& assignment,
                                                                   const std::vector<ResolvedAddressTerm>& address,
                                                                   const std::string& language_tag,
                                                                   vzd::SuggestionProto* suggestion) {
  common::StatusOr<std::vector<AddressLine>> lines = address_utils_->CondenseSeparators(address, 1, language_tag);
  if (!lines.ok()) return std::move(lines).status();
  const AddressLine no_line;
  return SetQueryAndTerms(&assignment, lines->empty() ? no_line : lines->front(), feature,
                          suggestion->mutable_display_text(), suggestion->mutable_display_text_terms());
}

common::Status ResultFormatterUtilsImpl::FillSuggestionLines(const Feature& feature, const Assignment& assignment,
                                                             const std::vector<ResolvedAddressTerm>& address,
                                                             const std::string& language_tag,
                                                             vzd::SuggestionProto* suggestion) {
  common::StatusOr<std::vector<AddressLine>> lines = address_utils_->CondenseSeparators(address, 2, language_tag);
  if (!lines.ok()) return std::move(lines).status();
  const AddressLine no_line;
  vzd::ExtraFormattingInfo* extra = suggestion->mutable_extra_formatting_info();
  common::Status status = SetQueryAndTerms(&assignment, lines->empty() ? no_line : lines->front(), feature,
                                           suggestion->mutable_secondary_text(), extra->mutable_secondary_text_terms());
  if (!status.ok()) return status;
  if (lines->size() == 2 && !(*lines)[1].empty()) {
    status = SetQueryAndTerms(&assignment, (*lines)[1], feature, suggestion->mutable_tertiary_text(),
                              extra->mutable_tertiary_text_terms());
  }
  return status;
}

}  // namespace search
}  // namespace carmo_vzd_offline
