#pragma once

#include <stdexcept>

namespace varnello {

// A merge file that cannot be read as it stands, said once for the whole
// file: the whole message, naming the file ("addresses.csv is not UTF-8;
// ..."), with no record's line before it.
class MergeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace varnello
