#include "toolkit/backends/terminal/terminal_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/core/word_wrap.h"
#include "toolkit/forms/geometry.h"

// Last: curses defines macros (scroll, move, clear) that clash with our names.
#include <curses.h>

namespace varnello {

namespace {

// A signal handler can reach nothing but globals: the write end of the
// self-pipe, and the backend that atexit must restore.
int gSignalPipe[2] = {-1, -1};
TerminalBackend* gLive = nullptr;

// SIGQUIT is Ctrl+\ at the keyboard: it ends the program as Ctrl+C does.
// SIGTSTP (Ctrl+Z) suspends it: the terminal must be given back first.
constexpr int kSignals[] = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP};
struct sigaction gOldActions[std::size(kSignals)];

extern "C" void onSignal(int sig) {
  int saved = errno;
  auto byte = static_cast<unsigned char>(sig);
  if (gSignalPipe[1] >= 0) (void)!::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

extern "C" void restoreAtExit() {
  if (gLive != nullptr) gLive->restore();
}


void writeAll(std::FILE* out, const char* text) {
  std::fputs(text, out);
  std::fflush(out);
}

// Mouse reporting (SGR where the terminal has it); Alt as ESC before the key
// (xterm sends Alt+e as an 8-bit character unless it is asked for this, mode
// 1036); a paste bracketed, so that it is known as text (mode 2004). Each
// terminal takes what it knows of these and ignores the rest.
constexpr const char* kModesOn = "\033[?1000h\033[?1006h\033[?1036h\033[?2004h";
constexpr const char* kModesOff = "\033[?2004l\033[?1036l\033[?1000l\033[?1006l";

void catchSignal(int sig, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, old);
}

// Keys typed while the program could not read them (a long print) must not
// reach the shell that gets the terminal next; nor may the rest of a mouse
// report the terminal sent before mouse reporting went off.
void discardTypedAhead(int fd) { ::tcflush(fd, TCIFLUSH); }

// Ctrl+S and Ctrl+Q are keys here, not flow control: a Ctrl+S would freeze
// the screen with nothing on it to say why. Ctrl+C, Ctrl+\ and Ctrl+Z come
// in as bytes, not as signals the terminal makes of them: a paste holding
// one of them is text, and the input decoder gives the keys their meaning.
// Curses keeps the mode it finds as the program's own, to set again after a
// suspend.
void keysNotFlowControlNorSignals(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  ::tcsetattr(fd, TCSANOW, &mode);
  def_prog_mode();
}

bool hasCapability(const char* name) {
  char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// A terminal without an alternate screen (the Linux console, vt100, vt220)
// keeps the program's last screen when curses ends, with the cursor at its
// bottom, where the shell would write its prompt over it: it is cleared,
// and the cursor left at its top.
void clearWithoutAlternateScreen(std::FILE* out) {
  if (hasCapability("smcup") || !hasCapability("clear")) return;
  // Without its padding ("$<50>"), which terminals of today do not need.
  std::string clear = tigetstr("clear");
  for (auto at = clear.find("$<"); at != std::string::npos; at = clear.find("$<", at)) {
    const auto end = clear.find('>', at);
    if (end == std::string::npos) break;
    clear.erase(at, end - at + 1);
  }
  writeAll(out, clear.c_str());
}

void releaseSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &gOldActions[i], nullptr);
}

void makePipe() {
  if (gSignalPipe[0] >= 0) return;
  if (::pipe(gSignalPipe) != 0) throw std::runtime_error("cannot create the signal pipe");
  for (int fd : gSignalPipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

// The locale says what the terminal shows and sends: UTF-8 or not, the
// program follows it (curses too, which converts characters by it).
TerminalCharset chooseLocale() {
  std::setlocale(LC_ALL, "");
  return TerminalCharset::fromLocale();
}

}  // namespace

TerminalBackend::TerminalBackend() : charset_(chooseLocale()) {
  if (const auto& table = charset_.table()) decoder_ = InputDecoder(*table);
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    inputFd_ = STDIN_FILENO;
    output_ = stdout;
  } else {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("no terminal to run in");
    ownedTty_ = ::fdopen(fd, "r+");
    if (ownedTty_ == nullptr) {
      ::close(fd);
      throw std::runtime_error("no terminal to run in");
    }
    inputFd_ = fd;
    output_ = ownedTty_;
  }
  makePipe();

  // Taken before curses starts: it installs its own handlers (SIGTSTP among
  // them, which knows nothing of mouse reporting) only where it finds none.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) catchSignal(kSignals[i], &gOldActions[i]);

  screen_ = newterm(nullptr, output_, output_ == stdout ? stdin : ownedTty_);
  if (screen_ == nullptr) {
    releaseSignals();
    if (ownedTty_ != nullptr) std::fclose(ownedTty_);
    throw std::runtime_error("the terminal type is unknown (TERM)");
  }
  set_term(screen_);
  // A terminal that cannot place its cursor would show one broken row.
  if (!hasCapability("cup")) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    releaseSignals();
    if (ownedTty_ != nullptr) std::fclose(ownedTty_);
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("the terminal cannot place its cursor (TERM=") +
                             (term != nullptr ? term : "") + ")");
  }
  active_ = true;
  cbreak();
  noecho();
  nonl();
  keysNotFlowControlNorSignals(inputFd_);
  if (has_colors()) {
    start_color();
    use_default_colors();
    // The PC's own colours where the terminal can show them: by their red,
    // green and blue (direct colour), or as the nearest of xterm's 256.
    constexpr int DirectColours = 1 << 24;
    depth_ = COLORS >= DirectColours && tigetflag("RGB") > 0 ? ColorDepth::Direct
             : COLORS >= 256                                  ? ColorDepth::Palette256
             : COLORS >= 16                                   ? ColorDepth::Sixteen
             : COLORS >= 8                                    ? ColorDepth::Eight
                                                              : ColorDepth::None;
  }
  // The Linux console cannot show dim together with colours (no_color_video
  // names it): there a weaker colour stands in.
  constexpr int NoColorDim = 16;
  int noColorVideo = tigetnum("ncv");
  canDim_ = hasCapability("dim") &&
            (depth_ == ColorDepth::None || noColorVideo < 0 || (noColorVideo & NoColorDim) == 0);
  writeAll(output_, kModesOn);

  if (gLive == nullptr) {
    static bool registered = false;
    if (!registered) std::atexit(restoreAtExit);
    registered = true;
  }
  gLive = this;
  resize();
}

TerminalBackend::~TerminalBackend() {
  restore();
  if (screen_ != nullptr) delscreen(screen_);
  if (ownedTty_ != nullptr) std::fclose(ownedTty_);
}

void TerminalBackend::restore() {
  if (!active_) return;
  active_ = false;
  releaseSignals();
  curs_set(1);
  endwin();
  clearWithoutAlternateScreen(output_);
  writeAll(output_, kModesOff);
  discardTypedAhead(inputFd_);
  if (gLive == this) gLive = nullptr;
}

void TerminalBackend::resize() {
  struct winsize size {};
  if (::ioctl(::fileno(output_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  tooSmall_ = LINES < MinScreenRows || COLS < ScreenCols;
  shownRows_ = std::min(LINES, ScreenRows);
  erase();
  if (tooSmall_) {
    // Wrapped, so that the size wanted can be read on a narrow terminal too.
    std::string request = "Please enlarge the terminal to " + std::to_string(ScreenCols) + "x" +
                          std::to_string(MinScreenRows) + " (now " + std::to_string(COLS) + "x" +
                          std::to_string(LINES) + ")";
    attrset(A_NORMAL);
    std::vector<std::string> lines = wordWrap(request, COLS);
    for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row) {
      mvaddnstr(row, 0, lines[static_cast<std::size_t>(row)].c_str(), COLS);
    }
    curs_set(0);
    cursorShown_ = false;
    shown_.reset();
    refresh();
    return;
  }
  // Curses forgets nothing it drew, but a resized terminal may have.
  clearok(stdscr, TRUE);
  draw(true);
}

// The terminal goes back to the shell as at the end, and the program really
// stops; after SIGCONT everything is drawn anew, at the size the terminal has
// now. In a process group no shell can resume, the kernel drops the stop and
// the program simply carries on.
void TerminalBackend::suspend() {
  curs_set(1);
  cursorShown_ = true;
  endwin();
  clearWithoutAlternateScreen(output_);
  writeAll(output_, kModesOff);
  discardTypedAhead(inputFd_);
  decoder_.flushPending();
  pending_.clear();

  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  ::raise(SIGTSTP);
  catchSignal(SIGTSTP, nullptr);

  writeAll(output_, kModesOn);
  resize();
}

void TerminalBackend::present(const CellGrid& grid) {
  wanted_ = grid;
  if (active_ && !tooSmall_) draw(!shown_.has_value());
}

void TerminalBackend::draw(bool everything) {
  // On 24 rows the last row of the grid, the main window's bottom border,
  // is left out; nothing else of any window or box reaches it.
  for (int row = 0; row < shownRows_; ++row) {
    for (int col = 0; col < CellGrid::Cols; ++col) {
      const Cell& cell = wanted_.at(row, col);
      if (everything || cell != shown_->at(row, col)) drawCell(row, col, cell);
    }
  }
  shown_ = wanted_;
  bool showCursor = wanted_.cursor.has_value();
  if (showCursor != cursorShown_) {
    curs_set(showCursor ? 1 : 0);
    cursorShown_ = showCursor;
  }
  if (showCursor) move(wanted_.cursor->row, wanted_.cursor->col);
  refresh();
}

void TerminalBackend::drawCell(int row, int col, const Cell& cell) {
  TerminalStyle style = styleOf(cell, depth_, canDim_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.dim) attrs |= A_DIM;
  short pair = style.fg >= 0 ? pairFor(cell, style) : 0;
  Glyph glyph = charset_.glyphOf(cell.ch);
  wchar_t text[2] = {static_cast<wchar_t>(glyph.ch), L'\0'};
  if (glyph.acs != 0) {
    // The terminal's own line or block, or curses' plain stand-in (+ - |)
    // where the terminal has none.
    chtype line = NCURSES_ACS(glyph.acs);
    text[0] = static_cast<wchar_t>(line & A_CHARTEXT);
    attrs |= line & A_ALTCHARSET;
  }
  cchar_t shown;
  setcchar(&shown, text, attrs, pair, nullptr);
  mvadd_wch(row, col, &shown);
}

// One pair for each pair of the PC's colours, which give the terminal's the
// same way every time.
short TerminalBackend::pairFor(const Cell& cell, const TerminalStyle& style) {
  auto key = static_cast<std::size_t>(static_cast<int>(cell.fg) * 16 + static_cast<int>(cell.bg));
  if (pairs_[key] != 0) return pairs_[key];
  // Pairs are made as colours are first used; a terminal with few pairs runs
  // out and shows the rest in its default colours.
  if (nextPair_ >= COLOR_PAIRS) return 0;
  // Extended, as a direct colour is a number of 24 bits.
  init_extended_pair(nextPair_, style.fg, style.bg);
  pairs_[key] = nextPair_;
  return nextPair_++;
}

void TerminalBackend::bell() {
  if (active_) beep();
}

bool TerminalBackend::acceptable(const InputEvent& event) const {
  // Nothing of the program shows while the terminal is too small.
  if (tooSmall_) return std::holds_alternative<QuitEvent>(event);
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    return mouse->row < shownRows_ && mouse->col < ScreenCols;
  }
  return true;
}

std::optional<InputEvent> TerminalBackend::nextEvent() { return readEvent(true); }

std::optional<InputEvent> TerminalBackend::pollEvent() { return readEvent(false); }

std::optional<InputEvent> TerminalBackend::readEvent(bool wait) {
  while (true) {
    while (!pending_.empty()) {
      InputEvent event = pending_.front();
      pending_.pop_front();
      if (acceptable(event)) return event;
    }
    if (ended_) return std::nullopt;
    if (endSignal_) {
      ended_ = true;
      return QuitEvent{*endSignal_};
    }

    // A lone ESC counts as the Escape key once the rest of a sequence has
    // not come within EscapeDelayMs of it.
    int timeout = wait ? -1 : 0;
    bool escapeDue = false;
    if (decoder_.awaitsSequence()) {
      const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - lastInput_)
                             .count();
      escapeDue = since >= EscapeDelayMs;
      if (wait) timeout = escapeDue ? 0 : static_cast<int>(EscapeDelayMs - since);
    }
    pollfd fds[2] = {{gSignalPipe[0], POLLIN, 0}, {inputFd_, POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      ended_ = true;
      return QuitEvent{SIGHUP};
    }
    if (ready == 0) {
      if (decoder_.awaitsSequence() && (wait || escapeDue)) {
        for (auto& event : decoder_.flushPending()) pending_.push_back(event);
        continue;
      }
      if (!wait) return std::nullopt;
      continue;
    }
    if (fds[0].revents & POLLIN) takeSignals();
    if (endSignal_) {
      ended_ = true;
      return QuitEvent{*endSignal_};
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[512];
      ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        // End of input: the terminal has hung up, whether or not SIGHUP came.
        ended_ = true;
        return QuitEvent{SIGHUP};
      }
      take(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
}

void TerminalBackend::take(std::string_view bytes) {
  lastInput_ = std::chrono::steady_clock::now();
  for (auto& event : decoder_.feed(bytes)) {
    // Ctrl+C and Ctrl+\\ end the program: nothing after them counts.
    if (const auto* quit = std::get_if<QuitEvent>(&event)) {
      endSignal_ = quit->signal;
      return;
    }
    pending_.push_back(event);
  }
  if (decoder_.takeSuspend() && active_) suspend();
}

// Input that came in while a long command keeps the program busy is read
// now, so that Ctrl+C ends the command as soon as it is typed; the rest
// waits for the command to look.
void TerminalBackend::readWaitingInput() {
  if (ended_ || endSignal_) return;
  pollfd p{inputFd_, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char buffer[512];
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n <= 0) return;  // the end of input is for the next read to report
    take(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (endSignal_) return;
  }
}

// What the signal handler left: a resize is carried out at once, a signal to
// end the program is kept until it is reported.
void TerminalBackend::takeSignals() {
  unsigned char sig = 0;
  while (::read(gSignalPipe[0], &sig, 1) == 1) {
    if (sig == SIGWINCH) {
      if (active_) resize();
    } else if (sig == SIGTSTP) {
      if (active_) suspend();
    } else {
      endSignal_ = sig;
    }
  }
}

std::optional<int> TerminalBackend::endRequested() {
  takeSignals();
  readWaitingInput();
  return endSignal_;
}

}  // namespace varnello
