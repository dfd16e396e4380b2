/*
 * Checks that the default content directory's last path component is "server".
 */
#include "server/local_server.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(LocalServer, DefaultContentLiesUnderTheAssets) { EXPECT_EQ(defaultContentDir().filename(), "server"); }

} // namespace
} // namespace server
