/*
 * Checks the certificate chain a server showed for a host and puts a refusal into words: an empty
 * result means the chain verified, other text is the reason. The chain is decoded first, then a
 * trust list is filled from the system's authorities and, if one is named, the user's own file,
 * and GnuTLS verifies the chain against it. The helpers own the GnuTLS handles and serve the
 * wording, telling a replaced certificate from an unknown one and naming the hosts a certificate
 * is for.
 */
#include "toolkit/devices/server_certificate.h"

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <array>
#include <memory>

namespace varnello {

namespace {

struct CertificateFree {
  void operator()(gnutls_x509_crt_t certificate) const { gnutls_x509_crt_deinit(certificate); }
};
using Certificate = std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, CertificateFree>;

// The 1 makes the list free the authorities it holds as well, so a handle owned by a Certificate
// must not be added to it.
struct TrustListFree {
  void operator()(gnutls_x509_trust_list_t list) const { gnutls_x509_trust_list_deinit(list, 1); }
};
using TrustList = std::unique_ptr<std::remove_pointer_t<gnutls_x509_trust_list_t>, TrustListFree>;

Certificate fromDer(const std::string& der) {
  gnutls_x509_crt_t certificate = nullptr;
  if (gnutls_x509_crt_init(&certificate) < 0) return nullptr;
  // Owned before the import, so that bytes that do not parse still get the handle freed on the
  // early return.
  Certificate owned(certificate);
  const gnutls_datum_t data{reinterpret_cast<unsigned char*>(const_cast<char*>(der.data())),
                            static_cast<unsigned>(der.size())};
  if (gnutls_x509_crt_import(certificate, &data, GNUTLS_X509_FMT_DER) < 0) return nullptr;
  return owned;
}

// The certificates of a PEM file; none when it cannot be read.
std::vector<Certificate> certificatesIn(const std::string& file) {
  std::vector<Certificate> found;
  gnutls_datum_t text{};
  if (gnutls_load_file(file.c_str(), &text) < 0) return found;
  gnutls_x509_crt_t* list = nullptr;
  unsigned count = 0;
  if (gnutls_x509_crt_list_import2(&list, &count, &text, GNUTLS_X509_FMT_PEM, 0) >= 0) {
    // Each handle gets an owner of its own; the array that held them is freed separately, and the
    // file's text whether or not it parsed.
    for (unsigned i = 0; i < count; ++i) found.emplace_back(list[i]);
    gnutls_free(list);
  }
  gnutls_free(text.data);
  return found;
}

// The names a certificate is for, as a user reads them: "localhost,
// 192.0.2.7", else its common name.
std::string namesOf(gnutls_x509_crt_t certificate) {
  std::string names;
  auto add = [&names](const std::string& name) {
    if (!names.empty()) names += ", ";
    names += name;
  };
  for (unsigned i = 0;; ++i) {
    std::array<char, 256> name{};
    std::size_t size = name.size();
    const int type = gnutls_x509_crt_get_subject_alt_name(certificate, i, name.data(), &size, nullptr);
    if (type == GNUTLS_E_SHORT_MEMORY_BUFFER) continue;
    if (type < 0) break;
    if (type == GNUTLS_SAN_DNSNAME) {
      add(std::string(name.data(), size));
    } else if (type == GNUTLS_SAN_IPADDRESS && (size == 4 || size == 16)) {
      std::array<char, INET6_ADDRSTRLEN> text{};
      if (inet_ntop(size == 4 ? AF_INET : AF_INET6, name.data(), text.data(), text.size()))
        add(text.data());
    }
  }
  if (names.empty()) {
    std::array<char, 256> name{};
    std::size_t size = name.size();
    if (gnutls_x509_crt_get_dn_by_oid(certificate, GNUTLS_OID_X520_COMMON_NAME, 0, 0, name.data(),
                                      &size) >= 0)
      names.assign(name.data(), size);
  }
  return names.empty() ? "no host" : names;
}

// Whether `trusted` holds a certificate for `host` other than `shown`: the
// one the user trusted has been replaced.
bool replacesOneFor(const std::vector<Certificate>& trusted, gnutls_x509_crt_t shown,
                    const std::string& host) {
  // A trusted certificate equal to the shown one does not count, nor does one for another host; a
  // single one that matches the host and differs is enough.
  for (const Certificate& c : trusted) {
    if (gnutls_x509_crt_check_hostname(c.get(), host.c_str()) != 0 &&
        gnutls_x509_crt_equals(c.get(), shown) == 0)
      return true;
  }
  return false;
}

}  // namespace

std::string serverCertificateDistrust(const std::vector<std::string>& chain,
                                      const std::string& host,
                                      const std::optional<std::string>& trustedFile) {
  const std::string of = "the certificate for " + host;
  std::vector<Certificate> shown;
  for (const std::string& der : chain) {
    Certificate certificate = fromDer(der);
    if (!certificate) return of + " cannot be read";
    shown.push_back(std::move(certificate));
  }
  // An empty chain must end here, since path.front() below needs a first certificate, the server's
  // own.
  if (shown.empty()) return host + " showed no certificate";

  gnutls_x509_trust_list_t list = nullptr;
  if (gnutls_x509_trust_list_init(&list, 0) < 0) return of + " cannot be checked";
  const TrustList trust(list);
  // A system without authorities of its own may still trust the user's.
  gnutls_x509_trust_list_add_system_trust(list, 0, 0);
  std::vector<Certificate> usersOwn;
  if (trustedFile) {
    // Read into handles apart from those the trust list loads for itself, to compare with later. A
    // named file that yields nothing is refused even if the system's authorities could vouch for
    // the chain, so that a wrong path is noticed.
    usersOwn = certificatesIn(*trustedFile);
    if (usersOwn.empty() ||
        gnutls_x509_trust_list_add_trust_file(list, trustedFile->c_str(), nullptr,
                                              GNUTLS_X509_FMT_PEM, 0, 0) <= 0)
      return std::string("no certificate to trust can be read from ") + *trustedFile + " (" +
             TrustedCertificatesVariable + ")";
  }

  std::vector<gnutls_x509_crt_t> path;
  for (const Certificate& c : shown) path.push_back(c.get());
  // Verification covers the host name and the use as a TLS server, not just the signatures. A size
  // of 0 says that the text ends at its null byte.
  std::array<gnutls_typed_vdata_st, 2> purpose{{
      {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char*>(const_cast<char*>(host.c_str())), 0},
      {GNUTLS_DT_KEY_PURPOSE_OID,
       reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER)), 0},
  }};
  unsigned status = 0;
  // A negative return means the check could not be made; the verdict on the chain is in status.
  if (gnutls_x509_trust_list_verify_crt2(list, path.data(), static_cast<unsigned>(path.size()),
                                         purpose.data(), static_cast<unsigned>(purpose.size()), 0,
                                         &status, nullptr) < 0)
    return of + " cannot be checked";
  if (status == 0) return {};

  // Several bits may be set at once and the first test that matches words the answer: a chain that
  // is expired and has an unknown signer is reported for its signer.
  if (status & GNUTLS_CERT_SIGNER_NOT_FOUND) {
    // Without a trusted file usersOwn is empty and this is false, so *trustedFile is read only
    // when there is one.
    if (replacesOneFor(usersOwn, path.front(), host))
      return of + " has changed: it is not the one trusted in " + *trustedFile;
    return of + " is not trusted: no authority the system trusts signed it, and " +
           (trustedFile ? *trustedFile + " does not hold it" :
                          std::string(TrustedCertificatesVariable) + " names no file that holds it");
  }
  if (status & GNUTLS_CERT_EXPIRED) return of + " has expired";
  if (status & GNUTLS_CERT_NOT_ACTIVATED) return of + " is not valid yet";
  if (status & GNUTLS_CERT_UNEXPECTED_OWNER)
    return "the certificate " + host + " showed is for " + namesOf(path.front()) + ", not for " +
           host;
  if (status & GNUTLS_CERT_PURPOSE_MISMATCH) return of + " is not for a server";
  // Reached for a status with none of the bits above, such as a signature that fails.
  return of + " is not trusted: it does not verify";
}

}  // namespace varnello
