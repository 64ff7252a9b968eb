#include "cli/record_reader.h"

#include "cli/separator_sniffer.h"

namespace varnello {

namespace {

// How much text the separator is found from: enough for the first records
// of any address list.
constexpr std::size_t SampleSize = 64 * 1024;

}  // namespace

RecordReader::RecordReader(const RecordFormat& format, std::string fileName)
    : format_(format), fileName_(std::move(fileName)) {
  switch (format_.kind) {
    case RecordFormat::Kind::Csv:
      converter_.emplace(format_.encoding, fileName_);
      if (format_.separator) {
        separator_ = *format_.separator;
        csv_ = std::make_unique<CsvReader>(separator_);
      }
      break;
    case RecordFormat::Kind::Tsv:
      converter_.emplace(format_.encoding, fileName_);
      tsv_.emplace();
      break;
    case RecordFormat::Kind::VCard: {
      // A file in UTF-16 or UTF-32 (its mark says so, or --encoding) is
      // converted whole; in any other a value's CHARSET, else the file's
      // encoding, says what its bytes are.
      const bool whole = format_.encoding && EncodingConverter::widensAscii(*format_.encoding);
      if (format_.encoding && !EncodingConverter::knows(*format_.encoding))
        throw std::invalid_argument("no encoding is named '" + *format_.encoding + "'");
      converter_.emplace(whole ? format_.encoding : std::nullopt, fileName_, false);
      vcard_.emplace(whole ? std::nullopt : format_.encoding, fileName_);
      break;
    }
  }
}

void RecordReader::chooseSeparator(bool whole) {
  // The first SampleSize bytes however the pieces came, so that every reading
  // of a file finds the same.
  separator_ = sniffSeparator(std::string_view(sample_).substr(0, SampleSize), whole, fileName_);
  found_ = true;
  csv_ = std::make_unique<CsvReader>(separator_);
}

void RecordReader::feedText(std::string_view text, const CsvReader::RecordHandler& onRecord) {
  if (tsv_) {
    tsv_->feed(text, onRecord);
    return;
  }
  if (!csv_) {
    sample_.append(text);
    if (sample_.size() < SampleSize) return;
    chooseSeparator(false);
    const std::string held = std::move(sample_);
    sample_.clear();
    csv_->feed(held, onRecord);
    return;
  }
  csv_->feed(text, onRecord);
}

void RecordReader::takeCard(const VCard& card, const CsvReader::RecordHandler& onRecord) {
  if (!namesGiven_) {
    namesGiven_ = true;
    cardFields_.assign(VCard::Columns.begin(), VCard::Columns.end());
    onRecord(CsvRecord{cardFields_, card.line});
  }
  cardFields_.assign(card.fields.begin(), card.fields.end());
  onRecord(CsvRecord{cardFields_, card.line});
}

void RecordReader::feed(std::string_view bytes, const CsvReader::RecordHandler& onRecord) {
  if (vcard_) {
    try {
      vcard_->feed(converter_->convert(bytes), [&](const VCard& card) { takeCard(card, onRecord); });
    } catch (const VCardSyntaxError& fault) {
      throw CsvSyntaxError(fault.line(), fault.what());
    }
    converter_->raiseFault();
    return;
  }
  feedText(converter_->convert(bytes), onRecord);
  converter_->raiseFault();
}

void RecordReader::finish(const CsvReader::RecordHandler& onRecord) {
  if (vcard_) {
    const std::string_view rest = converter_->finish();
    try {
      const auto take = [&](const VCard& card) { takeCard(card, onRecord); };
      vcard_->feed(rest, take);
      vcard_->finish(take);
    } catch (const VCardSyntaxError& fault) {
      throw CsvSyntaxError(fault.line(), fault.what());
    }
    return;
  }
  feedText(converter_->finish(), onRecord);
  if (tsv_) {
    tsv_->finish(onRecord);
    return;
  }
  if (!csv_) {
    chooseSeparator(true);
    const std::string held = std::move(sample_);
    sample_.clear();
    csv_->feed(held, onRecord);
  }
  csv_->finish(onRecord);
}

}  // namespace varnello
