#include "cli/encoding_converter.h"

#include <iconv.h>
#include <unistr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace varnello {

namespace {

const iconv_t NoIconv = reinterpret_cast<iconv_t>(-1);
// How many bytes up to the first that is not UTF-8 the guess at the
// encoding looks at.
constexpr std::size_t GuessWindow = 4096;

iconv_t handle(void* iconv) { return static_cast<iconv_t>(iconv); }

bool isUtf16Mark(std::string_view two) {
  return two == std::string_view("\xFF\xFE", 2) || two == std::string_view("\xFE\xFF", 2);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The names that mean UTF-8 itself, which is only checked, not converted.
bool namesUtf8(const std::string& encoding) {
  const std::string name = lower(encoding);
  return name == "utf-8" || name == "utf8";
}

std::string hexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Converts all of `in` that holds whole characters, appending to `out`;
// returns iconv's errno for what stopped it (0 when all went).
int convertInto(iconv_t cd, std::string_view& in, std::string& out) {
  char* from = const_cast<char*>(in.data());
  std::size_t fromLeft = in.size();
  while (fromLeft > 0) {
    const std::size_t used = out.size();
    out.resize(used + fromLeft * 4 + 16);
    char* to = out.data() + used;
    std::size_t toLeft = out.size() - used;
    const std::size_t done = ::iconv(cd, &from, &fromLeft, &to, &toLeft);
    out.resize(out.size() - toLeft);
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      const int error = errno;
      in = std::string_view(from, fromLeft);
      return error;
    }
  }
  in = std::string_view(from, 0);
  return 0;
}

}  // namespace

EncodingConverter::EncodingConverter(const std::optional<std::string>& encoding,
                                     std::string fileName, bool checkUtf8)
    : fileName_(std::move(fileName)), checkUtf8_(checkUtf8) {
  if (encoding && !namesUtf8(*encoding)) {
    encodingName_ = *encoding;
    openIconv(*encoding);
    started_ = true;
  }
}

EncodingConverter::~EncodingConverter() {
  if (iconv_ != nullptr) ::iconv_close(handle(iconv_));
}

void EncodingConverter::openIconv(const std::string& from) {
  const iconv_t cd = ::iconv_open("UTF-8", from.c_str());
  if (cd == NoIconv) {
    if (errno == EINVAL) throw std::invalid_argument("no encoding is named '" + from + "'");
    throw std::bad_alloc();
  }
  iconv_ = cd;
}

bool EncodingConverter::widensAscii(const std::string& encoding) {
  const std::string name = lower(encoding);
  for (const char* family : {"utf-16", "utf16", "utf-32", "utf32", "ucs-2", "ucs2", "ucs-4", "ucs4"})
    if (name.starts_with(family)) return true;
  return false;
}

bool EncodingConverter::knows(const std::string& encoding) {
  const iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
  if (cd == NoIconv) return false;
  ::iconv_close(cd);
  return true;
}

void EncodingConverter::raiseFault() const {
  if (fault_) throw EncodingError(*fault_);
}

std::string_view EncodingConverter::convert(std::string_view piece) {
  raiseFault();
  if (!started_) {
    // Two bytes tell whether a UTF-16 mark begins the file.
    if (head_.empty() && piece.size() == 1) {
      head_.push_back(piece.front());
      return {};
    }
    started_ = true;
    if (!head_.empty()) {
      head_.append(piece.data(), piece.size());
      piece = head_;  // kept until the next call
    }
    if (isUtf16Mark(piece.substr(0, 2))) {
      encodingName_ = "UTF-16";
      openIconv("UTF-16");
    }
  } else if (!head_.empty()) {
    head_.clear();
  }
  if (iconv_ != nullptr) return converted(piece);
  return checkUtf8_ ? checkedUtf8(piece) : piece;
}

std::string_view EncodingConverter::checkedUtf8(std::string_view piece) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t size = piece.size();
  std::size_t i = 0;
  std::size_t lead = 0;  // where the character under way began in this piece
  // A fault: the text before the character it is in goes on; the fault is
  // raised next.
  const auto fault = [&](std::size_t at) {
    fault_ = notUtf8(piece, at);
    return piece.substr(0, left_ > 0 ? lead : at);
  };
  while (i < size) {
    if (left_ == 0) {
      // Plain ASCII, most of any address list, eight bytes at a time; a NUL
      // is no text either (it is how UTF-16 looks when read as bytes).
      constexpr std::uint64_t Ones = 0x0101010101010101u;
      constexpr std::uint64_t Tops = 0x8080808080808080u;
      while (i + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (((word | ((word - Ones) & ~word)) & Tops) != 0) break;
        i += 8;
      }
      if (i == size) break;
      const unsigned char c = bytes[i];
      if (c == 0) return fault(i);
      if (c < 0x80) {
        ++i;
        continue;
      }
      low_ = 0x80;
      high_ = 0xBF;
      lead = i;
      if (c >= 0xC2 && c <= 0xDF) {
        left_ = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        left_ = 2;
        if (c == 0xE0) low_ = 0xA0;   // no overlong form
        if (c == 0xED) high_ = 0x9F;  // no surrogate
      } else if (c >= 0xF0 && c <= 0xF4) {
        left_ = 3;
        if (c == 0xF0) low_ = 0x90;
        if (c == 0xF4) high_ = 0x8F;  // nothing past U+10FFFF
      } else {
        return fault(i);
      }
      ++i;
      continue;
    }
    const unsigned char c = bytes[i];
    if (c < low_ || c > high_) return fault(i);
    low_ = 0x80;
    high_ = 0xBF;
    --left_;
    ++i;
  }
  // The last bytes, for a guess at what a later piece that is not UTF-8 is.
  recent_.append(piece.substr(piece.size() - std::min(piece.size(), GuessWindow)));
  if (recent_.size() > GuessWindow) recent_.erase(0, recent_.size() - GuessWindow);
  offset_ += piece.size();
  return piece;
}

std::string_view EncodingConverter::converted(std::string_view piece) {
  out_.clear();
  std::string joined;
  if (!carry_.empty()) {
    joined = carry_ + std::string(piece);
    piece = joined;
    carry_.clear();
  }
  std::string_view rest = piece;
  const int error = convertInto(handle(iconv_), rest, out_);
  if (error == EINVAL) {
    carry_.assign(rest);  // a character the next piece completes
  } else if (error != 0) {
    fault_ = noCharacter(rest);
  }
  lines_ += static_cast<long>(std::count(out_.begin(), out_.end(), '\n'));
  return out_;
}

std::string_view EncodingConverter::finish() {
  raiseFault();
  std::string_view rest;
  if (!started_ && !head_.empty()) {
    // A file of one byte: held to see whether a mark began.
    started_ = true;
    rest = checkUtf8_ ? checkedUtf8(head_) : std::string_view(head_);
    raiseFault();
  }
  // A file that ends inside a character ends in a byte of another encoding.
  if (left_ > 0) throw EncodingError(notUtf8({}, 0));
  if (!carry_.empty())
    throw EncodingError(fileName_ + ":" + std::to_string(lines_) + ": the file ends inside a " +
                        encodingName_ + " character");
  return rest;
}

std::string EncodingConverter::notUtf8(std::string_view piece, std::size_t at) const {
  // What the bytes look like, from those up to the first that is not UTF-8
  // (the same however the pieces came): UTF-16 has a NUL beside most ASCII
  // letters; anything else with bytes of 128 and more is most often an 8-bit
  // code page of Windows (Windows-1252 holds all of Latin-1's letters).
  std::string window = recent_;
  window.append(piece.substr(0, std::min(at + 1, piece.size())));
  if (window.size() > GuessWindow) window.erase(0, window.size() - GuessWindow);
  const std::uint64_t start = offset_ + std::min(at + 1, piece.size()) - window.size();
  std::size_t nulEven = 0;
  std::size_t nulOdd = 0;
  for (std::size_t i = 0; i < window.size(); ++i)
    if (window[i] == '\0') ((start + i) % 2 == 0 ? nulEven : nulOdd) += 1;
  if ((nulEven + nulOdd) * 4 >= window.size()) {
    const char* name = nulOdd >= nulEven ? "utf-16le" : "utf-16be";
    return fileName_ + " is not UTF-8; it looks like UTF-16 without a byte-order mark: use " +
           "--encoding " + name;
  }
  return fileName_ + " is not UTF-8; it looks like Windows-1252: use --encoding cp1252";
}

std::string EncodingConverter::noCharacter(std::string_view bytes) const {
  const std::string what = "the byte " + hexByte(static_cast<unsigned char>(bytes[0]));
  const long line = lines_ + static_cast<long>(std::count(out_.begin(), out_.end(), '\n'));
  return fileName_ + ":" + std::to_string(line) + ": " + what + " is no character of " +
         encodingName_;
}

std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& encoding) {
  if (namesUtf8(encoding)) {
    // A NUL is no text, as in a file.
    if (::u8_check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) != nullptr ||
        bytes.find('\0') != std::string_view::npos)
      return std::nullopt;
    return std::string(bytes);
  }
  const iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
  if (cd == NoIconv) return std::nullopt;
  std::string out;
  std::string_view rest = bytes;
  const int error = convertInto(cd, rest, out);
  ::iconv_close(cd);
  if (error != 0) return std::nullopt;
  return out;
}

}  // namespace varnello
