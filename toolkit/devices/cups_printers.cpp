#include "toolkit/devices/cups_printers.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

namespace varnello {

namespace {

struct ConnectionCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, ConnectionCloser>;

// A null password makes libcups abandon authentication, so a lookup never stops to prompt on the
// terminal.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// How often a wait on the server looks at the clock.
constexpr std::chrono::milliseconds LookupTick{100};

// A connection to the server, or none when it does not take the connection
// within CupsLookupSilence. libcups' own waits would let a server that takes
// the connection and never answers hold the start-up, --help and
// --list-printers for a minute; every wait on this one gives up once
// CupsLookupSilence has gone by since the lookup began.
struct Lookup {
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;
  Lookup() {
    http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                            static_cast<int>(CupsLookupSilence.count()), nullptr));
    if (http)
      httpSetTimeout(http.get(), std::chrono::duration<double>(LookupTick).count(), &goOn, this);
  }

  static int goOn(http_t*, void* lookup) {
    return std::chrono::steady_clock::now() < static_cast<const Lookup*>(lookup)->deadline;
  }

  const std::chrono::steady_clock::time_point deadline =
      std::chrono::steady_clock::now() + CupsLookupSilence;
  Connection http;
};

}  // namespace

std::optional<std::string> defaultCupsQueue() {
  cupsSetPasswordCB2(&noPassword, nullptr);
  const Lookup lookup;
  if (!lookup.http) return std::nullopt;
  cups_dest_t* dest = cupsGetNamedDest(lookup.http.get(), nullptr, nullptr);
  if (dest == nullptr) return std::nullopt;
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
}

CupsQueueList listCupsQueues() {
  cupsSetPasswordCB2(&noPassword, nullptr);
  CupsQueueList list;
  list.server = cupsServer();
  if (!list.server.starts_with("/")) list.server.append(":").append(std::to_string(ippPort()));
  const Lookup lookup;
  if (!lookup.http) return list;

  static const char* const wanted[] = {"printer-name", "printer-state", "printer-state-reasons",
                                       "printer-is-accepting-jobs", "printer-state-message"};
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  ipp_t* response = cupsDoRequest(lookup.http.get(), request, "/");
  if (response == nullptr) return list;
  list.reached = true;

  // The answer is one group of attributes per queue.
  CupsQueue queue;
  auto keep = [&] {
    if (!queue.name.empty()) list.queues.push_back(queue);
    queue = {};
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response); a != nullptr;
       a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
    if (name == nullptr) {
      keep();
      continue;
    }
    const std::string_view attribute = name;
    if (attribute == "printer-name") {
      queue.name = ippGetString(a, 0, nullptr);
    } else if (attribute == "printer-state") {
      queue.state.state = ippGetInteger(a, 0);
    } else if (attribute == "printer-is-accepting-jobs") {
      queue.state.accepting = ippGetBoolean(a, 0) != 0;
    } else if (attribute == "printer-state-message") {
      if (const char* message = ippGetString(a, 0, nullptr)) queue.state.message = message;
    } else if (attribute == "printer-state-reasons") {
      for (int i = 0; i < ippGetCount(a); ++i) {
        const char* reason = ippGetString(a, i, nullptr);
        if (reason != nullptr && std::string_view(reason) != "none")
          queue.state.reasons.emplace_back(reason);
      }
    }
  }
  keep();
  ippDelete(response);
  std::sort(list.queues.begin(), list.queues.end(),
            [](const CupsQueue& a, const CupsQueue& b) { return a.name < b.name; });
  return list;
}

}  // namespace varnello
