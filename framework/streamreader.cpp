#include "framework/streamreader.h"

#include <algorithm>

namespace {

// Length of the UTF-8 sequence a lead byte starts; 1 for anything else.
std::size_t Utf8SequenceLength(std::uint8_t lead)
{
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Bytes of UTF-8 text up to the start of a sequence cut off at the end.
std::size_t CompleteUtf8(const TBytes& bytes)
{
    std::size_t n = bytes.size();
    // A lead byte can only lie within the last three bytes of a cut sequence.
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        std::uint8_t b = bytes[n - back];
        if ((b & 0xC0) == 0x80) continue;  // continuation byte
        return Utf8SequenceLength(b) > back ? n - back : n;
    }
    return n;
}

std::size_t CompleteDoubleByte(const TBytes& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) i += IsDBCSLeadByteEx(CP_ACP, bytes[i]) ? 2 : 1;
    return i > bytes.size() ? bytes.size() - 1 : bytes.size();
}

} // namespace

TStreamReader::TStreamReader(const String& fileName, const TEncoding* encoding, bool detectBOM,
                             int bufferSize)
    : stream_(std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite)),
      encoding_(encoding ? encoding : TEncoding::ANSI()),
      detectBOM_(detectBOM),
      bufferSize_(static_cast<std::size_t>(std::max(bufferSize, 128)))
{
}

const TEncoding* TStreamReader::CurrentEncoding()
{
    if (!started_) FillBuffer();
    return encoding_;
}

std::size_t TStreamReader::CompleteLength(bool atEnd) const
{
    if (atEnd) return carry_.size();
    bool utf8 = encoding_ == TEncoding::UTF8() ||
                ((encoding_ == TEncoding::ANSI() || encoding_ == TEncoding::Default()) && GetACP() == CP_UTF8);
    if (utf8) return CompleteUtf8(carry_);
    if (encoding_ == TEncoding::Unicode() || encoding_ == TEncoding::BigEndianUnicode())
        return carry_.size() & ~std::size_t{1};
    if (encoding_ == TEncoding::ANSI() || encoding_ == TEncoding::Default()) return CompleteDoubleByte(carry_);
    return carry_.size();
}

bool TStreamReader::FillBuffer()
{
    if (!stream_) return false;
    // Drop what has been read so the decoded text does not grow without end.
    chars_.erase(0, position_);
    position_ = 0;
    std::size_t before = chars_.size();
    while (chars_.size() == before && !atEnd_) {
        std::size_t old = carry_.size();
        carry_.resize(old + bufferSize_);
        std::int64_t got = stream_->ReadData(carry_.data() + old, static_cast<std::int64_t>(bufferSize_));
        carry_.resize(old + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        atEnd_ = got <= 0;
        if (!started_) {
            started_ = true;
            const TEncoding* found = detectBOM_ ? nullptr : encoding_;
            std::size_t mark = TEncoding::GetBufferEncoding(carry_, found, encoding_);
            encoding_ = found;
            carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(mark));
        }
        std::size_t length = CompleteLength(atEnd_);
        if (length > 0) {
            chars_ += encoding_->GetString(carry_.data(), length);
            carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(length));
        }
    }
    return chars_.size() > before;
}

bool TStreamReader::EndOfStream()
{
    return position_ >= chars_.size() && !FillBuffer();
}

String TStreamReader::ReadLine()
{
    String line;
    for (;;) {
        if (position_ >= chars_.size() && !FillBuffer()) return line;
        std::size_t brk = chars_.find_first_of(L"\r\n", position_);
        if (brk == String::npos) {
            line.append(chars_, position_, String::npos);
            position_ = chars_.size();
            continue;
        }
        line.append(chars_, position_, brk - position_);
        position_ = brk + 1;
        if (chars_[brk] == L'\r') {
            if (position_ >= chars_.size()) FillBuffer();
            if (position_ < chars_.size() && chars_[position_] == L'\n') ++position_;
        }
        return line;
    }
}

String TStreamReader::ReadToEnd()
{
    String text;
    while (position_ < chars_.size() || FillBuffer()) {
        text.append(chars_, position_, String::npos);
        position_ = chars_.size();
    }
    return text;
}

void TStreamReader::Close()
{
    stream_.reset();
    carry_.clear();
    atEnd_ = true;
}
