#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace varnello {

// A key and a certificate for `host` (a DNS name), made by openssl into
// `dir` as NAME.crt and NAME.key: self-signed, or signed by `authority`
// (made earlier by this function) when one is given; valid for a month
// from now, or for January 2020 only when `expired`.
struct TestCertificate {
  std::string certificate;  // PEM files
  std::string key;
  bool made = false;

  static TestCertificate make(const std::string& dir, const std::string& name,
                              const std::string& host, bool expired = false,
                              const TestCertificate* authority = nullptr) {
    TestCertificate made{dir + "/" + name + ".crt", dir + "/" + name + ".key"};
    const std::string request = dir + "/" + name + ".csr";
    const std::string subject = " -subj /CN=" + host + " -addext subjectAltName=DNS:" + host;
    std::string line;
    if (!expired && authority == nullptr) {
      line = "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout " + made.key + " -out " +
             made.certificate + subject;
    } else {
      // Dates and a signer other than the key itself need openssl's ca.
      const std::string conf = dir + "/" + name + ".cnf";
      std::ofstream(conf) << "[ca]\ndefault_ca = test\n[test]\ndatabase = " << dir << "/" << name
                          << ".index\nnew_certs_dir = " << dir << "\nserial = " << dir << "/"
                          << name << ".serial\ndefault_md = sha256\npolicy = any\n"
                          << "copy_extensions = copy\nunique_subject = no\n"
                          << "[any]\ncommonName = supplied\n";
      std::ofstream(dir + "/" + name + ".index");
      std::ofstream(dir + "/" + name + ".serial") << "01\n";
      const std::string dates = expired ? " -startdate 20200101000000Z -enddate 20200201000000Z"
                                        : " -days 30";
      const std::string signer =
          authority ? " -cert " + authority->certificate + " -keyfile " + authority->key
                    : " -selfsign -keyfile " + made.key;
      line = "openssl req -new -newkey rsa:2048 -nodes -keyout " + made.key + " -out " + request +
             subject + " && openssl ca -batch -notext -config " + conf + signer + dates +
             " -in " + request + " -out " + made.certificate;
    }
    made.made = std::system(("(" + line + ") >/dev/null 2>&1").c_str()) == 0;
    return made;
  }
};

}  // namespace varnello
