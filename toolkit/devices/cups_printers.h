#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/devices/cups_state.h"

namespace varnello {

// How long the lookups below wait for a server's answer (one that is down,
// or takes the connection and never answers, gives none) before they take
// it for no server.
inline constexpr std::chrono::milliseconds CupsLookupSilence{2000};

// The CUPS default destination: LPDEST or PRINTER, the user's lpoptions,
// else the server's default; none when there is no server or no default.
std::optional<std::string> defaultCupsQueue();

struct CupsQueue {
  std::string name;
  CupsPrinterState state;
};

struct CupsQueueList {
  bool reached = false;  // whether the server answered at all
  std::string server;    // the server asked, as the user would name it
  std::vector<CupsQueue> queues;
};

// The queues of the local CUPS server (or the one CUPS_SERVER names), sorted
// by name.
CupsQueueList listCupsQueues();

}  // namespace varnello
