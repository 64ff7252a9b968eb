#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnello {

// Names a PEM file of certificates the user trusts for encrypted printer
// connections (ipps://), besides the authorities the system trusts: an
// authority's certificate, or a server's own (a self-signed one).
inline constexpr const char* TrustedCertificatesVariable = "VARNELLO_TRUSTED_CERTS";

// Why the certificates a TLS server showed (DER, its own first, then the
// ones that signed it) are no reason to send it a job as `host`; empty
// when they are. They must chain to an authority the system trusts or to a
// certificate in `trustedFile`, be valid today and name `host` (a name, or
// an IP address). A trusted file that cannot be read is a reason too.
std::string serverCertificateDistrust(const std::vector<std::string>& chain,
                                      const std::string& host,
                                      const std::optional<std::string>& trustedFile);

}  // namespace varnello
