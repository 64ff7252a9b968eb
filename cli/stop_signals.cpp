/*
 * Turns ending signals into an exception: the constructor saves the old actions and installs a
 * handler that only notes the number, check() throws from ordinary code, and the destructor puts
 * the actions back. The note and the saved actions are shared by the whole process, so objects
 * must not overlap.
 */
#include "cli/stop_signals.h"

#include <array>
#include <cstddef>

namespace varnello {

namespace {

volatile std::sig_atomic_t gReceived = 0;
constexpr std::array<int, 3> Signals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, Signals.size()> gOld{};

extern "C" void noteSignal(int sig) {
  // The first signal is kept; later ones do not replace it.
  if (gReceived == 0) gReceived = sig;
}

}  // namespace

StopSignals::StopSignals() {
  gReceived = 0;
  for (std::size_t i = 0; i < Signals.size(); ++i) {
    sigaction(Signals[i], nullptr, &gOld[i]);
    // A signal ignored on entry (nohup, a background job) stays ignored.
    if (gOld[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(Signals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  // Ignored signals were saved too, so restoring them changes nothing.
  for (std::size_t i = 0; i < Signals.size(); ++i) sigaction(Signals[i], &gOld[i], nullptr);
}

void StopSignals::check() const {
  if (gReceived != 0) throw StopRequested{static_cast<int>(gReceived)};
}

int StopSignals::received() { return static_cast<int>(gReceived); }

}  // namespace varnello
