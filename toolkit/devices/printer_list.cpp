/*
 * Lists the places a print can go, as bare names, as an aligned table for reading, or as a hint
 * when a plain file name matches a CUPS queue. Devices come from a scan of /dev and queues from
 * the CUPS server, both asked afresh on each call, with devices listed first. Queues are written
 * with the cups: prefix.
 */
#include "toolkit/devices/printer_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "toolkit/devices/cups_printers.h"
#include "toolkit/devices/cups_state.h"
#include "toolkit/devices/printer_targets.h"

namespace varnello {

namespace {

struct Entry {
  std::string target;
  std::string what;
};

bool isCharacterDevice(const std::filesystem::path& path) {
  struct stat info {};
  // stat() follows links, so a link to a device counts, while a path that cannot be examined does
  // not.
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// /dev/usb/lp*, then /dev/lp*, each in number order.
std::vector<std::string> lpDevices() {
  std::vector<std::string> found;
  for (const char* dir : {"/dev/usb", "/dev"}) {
    std::vector<std::string> here;
    std::error_code error;
    // With the error code given, a directory that cannot be opened, such as a missing /dev/usb,
    // yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      // "lp0" and "lp12" pass. The size test is needed for a bare "lp", where the digit search
      // finds nothing wrong.
      if (name.starts_with("lp") && name.size() > 2 &&
          name.find_first_not_of("0123456789", 2) == std::string::npos &&
          isCharacterDevice(entry.path()))
        here.push_back(entry.path().string());
    }
    // Shorter names first gives number order within one directory: lp2 comes before lp10, which
    // plain text order would reverse.
    std::sort(here.begin(), here.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    found.insert(found.end(), here.begin(), here.end());
  }
  return found;
}

}  // namespace

std::string printerNamesText() {
  std::string text;
  for (const std::string& device : lpDevices()) text += device + "\n";
  for (const CupsQueue& queue : listCupsQueues().queues) text += "cups:" + queue.name + "\n";
  return text;
}

std::string printerListText() {
  std::vector<Entry> entries;
  for (const std::string& device : lpDevices()) entries.push_back({device, "printer device"});
  // Kept whole, because the empty case below also needs to know whether the server was reached and
  // its name.
  const CupsQueueList cups = listCupsQueues();
  for (const CupsQueue& queue : cups.queues)
    entries.push_back({"cups:" + queue.name, "CUPS queue, " + describeCupsQueue(queue.state)});
  if (entries.empty()) {
    return cups.reached ? "No printer devices, and no queues on the CUPS server at " + cups.server +
                              ".\n"
                        : "No printer devices, and no CUPS server at " + cups.server + ".\n";
  }

  const std::optional<std::string> chosen = defaultPrinterTarget();
  std::size_t width = 0;
  for (const Entry& e : entries) width = std::max(width, e.target.size());
  std::string text;
  for (const Entry& e : entries) {
    // The longest target gets 2 spaces. Beside the 12 characters of /dev/usb/lp0, the 8 of
    // /dev/lp0 get 12 - 8 + 2 = 6. As width is the maximum, the unsigned subtraction cannot wrap.
    text += e.target + std::string(width - e.target.size() + 2, ' ') + e.what;
    if (chosen && *chosen == e.target) text += " [default]";
    text += "\n";
  }
  return text;
}

std::string queueNamedAsFile(const std::string& target) {
  // A name with a dot is a file's (labels.prn), "-" standard output; no other
  // name costs a look-up.
  if (target.empty() || target == "-" || target.find_first_of("/.|:") != std::string::npos)
    return "";
  struct stat info {};
  // lstat() makes a dangling link count as something that exists. Only a name known to be absent
  // goes on to the CUPS look-up.
  if (::lstat(target.c_str(), &info) == 0 || errno != ENOENT) return "";
  const CupsQueueList cups = listCupsQueues();
  const bool queue = std::any_of(cups.queues.begin(), cups.queues.end(),
                                 [&](const CupsQueue& q) { return q.name == target; });
  if (!queue) return "";
  return "'" + target + "' is a CUPS queue and no file here: use cups:" + target +
         " for the queue, or ./" + target + " for a file";
}

}  // namespace varnello
