#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "toolkit/core/error.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {

// A fresh directory per test, removed afterwards.
class PrinterTempDir {
 public:
  PrinterTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "varnello-printer-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~PrinterTempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Readable bytes for failure messages: control codes and high bytes as <hex>.
inline std::string shown(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += '<';
      out += digits[c >> 4];
      out += digits[c & 15];
      out += '>';
    }
  }
  return out;
}

inline std::string times(std::size_t count, std::string_view part) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += part;
  return out;
}

// Label-like lines, different enough that a lost or doubled block shows.
inline std::string numberedLines(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string line = "LINE " + std::to_string(i);
    line.resize(40, '.');
    out += line + "\r\n";
  }
  return out;
}

// The error number `action` throws, 0 when it throws none.
inline int errorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

inline std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace varnello
