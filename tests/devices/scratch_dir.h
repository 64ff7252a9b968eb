/*
 * Runs each test in a directory of its own, so that tests can use bare file names and compare
 * whole listings. The file helpers take relative names and act on whatever directory is current
 * when they are called.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace varnello {

// A fresh empty directory made the current one for the length of a test, with
// helpers for whole files as bytes.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "scratch_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leave before deleting: from a removed directory current_path() would fail in the next SetUp.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }
  static std::string get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      names.push_back(e.path().filename().string());
    }
    // directory_iterator promises no order, so sorting is what lets tests compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

}  // namespace varnello
