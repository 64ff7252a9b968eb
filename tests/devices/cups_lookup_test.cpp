#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/devices/silent_listener.h"
#include "toolkit/devices/cups_printers.h"

namespace varnello {
namespace {

// Unbounded, libcups waits about a minute for a server that takes the
// connection and never answers; the lookups give up after a few seconds.
// The limit is a hang guard, far above the bound, for a loaded machine.
constexpr std::chrono::seconds HangGuard{20};

class CupsLookupOnASilentServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(silent_.port(), 0);
    ::setenv("CUPS_SERVER", silent_.server().c_str(), 1);
    cupsSetServer(nullptr);
  }
  void TearDown() override {
    ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }

  SilentListener silent_;
};

TEST_F(CupsLookupOnASilentServer, TheDefaultDestinationIsNoneAndComesSoon) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(defaultCupsQueue(), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, HangGuard);
}

TEST_F(CupsLookupOnASilentServer, TheQueueListSaysTheServerWasNotReachedAndComesSoon) {
  const auto start = std::chrono::steady_clock::now();
  const CupsQueueList list = listCupsQueues();
  EXPECT_LT(std::chrono::steady_clock::now() - start, HangGuard);
  EXPECT_FALSE(list.reached);
  EXPECT_EQ(list.server, silent_.server());
  EXPECT_TRUE(list.queues.empty());
}

}  // namespace
}  // namespace varnello
