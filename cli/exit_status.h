#pragma once

namespace varnello {

// The exit statuses of `varnello print`, as scripts test them (the numbers of
// sysexits.h where one fits; 2 for a wrong command line, as most tools do).
namespace exitstatus {
inline constexpr int Printed = 0;
inline constexpr int Usage = 2;
inline constexpr int BadData = 65;
inline constexpr int NoInput = 66;
inline constexpr int CannotCreate = 73;  // the picture of --preview
inline constexpr int PrinterFault = 74;
// Ended by signal n.
constexpr int signalled(int n) { return 128 + n; }
}  // namespace exitstatus

}  // namespace varnello
