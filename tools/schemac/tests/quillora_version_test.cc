#include "gtest/gtest.h"
#include "quillora_version.sx.h"
#include "serix/stubs/common.h"

namespace {

// A file made for 3.3.0 pulls in the runtime build that carries 3.3.0.
TEST(QuilloraVersionTest, FilesForTheEngineRuntimeRunOnIt) {
  schemac_test::EngineBuild message;
  message.set_a(1);
  EXPECT_EQ(message.SerializeAsString(), std::string("\x08\x01", 2));
  EXPECT_EQ(zentrik::serix::InstalledRuntimeVersion(), 3003000);
}

}  // namespace
