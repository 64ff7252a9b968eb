#include "storage/label_file.h"

#include "toolkit/devices/text_file.h"

namespace varnello {

void WriteLabelFile(const LabelBuffer& buffer, const std::string& name) {
  TextOutput out(name);
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) out.writeLine(buffer.line(n));
  out.close();
}

namespace {

void readLabel(LabelBuffer& buffer, const std::string& name, TextInput::Names names) {
  TextInput in(name, names);
  for (int n = 1; n <= LabelBuffer::LineCount && !in.atEnd(); ++n) {
    // Only the first 40 bytes of a line are kept, so any line length costs
    // the same memory.
    storeLine(buffer, n, in.readLine(LabelBuffer::LineLength));
  }
  in.close();
}

}  // namespace

void ReadLabelFile(LabelBuffer& buffer, const std::string& name) {
  readLabel(buffer, name, TextInput::Names::CurrentDirectory);
}

void ReadLabelFileAtPath(LabelBuffer& buffer, const std::string& path) {
  readLabel(buffer, path, TextInput::Names::AnyPath);
}

}  // namespace varnello
