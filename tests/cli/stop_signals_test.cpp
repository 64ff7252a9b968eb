/*
 * Raises real signals in the test process to show that StopSignals notes them, that check() throws
 * them later, and that its destructor puts the former handlers back.
 */
#include "cli/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace varnello {
namespace {

int checked(const StopSignals& stop) {
  try {
    stop.check();
  } catch (const StopRequested& stopped) {
    return stopped.signal;
  }
  return 0;
}

TEST(StopSignals, ASignalIsNotedAndTheNextCheckThrowsIt) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // Built anew for each signal, and the first check must find nothing, so the signal noted in
    // the previous turn may not linger.
    const StopSignals stop;
    EXPECT_EQ(checked(stop), 0);
    std::raise(sig);
    EXPECT_EQ(StopSignals::received(), sig);
    EXPECT_EQ(checked(stop), sig);
  }
}

TEST(StopSignals, TheHandlersBeforeComeBackAndAnIgnoredSignalStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  {
    // SIGHUP is already ignored here, so raising it must leave nothing to throw.
    const StopSignals stop;
    std::raise(SIGHUP);
    EXPECT_EQ(checked(stop), 0);
  }
  struct sigaction after {};
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGHUP, &before, nullptr);
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace varnello
