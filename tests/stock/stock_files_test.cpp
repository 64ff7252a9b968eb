/*
 * Checks where the user's stock file is looked for and how it is combined with the shipped table.
 * The fixture points XDG_CONFIG_HOME at a private directory, the tests write a stocks file there
 * or spoil its place, and loadStockTable() then reports problems and a table. The environment
 * belongs to the whole process, so the fixture saves it before each test and puts it back
 * afterwards.
 */
#include "stock/stock_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <optional>
#include <string>

namespace varnello {
namespace {

namespace fs = std::filesystem;

// A private configuration directory as $XDG_CONFIG_HOME, put back afterwards.
class UserConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep directories apart when tests run at the same time in
    // several processes.
    dir_ = fs::temp_directory_path() / ("varnello-stocks-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "varnello");
    // Both variables must be saved before XDG_CONFIG_HOME is set below, or TearDown would put back
    // the test's own directory.
    keep("XDG_CONFIG_HOME", xdg_);
    keep("HOME", home_);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    restore("XDG_CONFIG_HOME", xdg_);
    restore("HOME", home_);
    fs::remove_all(dir_);
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // text is on disk before a load.
  void write(const std::string& text) { std::ofstream(dir_ / "varnello" / "stocks") << text; }
  std::string file() const { return (dir_ / "varnello" / "stocks").string(); }

  fs::path dir_;

 private:
  // Leaves the optional empty when the variable is unset, which lets restore unset it again and
  // not set it to an empty string.
  static void keep(const char* name, std::optional<std::string>& into) {
    if (const char* value = std::getenv(name)) into = value;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::optional<std::string> xdg_;
  std::optional<std::string> home_;
};

TEST_F(UserConfig, TheUsersFileIsUnderXdgConfigHomeElseHomesConfig) {
  EXPECT_EQ(userStockFile(), file());
  ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: to be ignored
  ::setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(userStockFile(), "/home/ann/.config/varnello/stocks");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(userStockFile(), "/home/ann/.config/varnello/stocks");
  ::unsetenv("HOME");
  EXPECT_EQ(userStockFile(), std::nullopt);
}

TEST_F(UserConfig, WithoutAUsersFileTheShippedTableStands) {
  // None there, and a configuration directory that is a file.
  LoadedStocks loaded = loadStockTable();
  EXPECT_TRUE(loaded.problems.empty());
  fs::remove_all(dir_ / "varnello");
  std::ofstream(dir_ / "varnello") << "not a directory";
  loaded = loadStockTable();
  EXPECT_TRUE(loaded.problems.empty());
  EXPECT_EQ(loaded.table.defaultStock()->name, DefaultStockName);
  EXPECT_EQ(loaded.table.stocks().size(), 13u);
}

TEST_F(UserConfig, TheUsersFileAddsReplacesAndChoosesTheDefault) {
  write("shop continuous label 3x1 pitch 1 across 2 gap 0.2\n"
        "avery-5160 sheet page letter label 2.5x1 pitch 1 across 3 gap 0.2 left 0.2 top 0.5 rows 10\n"
        "default shop\n");
  const LoadedStocks loaded = loadStockTable();
  ASSERT_TRUE(loaded.problems.empty()) << loaded.problems.front();
  // The shipped table has 13 stocks; shop is added and avery-5160 is replaced under its name,
  // which makes 14 and not 15.
  EXPECT_EQ(loaded.table.stocks().size(), 14u);
  EXPECT_EQ(loaded.table.defaultStock()->name, "shop");
  EXPECT_EQ(loaded.table.find("avery-5160")->labelWidth, 2.5);
}

TEST_F(UserConfig, AFaultyUsersFileIsNamedAndLeavesTheShippedTable) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a bad line", [&] { write("ok continuous label 1x1 pitch 1\nbad continuous\n"); },
       file() + ":2: continuous stock needs 'label'"},
      {"a directory", [&] { fs::create_directory(file()); },
       "cannot read " + file() + ": it is no regular file"},
      {"too large", [&] { write(std::string(MaxStockFileBytes + 1, '#')); },
       file() + " is larger than 1 MiB; no table of stocks is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left. After "a directory" the path is a directory, and write
    // could not open it as a file.
    fs::remove_all(file());
    c.make();
    const LoadedStocks loaded = loadStockTable();
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_EQ(loaded.problems.front(), c.problem);
    EXPECT_EQ(loaded.table.stocks().size(), 13u);
    // The first case has a good line for "ok" before the bad one, so this shows that a faulty file
    // is dropped as a whole.
    EXPECT_EQ(loaded.table.find("ok"), nullptr);
  }
}

}  // namespace
}  // namespace varnello
