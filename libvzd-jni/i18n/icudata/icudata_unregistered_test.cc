// The stand-in for ICU's data library really removes ICU's data: in this
// process the built-in package is linked in but never handed to ICU, and ICU
// finds no locale data at all.
#include <gtest/gtest.h>

#include <memory>

#include <unicode/numfmt.h>
#include <unicode/plurrule.h>
#include <unicode/ures.h>

#include "i18n/identifiers/iculocaleconverter.h"

namespace i18n_identifiers {
namespace {

TEST(IcuDataUnregistered, IcuFindsNoData) {
  ASSERT_NE(nullptr, GetIcuCommonData());

  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* root = ures_open(nullptr, "root", &status);
  EXPECT_EQ(U_MISSING_RESOURCE_ERROR, status) << u_errorName(status);
  ures_close(root);

  status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu::Locale("de"), status));
  EXPECT_TRUE(U_FAILURE(status)) << u_errorName(status);

  status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale("ru"), status));
  EXPECT_EQ(U_MISSING_RESOURCE_ERROR, status) << u_errorName(status);
}

}  // namespace
}  // namespace i18n_identifiers
