#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace varnello {

// A cupsd of the test's own: configuration, spool, logs, socket and backends
// all in one scratch directory, reached through that socket only, and on
// 127.0.0.1 at a free port when asked. Queues print through small sh
// backends of the test's. cupsd runs backends as the unprivileged user lp
// (it refuses to run them as root), so what they write goes into out(),
// which lp may write. Stopped and removed with the object.
class CupsServer {
 public:
  // With `tls`, cupsd also speaks TLS on its port, showing the certificate
  // given to serveCertificate() (there is none before).
  explicit CupsServer(bool onLoopback = false, bool tls = false) : tls_(tls) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "varnello-cupsd-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      failure_ = "no scratch directory";
      return;
    }
    dir_ = pattern;
    if (::geteuid() != 0) {
      failure_ = "cupsd must be started as root to run its backends as lp";
      return;
    }
    if (::access("/usr/sbin/cupsd", X_OK) != 0) {
      failure_ = "no /usr/sbin/cupsd (Debian package cups)";
      return;
    }
    socket_ = dir_ + "/cups.sock";
    if (onLoopback) port_ = freeLoopbackPort();
    prepare();
    start();
  }
  ~CupsServer() {
    stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Empty when the server runs; else why it does not (for a skip or a failure).
  const std::string& failure() const { return failure_; }
  const std::string& socketPath() const { return socket_; }
  int port() const { return port_; }
  // A directory the backends (user lp) may write into.
  std::string out(const std::string& name) const { return dir_ + "/out/" + name; }
  // The end of cupsd's log, for failure messages.
  std::string errorLog() const {
    const std::string log = readAll(dir_ + "/log/error_log");
    std::size_t start = log.size();
    for (int lines = 0; lines <= 40 && start > 0; ++lines) {
      const std::size_t newline = log.rfind('\n', start - 1);
      start = newline == std::string::npos ? 0 : newline;
    }
    return "cupsd's log:\n" + log.substr(start);
  }

  // The certificate and key (PEM files) shown from the next TLS connection
  // on: cupsd reads them as each connection starts. Each takes the place of
  // the one before whole.
  bool serveCertificate(const std::string& certificate, const std::string& key) const {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::pair<std::string, std::string> files[] = {{key, "localhost.key"},
                                                         {certificate, "localhost.crt"}};
    for (const auto& [from, to] : files) {
      const std::string target = dir_ + "/ssl/" + to;
      fs::copy_file(from, target + ".new", fs::copy_options::overwrite_existing, error);
      if (!error) fs::rename(target + ".new", target, error);
      if (error) return false;
    }
    return true;
  }

  // Every job the server has had, printed or not ("lpstat -W all -o").
  std::string allJobs() const {
    std::string text;
    run("lpstat -W all -o", &text);
    return text;
  }

  // An enabled queue printing through `script`, a piece of sh run by cupsd
  // as lp for each job, with the job's bytes readable from "$JOB".
  bool addQueue(const std::string& name, const std::string& script) {
    const std::string backend = dir_ + "/bin/backend/" + name;
    writeAll(backend,
             "#!/bin/sh\n"
             "# Without arguments cupsd asks which devices the backend knows.\n"
             "[ $# -eq 0 ] && exit 0\n"
             "JOB=${6:-/dev/stdin}\n" +
                 script + "\n");
    ::chmod(backend.c_str(), 0755);
    return run("lpadmin -p " + name + " -v " + name + ":/ -E") == 0;
  }

  // Runs a CUPS command line (lpadmin, lpstat, cancel, cupsdisable, lp) with
  // CUPS_SERVER pointing at this server; the exit status, and its output in
  // `output` when given.
  int run(const std::string& command, std::string* output = nullptr) const {
    const std::string line = "CUPS_SERVER='" + socket_ + "' " + command + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      text.append(buffer.data(), count);
    const int status = ::pclose(pipe);
    if (output != nullptr) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Polls `done` until it holds or `limit` has passed; a loaded machine may
  // take a while to run a job through cupsd.
  static bool waitUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The jobs cupsd still has to print ("lpstat -o"), one a line.
  std::string pendingJobs() const {
    std::string text;
    run("lpstat -o", &text);
    return text;
  }

  static std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  static void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  static int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    ::close(fd);
    return port;
  }

  void prepare() {
    namespace fs = std::filesystem;
    for (const char* sub : {"root", "spool", "cache", "state", "log", "bin", "bin/backend", "out"})
      fs::create_directories(dir_ + "/" + sub);
    // cupsd reaches its programs only through directories lp may read, and
    // checks that they are no one else's to change.
    for (const char* sub : {"", "/root", "/log", "/bin", "/bin/backend"})
      ::chmod((dir_ + sub).c_str(), 0755);
    ::chmod((dir_ + "/out").c_str(), 0777);
    fs::create_directories(dir_ + "/spool/tmp");
    ::chmod((dir_ + "/spool/tmp").c_str(), 01777);
    for (const char* sub : {"daemon", "filter", "monitor", "notifier", "cgi-bin", "driver"})
      fs::create_directory_symlink(std::string("/usr/lib/cups/") + sub, dir_ + "/bin/" + sub);

    // cupsd shows the keychain's localhost.crt to every TLS client, as it is
    // ServerName; it makes none of its own.
    std::string keychain;
    if (tls_) {
      fs::create_directories(dir_ + "/ssl");
      keychain = "ServerKeychain " + dir_ + "/ssl\nCreateSelfSignedCerts no\n";
    }
    writeAll(dir_ + "/root/cups-files.conf",
             keychain + "User lp\nGroup lp\nSystemGroup root\n"
             "ServerRoot " + dir_ + "/root\nServerBin " + dir_ + "/bin\n"
             "DataDir /usr/share/cups\nRequestRoot " + dir_ + "/spool\n"
             "TempDir " + dir_ + "/spool/tmp\nCacheDir " + dir_ + "/cache\n"
             "StateDir " + dir_ + "/state\nAccessLog " + dir_ + "/log/access_log\n"
             "ErrorLog " + dir_ + "/log/error_log\nPageLog " + dir_ + "/log/page_log\n"
             "FileDevice No\n");
    std::string listen = "Listen " + socket_ + "\n";
    if (port_ != 0) listen += "Listen 127.0.0.1:" + std::to_string(port_) + "\n";
    // Anyone who reaches this private server may do anything: it has no
    // other users, and the tests stop queues and cancel jobs as root.
    if (tls_) listen += "ServerName localhost\n";
    writeAll(dir_ + "/root/cupsd.conf",
             "LogLevel info\n" + listen +
                 "Browsing Off\nDefaultAuthType None\nWebInterface No\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                 "  </Limit>\n</Policy>\n");
  }

  void start() {
    const std::string conf = dir_ + "/root/cupsd.conf";
    const std::string files = dir_ + "/root/cups-files.conf";
    const std::string log = dir_ + "/log/cupsd.out";
    std::vector<std::string> args{"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      failure_ = "cupsd did not start";
      return;
    }
    const bool ready = waitUntil([this] { return answers() || exited(); });
    if (!ready || exited()) failure_ = "cupsd did not come up:\n" + readAll(log) + errorLog();
  }

  bool exited() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ < 0;
  }

  // Whether cupsd accepts a connection on its socket (and on its port).
  bool answers() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (!connected || port_ == 0) return connected;
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    loopback.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool listening =
        ::connect(tcp, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) == 0;
    ::close(tcp);
    return listening;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!waitUntil([this] { return exited(); }, std::chrono::seconds(10))) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

  bool tls_ = false;
  std::string dir_;
  std::string socket_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string failure_;
};

}  // namespace varnello
