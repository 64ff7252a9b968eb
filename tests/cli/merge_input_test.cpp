/*
 * Checks an input that has to be read more than once. A regular file is simply read again, while a
 * FIFO, which gives its bytes only once, is kept in a spool and read from there. Failures arrive
 * as CommandFailure, and statusOf() turns them into a status and a message: 66 for an input that
 * cannot be used, 74 for a spool that cannot be made.
 */
#include "cli/merge_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "cli/command_failure.h"
#include "tests/devices/scratch_dir.h"

namespace varnello {
namespace {

std::string readingOf(MergeInput& input) {
  std::string all;
  input.read([&all](std::string_view piece) { all += piece; });
  return all;
}

int statusOf(const std::function<void()>& action, std::string* message = nullptr) {
  try {
    action();
  } catch (const CommandFailure& failure) {
    if (message != nullptr) *message = failure.what();
    return failure.status();
  }
  // 0 means that nothing was thrown; an exception other than CommandFailure passes through and
  // fails the test.
  return 0;
}

std::string bigText() {
  std::string text;
  // Makes 288890 bytes, more than the 64 KiB a Linux pipe holds by default, so a FIFO must be
  // emptied while its writer is still at work.
  for (int i = 0; i < 20000; ++i) text.append("record ").append(std::to_string(i)).append(",x\n");
  return text;
}

class MergeInputTest : public ScratchDirTest {};

TEST_F(MergeInputTest, AFileIsReadTwiceWithoutASpool) {
  const std::string text = bigText();
  put("a.csv", text);
  MergeInput input("a.csv");
  EXPECT_EQ(input.name(), "a.csv");
  EXPECT_FALSE(input.spooled());
  // Compared inside EXPECT_TRUE so that a failure does not print the whole text twice.
  EXPECT_TRUE(readingOf(input) == text);
  EXPECT_TRUE(readingOf(input) == text);
}

TEST_F(MergeInputTest, AFifoIsSpooledAndReadAgainFromTheSpool) {
  const std::string text = bigText();
  ASSERT_EQ(::mkfifo("pipe.csv", 0600), 0);
  // Opening a FIFO to write waits for a reader, so the writer needs a thread of its own.
  std::thread writer([&text] { std::ofstream("pipe.csv", std::ios::binary) << text; });
  MergeInput input("pipe.csv");
  EXPECT_TRUE(input.spooled());
  EXPECT_TRUE(readingOf(input) == text);
  writer.join();
  // The writer has gone by now, so these bytes can only come from the spool.
  EXPECT_TRUE(readingOf(input) == text);
  EXPECT_TRUE(readingOf(input) == text);
}

TEST_F(MergeInputTest, AFileThatChangesBetweenTheReadingsIsNotReadAgain) {
  put("a.csv", "one\n");
  MergeInput input("a.csv");
  readingOf(input);
  // The file grows from 4 to 8 bytes, so its size shows the change even if its times do not.
  put("a.csv", "one\ntwo\n");
  std::string message;
  EXPECT_EQ(statusOf([&] { readingOf(input); }, &message), 66);
  EXPECT_EQ(message, "a.csv changed while it was being read");
}

TEST_F(MergeInputTest, WhatCannotBeOpenedOrReadIsNoInput) {
  std::filesystem::create_directory("dir");
  std::string message;
  EXPECT_EQ(statusOf([] { MergeInput("missing.csv"); }, &message), 66);
  EXPECT_EQ(message, "cannot open missing.csv: No such file or directory");
  EXPECT_EQ(statusOf([] { MergeInput("dir"); }, &message), 66);
  EXPECT_EQ(message, "cannot read dir: it is a directory");
}

TEST_F(MergeInputTest, ASpoolThatCannotBeMadeIsAnIoFailure) {
  ASSERT_EQ(::mkfifo("pipe.csv", 0600), 0);
  const int keepOpen = ::open("pipe.csv", O_RDWR);  // a writer, so that opening does not wait
  ASSERT_GE(keepOpen, 0);
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may make the pointer from getenv invalid.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", "/nonexistent/varnello", 1);
  std::string message;
  EXPECT_EQ(statusOf([] { MergeInput("pipe.csv"); }, &message), 74);
  EXPECT_EQ(message.rfind("cannot keep pipe.csv in /nonexistent/varnello: ", 0), 0u) << message;
  if (old != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ::close(keepOpen);
}

}  // namespace
}  // namespace varnello
