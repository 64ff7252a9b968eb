#include "toolkit/devices/cups_printer_target.h"

#include <cups/cups.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "toolkit/core/error.h"
#include "toolkit/devices/server_certificate.h"

namespace varnello {

namespace {

using Clock = std::chrono::steady_clock;

struct IppDeleter {
  void operator()(ipp_t* message) const { ippDelete(message); }
};
// An IPP message owned, so that none is lost when a stop is thrown on.
using IppMessage = std::unique_ptr<ipp_t, IppDeleter>;

constexpr const char* RawFormat = "application/vnd.cups-raw";
// How long one connection attempt, and the whole connection, may take.
constexpr std::chrono::milliseconds ConnectAttempt{500};
constexpr std::chrono::seconds ConnectLimit{10};
// A cancel after a fault or a stop must not hold the program up for long.
constexpr std::chrono::seconds CancelLimit{5};

// Where the requests go: a host and port or a local socket, the resource
// path and the printer-uri the requests name.
struct Endpoint {
  std::string host;
  int port = 0;
  http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  std::string resource;
  std::string printerUri;
  std::string queue;  // the queue's name, as the user knows it
  bool valid = true;
};

Endpoint endpointOf(const PrinterAddress& address) {
  Endpoint end;
  char uri[HTTP_MAX_URI];
  if (address.uri.empty()) {
    end.host = cupsServer();
    end.port = ippPort();
    end.encryption = cupsEncryption();
    end.resource = "/printers/" + address.queue;
    end.queue = address.queue;
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", address.queue.c_str());
    end.printerUri = uri;
    return end;
  }
  char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
  int port = 0;
  const http_uri_status_t parsed =
      httpSeparateURI(HTTP_URI_CODING_ALL, address.uri.c_str(), scheme, sizeof scheme, user,
                      sizeof user, host, sizeof host, &port, resource, sizeof resource);
  end.valid = parsed >= HTTP_URI_STATUS_OK;
  end.host = host;
  end.port = port;
  end.encryption = std::string_view(scheme) == "ipps" ? HTTP_ENCRYPTION_ALWAYS
                                                       : HTTP_ENCRYPTION_IF_REQUESTED;
  end.resource = resource;
  end.printerUri = address.uri;
  const std::string_view path(resource);
  end.queue = std::string(path.substr(path.find_last_of('/') + 1));
  return end;
}

// Without this libcups would ask for a password on the terminal, under the
// screen. A server that wants one refuses the job instead.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

int faultOfStatus(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
      return err::DeviceUnavailable;
    case IPP_STATUS_ERROR_TIMEOUT:
      return err::DeviceTimeout;
    default:
      return err::DeviceIoError;
  }
}

CupsPrinterState printerStateOf(ipp_t* response) {
  CupsPrinterState printer;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
    printer.state = ippGetInteger(a, 0);
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    printer.accepting = ippGetBoolean(a, 0) != 0;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      const char* reason = ippGetString(a, i, nullptr);
      if (reason != nullptr && std::string_view(reason) != "none") printer.reasons.emplace_back(reason);
    }
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
    if (const char* message = ippGetString(a, 0, nullptr)) printer.message = message;
  }
  return printer;
}

}  // namespace

// One connection to the server, with every wait on it turned into calls of
// the target's wait hook about every WaitTick, and given up when the hook
// throws or when nothing moves before the deadline. libcups is C: what the
// hook throws is kept and thrown again once libcups has returned.
class CupsPrinterTarget::Session {
 public:
  Session(Endpoint end, std::function<void()> waiting)
      : end_(std::move(end)), waiting_(std::move(waiting)) {}
  ~Session() {
    if (http_ != nullptr) httpClose(http_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Endpoint& endpoint() const { return end_; }

  // Connects within `limit`; false when the server cannot be reached, or
  // is not to be trusted (refusal() says why).
  bool connect(std::chrono::milliseconds limit = ConnectLimit) {
    if (!end_.valid || end_.host.empty()) return false;
    const auto until = Clock::now() + limit;
    while (http_ == nullptr) {
      const auto start = Clock::now();
      http_ = httpConnect2(end_.host.c_str(), end_.port, nullptr, AF_UNSPEC, end_.encryption, 1,
                           static_cast<int>(ConnectAttempt.count()), nullptr);
      if (http_ != nullptr) break;
      // A refusal comes at once; only a server that does not answer is tried
      // again, while the hook may still end the wait.
      if (Clock::now() - start < ConnectAttempt / 2 || Clock::now() >= until) return false;
      tick();
    }
    httpSetTimeout(http_, std::chrono::duration<double>(PrinterTarget::WaitTick).count(),
                   &Session::onStall, this);
    refusal_ = distrust();
    return refusal_.empty();
  }
  // Whether the connection still shows the certificate that was checked.
  // libcups connects again on its own after a connection breaks, inside a
  // request, and does not ask us: a new certificate is checked before the
  // answer is taken or another byte of the job goes out.
  bool stillTrusted() {
    if (!refusal_.empty()) return false;
    if (!encrypted_) return true;
    if (!httpIsEncrypted(http_)) {
      refusal_ = end_.host + " is no longer reached encrypted";
      return false;
    }
    std::vector<std::string> chain = chainShown();
    if (chain == checked_) return true;
    refusal_ = distrust();
    return refusal_.empty();
  }
  const std::string& refusal() const { return refusal_; }

  // The deadline of the next waits: nothing moving for `limit` gives up.
  void allow(std::chrono::milliseconds limit) { deadline_ = Clock::now() + limit; }

  // A request and its response, or nullptr with the fault in `fault`.
  ipp_t* request(ipp_t* request, int& fault) {
    IppMessage response(cupsDoRequest(http_, request, end_.resource.c_str()));
    rethrow();
    const ipp_status_t status = cupsLastError();
    lastStatus_ = status;
    if (!stillTrusted()) {
      fault = err::DeviceUnavailable;
    } else if (timedOut_) {
      fault = err::DeviceTimeout;
    } else if (response == nullptr) {
      // No answer at all is a server gone; an answer that it wants us to log
      // in is a refusal of its own.
      fault = status == IPP_STATUS_ERROR_NOT_AUTHORIZED || status == IPP_STATUS_ERROR_FORBIDDEN ||
                      status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED
                  ? err::DeviceIoError
                  : err::DeviceUnavailable;
    } else if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
      fault = faultOfStatus(status);
    }
    if (fault != 0) {
      said_ = saidOf(status);
      return nullptr;
    }
    return response.release();
  }

  // Why the last request failed, in the server's words where it gave some.
  std::string why() const { return refusal_.empty() ? said_ : refusal_; }
  bool busy() const { return lastStatus_ == IPP_STATUS_ERROR_BUSY; }

  ipp_t* newRequest(ipp_op_t operation) const {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 end_.printerUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
  }

  // Opens the document: the request goes out, its data follows in send().
  int startDocument(int jobId, const std::string& format) {
    ipp_t* request = newRequest(IPP_OP_SEND_DOCUMENT);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 format.c_str());
    ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    const http_status_t status =
        cupsSendRequest(http_, request, end_.resource.c_str(), CUPS_LENGTH_VARIABLE);
    ippDelete(request);
    rethrow();
    if (!stillTrusted()) return err::DeviceUnavailable;
    if (timedOut_) return err::DeviceTimeout;
    if (status == HTTP_STATUS_CONTINUE) return 0;
    said_ = saidOf(cupsLastError());
    return faultOfStatus(cupsLastError());
  }

  int send(std::span<const std::uint8_t> bytes) {
    if (!stillTrusted()) return err::DeviceUnavailable;
    const http_status_t status = cupsWriteRequestData(
        http_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    rethrow();
    if (timedOut_) return err::DeviceTimeout;
    if (status == HTTP_STATUS_CONTINUE) return 0;
    // The server answered before the end of the document: it refuses it.
    IppMessage answer(cupsGetResponse(http_, end_.resource.c_str()));
    rethrow();
    const ipp_status_t refusal = cupsLastError();
    said_ = saidOf(refusal);
    return refusal > IPP_STATUS_OK_EVENTS_COMPLETE ? faultOfStatus(refusal) : err::DeviceFault;
  }

  int finishDocument() {
    const IppMessage response(cupsGetResponse(http_, end_.resource.c_str()));
    rethrow();
    const ipp_status_t status = cupsLastError();
    if (!stillTrusted()) return err::DeviceUnavailable;
    if (timedOut_) return err::DeviceTimeout;
    if (response == nullptr && status < IPP_STATUS_ERROR_BAD_REQUEST) return err::DeviceFault;
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) return 0;
    said_ = saidOf(status);
    return faultOfStatus(status);
  }

  // Calls the hook; what it throws goes on at once. The time it takes (a
  // question on the screen) is the user's, not the printer's: it moves the
  // deadline on.
  void tick() {
    if (!waiting_) return;
    const auto start = Clock::now();
    try {
      waiting_();
    } catch (...) {
      paused(Clock::now() - start);
      throw;
    }
    paused(Clock::now() - start);
  }
  // All the time the hook has taken.
  Clock::duration hookTime() const { return hookTime_; }

 private:
  // What a refusal means for the user: the queue named, the server's own
  // message after.
  std::string saidOf(ipp_status_t status) const {
    const char* message = cupsLastErrorString();
    const std::string own = message != nullptr && *message != 0 ? std::string(message) : "";
    const std::string host = end_.host.starts_with("/") ? "the local CUPS server" : end_.host;
    switch (status) {
      case IPP_STATUS_ERROR_NOT_FOUND:
        return "no queue '" + end_.queue + "' on " + host;
      case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return "queue '" + end_.queue + "' is not accepting jobs";
      case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return "queue '" + end_.queue + "' does not take this kind of document (document format not supported)";
      case IPP_STATUS_ERROR_NOT_AUTHORIZED:
      case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return host + " wants a user name and password for queue '" + end_.queue + "'";
      case IPP_STATUS_ERROR_FORBIDDEN:
        return host + " does not let this user print to queue '" + end_.queue + "'";
      default:
        return own.empty() ? std::string(ippErrorString(status)) : own;
    }
  }

  static int onStall(http_t*, void* data) {
    return static_cast<Session*>(data)->keepWaiting() ? 1 : 0;
  }

  bool keepWaiting() noexcept {
    if (failure_) return false;
    try {
      tick();
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
    if (deadline_ && Clock::now() >= *deadline_) {
      timedOut_ = true;
      return false;
    }
    return true;
  }

  void paused(Clock::duration time) {
    hookTime_ += time;
    if (deadline_) *deadline_ += time;
  }

  void rethrow() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

  // An encrypted connection goes on only to a server whose certificate is
  // valid for its name and signed by an authority the system trusts, or is
  // one the user trusts (VARNELLO_TRUSTED_CERTS); nothing has been sent to
  // it yet. libcups' own check (httpCredentialsGetTrust) takes any
  // certificate on first use and a changed one after, and never asks the
  // system's authorities; the callback of cupsSetServerCertCB is not called
  // with GnuTLS. So the certificates it copies are checked here.
  std::string distrust() {
    if (!httpIsEncrypted(http_)) return {};
    encrypted_ = true;
    std::vector<std::string> chain = chainShown();
    std::optional<std::string> trustedFile;
    if (const char* file = std::getenv(TrustedCertificatesVariable); file != nullptr && *file != 0)
      trustedFile = file;
    std::string why = serverCertificateDistrust(chain, end_.host, trustedFile);
    if (why.empty()) checked_ = std::move(chain);
    return why;
  }

  // The certificates the server showed, as DER.
  std::vector<std::string> chainShown() const {
    std::vector<std::string> chain;
    cups_array_t* credentials = nullptr;
    if (httpCopyCredentials(http_, &credentials) == 0) {
      for (auto* c = static_cast<http_credential_t*>(cupsArrayFirst(credentials)); c != nullptr;
           c = static_cast<http_credential_t*>(cupsArrayNext(credentials)))
        chain.emplace_back(static_cast<const char*>(c->data), c->datalen);
    }
    httpFreeCredentials(credentials);
    return chain;
  }

  Endpoint end_;
  std::function<void()> waiting_;
  http_t* http_ = nullptr;
  std::optional<Clock::time_point> deadline_;
  bool timedOut_ = false;
  std::exception_ptr failure_;
  Clock::duration hookTime_{};
  std::string refusal_;
  std::string said_;
  ipp_status_t lastStatus_ = IPP_STATUS_OK;
  // Whether the connection was encrypted when it was made, and the
  // certificates it then showed that passed the check.
  bool encrypted_ = false;
  std::vector<std::string> checked_;
};

namespace {

// The queue's state through `session`, or its fault in `fault`.
std::optional<CupsPrinterState> askPrinter(CupsPrinterTarget::Session& session, int& fault) {
  static const char* const wanted[] = {"printer-state", "printer-state-reasons",
                                       "printer-is-accepting-jobs", "printer-state-message"};
  ipp_t* request = session.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  const IppMessage response(session.request(request, fault));
  if (response == nullptr) return std::nullopt;
  return printerStateOf(response.get());
}

std::optional<CupsJobState> askJob(CupsPrinterTarget::Session& session, int jobId, int& fault) {
  ipp_t* request = session.newRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "job-state");
  const IppMessage response(session.request(request, fault));
  if (response == nullptr) return std::nullopt;
  CupsJobState job;
  if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
    job.state = ippGetInteger(a, 0);
  return job;
}

}  // namespace

CupsPrinterTarget::CupsPrinterTarget(const PrinterAddress& address,
                                     std::chrono::milliseconds noProgress)
    : address_(address) {
  setNoProgressTimeout(noProgress);
  cupsSetPasswordCB2(&noPassword, nullptr);
}

CupsPrinterTarget::~CupsPrinterTarget() { abortJob(); }

void CupsPrinterTarget::nameJob(const std::string& name) { jobName_ = name; }

bool CupsPrinterTarget::takeDocumentAs(const std::string& format) {
  format_ = format;
  return true;
}

void CupsPrinterTarget::startJob() {
  jobTaken_ = 0;
  session_ = std::make_unique<Session>(endpointOf(address_), [this] { waiting(); });
  Session& session = *session_;
  if (!session.connect())
    fail(err::DeviceUnavailable, session.refusal().empty()
                                     ? "no CUPS or IPP server answers at " + session.endpoint().host
                                     : session.refusal());
  session.allow(noProgressTimeout());
  int fault = 0;
  const std::optional<CupsPrinterState> printer = askPrinter(session, fault);
  if (!printer) fail(fault, session.why());
  const std::string& queue = session.endpoint().queue;
  if (const CupsFault queueFault = cupsQueueFault(*printer, queue); queueFault.number != 0)
    fail(queueFault.number, queueFault.why);
  // Reasons the queue had before our job are not the job's: a printer once
  // out of labels may be full again.
  staleReasons_ = printer->reasons;

  IppMessage response;
  for (;;) {
    ipp_t* create = session.newRequest(IPP_OP_CREATE_JOB);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName_.c_str());
    // Each answer stands on its own: the busy one before is no fault of this.
    fault = 0;
    response.reset(session.request(create, fault));
    // A printer busy with another job takes ours when it is done: it is
    // waited on for as long as that job takes, as a job being printed is,
    // with the progress told why, until the user stops the print.
    if (response != nullptr || !session.busy()) break;
    setWaitsForBusyPrinter(true);
    for (auto waited = std::chrono::milliseconds(0); waited < PollEvery; waited += WaitTick) {
      session.tick();
      std::this_thread::sleep_for(WaitTick);
    }
    session.allow(noProgressTimeout());
  }
  setWaitsForBusyPrinter(false);
  if (response == nullptr) fail(fault, session.why());
  if (ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER))
    jobId_ = ippGetInteger(id, 0);
  response.reset();
  if (jobId_ <= 0) fail(err::DeviceIoError);
  if (const int started = session.startDocument(jobId_, format_)) fail(started, session.why());
}

void CupsPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (!session_) startJob();
  session_->allow(noProgressTimeout());
  if (const int fault = session_->send(bytes)) fail(fault, session_->why());
  jobSent_ += bytes.size();
}

void CupsPrinterTarget::endJob() {
  if (!session_) return;
  session_->allow(noProgressTimeout());
  if (const int fault = session_->finishDocument()) fail(fault, session_->why());
  waitForCompletion();
  // Only a job the server completed was printed: until then nothing was
  // taken, however much was sent.
  jobTaken_ = jobSent_;
  closeJob();
}

void CupsPrinterTarget::waitForCompletion() {
  Session& session = *session_;
  std::optional<std::pair<CupsJobState, CupsPrinterState>> last;
  auto lastMove = Clock::now();
  auto hookTime = session.hookTime();
  for (;;) {
    session.allow(noProgressTimeout());
    int fault = 0;
    const std::optional<CupsJobState> job = askJob(session, jobId_, fault);
    if (!job) fail(fault, session.why());
    if (job->state == CupsJobState::Completed) return;
    const std::optional<CupsPrinterState> printer = askPrinter(session, fault);
    if (!printer) fail(fault, session.why());
    // A reason left over from before our job that has gone is no longer
    // stale: should it come again, it is the job's.
    std::erase_if(staleReasons_, [&](const std::string& reason) {
      return std::find(printer->reasons.begin(), printer->reasons.end(), reason) ==
             printer->reasons.end();
    });
    if (const CupsFault jobFault =
            cupsJobFault(*job, *printer, session.endpoint().queue, staleReasons_);
        jobFault.number != 0)
      fail(jobFault.number, jobFault.why);

    const auto now = Clock::now();
    lastMove += session.hookTime() - hookTime;
    hookTime = session.hookTime();
    const std::pair<CupsJobState, CupsPrinterState> seen{*job, *printer};
    if (!last || *last != seen || !cupsJobStuck(*job, *printer)) lastMove = now;
    last = seen;
    if (now - lastMove >= noProgressTimeout()) fail(err::DeviceTimeout);

    for (auto waited = std::chrono::milliseconds(0); waited < PollEvery; waited += WaitTick) {
      std::this_thread::sleep_for(WaitTick);
      session.tick();
    }
  }
}

void CupsPrinterTarget::closeJob() noexcept {
  setWaitsForBusyPrinter(false);
  session_.reset();
  jobId_ = 0;
  jobSent_ = 0;
  jobName_ = DefaultJobName;
  format_ = RawFormat;
}

void CupsPrinterTarget::abortJob() noexcept {
  if (!session_) return;
  const int jobId = jobId_;
  // The connection may be in the middle of a document: a fresh one cancels.
  const Endpoint end = session_->endpoint();
  closeJob();
  if (jobId <= 0) return;
  try {
    Session cancel(end, {});
    if (!cancel.connect(CancelLimit)) return;
    cancel.allow(CancelLimit);
    ipp_t* request = cancel.newRequest(IPP_OP_CANCEL_JOB);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    int fault = 0;
    const IppMessage answer(cancel.request(request, fault));
  } catch (...) {
    // Nothing more can be done for a job the server will not cancel.
  }
}

}  // namespace varnello
