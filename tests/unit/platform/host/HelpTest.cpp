// --help tells a newcomer how to start the module: it names the launch tag and shows a
// command ready to paste.

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

TEST(Help, NamesTheLaunchTagWithAnExample) {
  const testsupport::RunResult result = testsupport::Run({DOSUTIL_BINARY, "--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.rfind("Usage: dosutil", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("launch tag, " DOSUTIL_LAUNCH_TAG ","), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\n  dosutil -- " DOSUTIL_LAUNCH_TAG "\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("exit status 1"), std::string::npos) << result.out;
}

}  // namespace
