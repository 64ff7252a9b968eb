/*
 * Checks how a list of columns is read and matched to a header. parse() takes numbers or names and
 * throws on a bad list; resolve() then looks the names up and returns one message for each that
 * does not fit, after which columns() gives the places in the order of the list.
 */
#include "cli/field_selection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace varnello {
namespace {

struct ParseCase {
  const char* list;
  std::vector<std::size_t> columns;  // from 0, for numbers only
  bool names;
  const char* error;  // part of the reason, "" for none
};

// Numbers count from 1 in the list but from 0 in the result, and keep their order: "5,1" gives {4,
// 0}. A number too large for any integer type must be refused, not wrapped round to some column.
const ParseCase parseCases[] = {
    {"2,4,5", {1, 3, 4}, false, ""},
    {"5,1", {4, 0}, false, ""},
    {"3", {2}, false, ""},
    {"name,street,city", {}, true, ""},
    {"1,2,3,4,5,6", {}, false, "at most 5"},
    {"0", {}, false, "count from 1"},
    {"1,,2", {}, false, "empty item"},
    {"", {}, false, "empty item"},
    {"2,", {}, false, "empty item"},
    {"99999999999999999999999", {}, false, "count from 1"},
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << "--fields '" << c.list << "'"; }

class FieldSelectionParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FieldSelectionParse, ReadsNumbersAndNames) {
  const ParseCase& c = GetParam();
  if (*c.error != '\0') {
    try {
      FieldSelection::parse(c.list);
      // Reached only when parse() did not throw. An exception of another type is not caught below
      // and fails the test as well.
      ADD_FAILURE() << c.list << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.list << ": " << e.what();
    }
    return;
  }
  const FieldSelection selection = FieldSelection::parse(c.list);
  EXPECT_FALSE(selection.everyColumn()) << c.list;
  EXPECT_EQ(selection.usesNames(), c.names) << c.list;
  // Names have no column until resolve() has seen a header, so only lists of numbers are compared
  // here.
  if (!c.names) {
    EXPECT_EQ(selection.columns(), c.columns) << c.list;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FieldSelectionParse, testing::ValuesIn(parseCases));

TEST(FieldSelection, NamesAreFoundInTheHeaderWithoutRegardToCase) {
  FieldSelection selection = FieldSelection::parse("city,NAME,2");
  const std::vector<std::string> header = {"Name", "Street", "City"};
  EXPECT_TRUE(selection.resolve(header).empty());
  // "city" is the third column, "NAME" the first, and the number 2 means index 1.
  EXPECT_EQ(selection.columns(), (std::vector<std::size_t>{2, 0, 1}));
}

TEST(FieldSelection, EveryNameTheHeaderLacksOrHoldsTwiceIsSaid) {
  FieldSelection selection = FieldSelection::parse("name,zip,town");
  const std::vector<std::string> header = {"name", "town", "Town"};
  // "name" fits once and is not reported; "town" fits both "town" and "Town", as case is ignored.
  EXPECT_EQ(selection.resolve(header),
            (std::vector<std::string>{"no column is named 'zip'", "2 columns are named 'town'"}));
}

TEST(FieldSelection, WithoutASpecEveryColumnCounts) {
  EXPECT_TRUE(FieldSelection().everyColumn());
  EXPECT_FALSE(FieldSelection().usesNames());
}

}  // namespace
}  // namespace varnello
