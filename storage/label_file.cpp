#include "storage/label_file.h"

#include <utility>

#include "toolkit/devices/text_file.h"

namespace varnello {

void WriteLabelFile(const LabelBuffer& buffer, const std::string& name) {
  TextOutput out(name);
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) out.writeLine(buffer.line(n));
  out.close();
}

namespace {

void readLabel(LabelBuffer& buffer, const std::string& name, TextInput::Names names,
               StopCheck stop) {
  TextInput in(name, names, std::move(stop));
  for (int n = 1; n <= LabelBuffer::LineCount && !in.atEnd(); ++n) {
    // Only the first 40 bytes of a line are kept, so any line length costs
    // the same memory.
    storeLine(buffer, n, in.readLine(LabelBuffer::LineLength));
  }
  in.close();
}

}  // namespace

void ReadLabelFile(LabelBuffer& buffer, const std::string& name, StopCheck stop) {
  readLabel(buffer, name, TextInput::Names::CurrentDirectory, std::move(stop));
}

void ReadLabelFileAtPath(LabelBuffer& buffer, const std::string& path, StopCheck stop) {
  readLabel(buffer, path, TextInput::Names::AnyPath, std::move(stop));
}

}  // namespace varnello
