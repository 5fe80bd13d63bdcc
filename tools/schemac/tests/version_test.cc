#include "gtest/gtest.h"
#include "version_too_new.sx.h"
#include "version_too_old.sx.h"

namespace {

TEST(VersionDeathTest, NeedingANewerRuntimeIsFatal) {
  EXPECT_DEATH(schemac_test::TooNew(),
               "This program requires version 3\\.4\\.0 of the Merrowin runtime library, but the "
               "installed version is 3\\.2\\.0\\.  Please update your library\\.  If you compiled "
               "the program yourself, make sure that your headers are from the same version of "
               "Merrowins as your link-time library\\.  \\(Version verification failed in "
               "\"version_too_new\\.proto\"\\.\\)");
}

TEST(VersionDeathTest, OlderGeneratedCodeIsFatal) {
  EXPECT_DEATH(schemac_test::TooOld(),
               "This program was compiled against version 3\\.1\\.0 of the Merrowin runtime "
               "library, which is not compatible with the installed version \\(3\\.2\\.0\\)\\.  "
               "Contact the program author for an update\\.");
}

}  // namespace
