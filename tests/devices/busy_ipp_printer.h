#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnello {

// An IPP printer on the loopback address (a port the kernel chose) that is
// busy with another job: it turns the first `busyAnswers` Create-Job
// requests away with server-error-busy, then takes the job. It keeps the
// bytes of the document and the operations it was asked, answers the printer
// idle and accepting and every job completed. Connections are served one
// after the other, on a thread of its own, with libcups' server side.
class BusyIppPrinter {
 public:
  explicit BusyIppPrinter(int busyAnswers) : busyLeft_(busyAnswers) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      failure_ = "cannot listen on the loopback address";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~BusyIppPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  BusyIppPrinter(const BusyIppPrinter&) = delete;
  BusyIppPrinter& operator=(const BusyIppPrinter&) = delete;

  const std::string& failure() const { return failure_; }
  std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }

  std::string received() const {
    const std::lock_guard lock(mutex_);
    return received_;
  }
  // The operations asked, in order: "Create-Job", "Send-Document"...
  std::vector<std::string> operations() const {
    const std::lock_guard lock(mutex_);
    return operations_;
  }
  int busyAnswersGiven() const {
    const std::lock_guard lock(mutex_);
    return busyGiven_;
  }
  // Whether it has taken the job (answered a Create-Job with its number).
  bool jobTaken() const {
    const std::lock_guard lock(mutex_);
    return jobTaken_;
  }

 private:
  void serve() {
    while (!stop_) {
      if (!readable(listener_)) continue;
      http_t* http = httpAcceptConnection(listener_, 1);
      if (http == nullptr) continue;
      while (!stop_ && answer(http)) {
      }
      httpClose(http);
    }
  }

  bool readable(int fd) const {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 50) > 0;
  }

  // One request and its answer; false when the connection is done.
  bool answer(http_t* http) {
    while (!readable(httpGetFd(http)))
      if (stop_) return false;
    char resource[HTTP_MAX_URI];
    if (httpReadRequest(http, resource, sizeof resource) != HTTP_STATE_POST) return false;
    http_status_t header;
    while ((header = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
    }
    if (header != HTTP_STATUS_OK) return false;
    if (httpGetExpect(http) == HTTP_STATUS_CONTINUE) {
      // The fields of the answer before must not go with this one.
      httpClearFields(http);
      if (httpWriteResponse(http, HTTP_STATUS_CONTINUE) != 0) return false;
    }
    ipp_t* request = ippNew();
    ipp_state_t state;
    while ((state = ippRead(http, request)) != IPP_STATE_DATA) {
      if (state == IPP_STATE_ERROR) {
        ippDelete(request);
        return false;
      }
    }
    // What follows the request is the document.
    std::string document;
    char buffer[8192];
    for (ssize_t got; (got = httpRead2(http, buffer, sizeof buffer)) > 0;)
      document.append(buffer, static_cast<std::size_t>(got));

    const ipp_op_t operation = ippGetOperation(request);
    ipp_t* response = ippNewResponse(request);
    ippDelete(request);
    {
      const std::lock_guard lock(mutex_);
      operations_.emplace_back(ippOpString(operation));
      switch (operation) {
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
          ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
          ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons",
                       nullptr, "none");
          ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
          break;
        case IPP_OP_CREATE_JOB:
          if (busyLeft_ > 0) {
            --busyLeft_;
            ++busyGiven_;
            ippSetStatusCode(response, IPP_STATUS_ERROR_BUSY);
            break;
          }
          jobTaken_ = true;
          ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 1);
          ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
          break;
        case IPP_OP_SEND_DOCUMENT:
          received_ += document;
          break;
        case IPP_OP_GET_JOB_ATTRIBUTES:
          ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_COMPLETED);
          break;
        default:
          break;
      }
    }
    httpClearFields(http);
    httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    httpSetLength(http, ippLength(response));
    bool written = httpWriteResponse(http, HTTP_STATUS_OK) == 0;
    while (written && (state = ippWrite(http, response)) != IPP_STATE_DATA)
      written = state != IPP_STATE_ERROR;
    ippDelete(response);
    return written;
  }

  int listener_ = -1;
  int port_ = 0;
  std::string failure_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  int busyLeft_;
  int busyGiven_ = 0;
  bool jobTaken_ = false;
  std::string received_;
  std::vector<std::string> operations_;
};

}  // namespace varnello
