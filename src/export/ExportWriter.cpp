#include "export/ExportWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "recording/RecordFile.h"

namespace velmora {

namespace {

// Code points of the bytes 0x80..0xBF of Windows-1251; 0 where the byte is unassigned.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char Cp1251Byte(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kCp1251High[i] != 0 && kCp1251High[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

// Decodes one UTF-8 sequence at s[i]; a malformed one yields U+FFFD and consumes one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

char* AppendUnsigned(char* out, uint64_t v) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

char* PadTo(char* start, char* end, int width) {
    while (end - start < width) *end++ = ' ';
    return end;
}

// to_chars, not printf: the dialog runs under Qt, which sets the C library's locale to the user's.
char* AppendFixedSlow(char* out, float value, int decimals, int width) {
    char buf[kMaxFixedLength + 8];
    const auto result = std::to_chars(buf, buf + kMaxFixedLength, static_cast<double>(value),
                                      std::chars_format::fixed, decimals);
    const char* end = result.ec == std::errc() ? result.ptr : buf;
    std::memcpy(out, buf, static_cast<std::size_t>(end - buf));
    return PadTo(out, out + (end - buf), width);
}

const char kRule[] = "----------------------------------------------------------\n";
static_assert(sizeof kRule == 58 + 2);

bool WriteAll(std::FILE* f, const char* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Closing reports what the last flush could not write.
bool CloseChecked(FilePtr& f) {
    return !f || std::fclose(f.release()) == 0;
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) out += Cp1251Byte(NextCodePoint(utf8, i));
    return out;
}

std::string ExportTimeStamp(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                  t.tm_min);
    return buf;
}

std::string MakeExportHeader(const std::string& dataFile, const std::string& timeStamp, int32_t sampleRate,
                             const ExportColumns& columns) {
    std::string h = "File: " + Utf8ToCp1251(dataFile) + "\n";
    h += "Time: " + timeStamp + "\n";
    h += "Sample: " + std::to_string(sampleRate) + " Hz\n";
    h += kRule;
    h += "Time, sec | ";
    if (columns.rateX) h += "Rate X, \xB0/sec | ";
    if (columns.rateY) h += "Rate Y, \xB0/sec | ";
    if (columns.rateZ) h += "Rate Z, \xB0/sec | ";
    if (columns.temperature) h += "Temperature, \xB0\x43 | ";
    h += "\n";
    h += kRule;
    return h;
}

// The float is m * 2^e exactly, so value * 10^decimals can be rounded exactly in 64 bits for every
// value below about 5e11; ties go to even as printf does. Larger values and non-finite ones are rare
// and go through to_chars.
char* AppendFixed(char* out, float value, int decimals, int width) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    uint64_t mantissa = bits & 0x7FFFFF;
    if (biased == 0xFF || decimals < 1 || decimals > 7) return AppendFixedSlow(out, value, decimals, width);
    int e = -149;
    if (biased != 0) {
        mantissa |= 0x800000;
        e = biased - 150;
    }
    const uint64_t scale = kPow10[decimals];
    const uint64_t scaled = mantissa * scale;  // below 2^48
    uint64_t q = 0;
    if (e >= 0) {
        if (e > 15) return AppendFixedSlow(out, value, decimals, width);
        q = scaled << e;
    } else if (-e < 64) {
        const int s = -e;
        q = scaled >> s;
        const uint64_t rest = scaled & ((uint64_t{1} << s) - 1);
        const uint64_t half = uint64_t{1} << (s - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    }
    char* start = out;
    if (negative) *out++ = '-';
    out = AppendUnsigned(out, q / scale);
    *out++ = '.';
    uint64_t frac = q % scale;
    for (int i = decimals - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    out += decimals;
    return PadTo(start, out, width);
}

char* AppendExportLine(char* out, const TSample& s, const ExportColumns& columns) {
    out = AppendFixed(out, s.time, 4, 15);
    *out++ = ';';
    if (columns.rateX) {
        out = AppendFixed(out, s.rateX, 7, 20);
        *out++ = ';';
    }
    if (columns.rateY) {
        out = AppendFixed(out, s.rateY, 7, 20);
        *out++ = ';';
    }
    if (columns.rateZ) {
        out = AppendFixed(out, s.rateZ, 7, 20);
        *out++ = ';';
    }
    if (columns.temperature) {
        out = AppendFixed(out, s.temperature, 6, 20);
        *out++ = ';';
    }
    *out++ = '\n';
    return out;
}

std::string ExportBaseName(const std::string& outputPath) {
    // Characters, not bytes: a UTF-8 name must not be cut inside a character.
    std::size_t end = outputPath.size();
    for (int removed = 0; removed < 4 && end > 0; ++removed) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(outputPath[end]) & 0xC0) == 0x80) --end;
    }
    return outputPath.substr(0, end);
}

std::string ExportPartPath(const std::string& base, int part) {
    return part == 0 ? base + ".txt" : base + "_" + std::to_string(part) + ".txt";
}

ExportSpan ResolveExportSpan(double typedBegin, double typedEnd, const ExportSpan& previous) {
    ExportSpan span{typedBegin > 0.0 ? typedBegin : previous.begin, typedEnd > 0.0 ? typedEnd : previous.end};
    if (span.begin > span.end) std::swap(span.begin, span.end);
    return span;
}

namespace {

class ExportRun {
public:
    ExportRun(const ExportJob& job, const ExportProgress& progress, const std::atomic<bool>* cancel)
        : job_(job), progress_(progress), cancel_(cancel) {}

    ExportOutcome Run() {
        std::error_code ec;  // a lookup the system refuses must not throw out of the export
        if (!std::filesystem::exists(job_.dataFile, ec)) return Fail(ExportStatus::NoRecording, job_.dataFile);
        // Both are tried before either is judged, so a created output stays empty on failure.
        const bool readable = reader_.Open(job_.dataFile);
        if (!BeginFile(0, !readable)) return outcome_;
        if (!readable) {
            CloseChecked(out_);
            return Fail(ExportStatus::NoRecording, job_.dataFile);
        }
        Copy();
        reader_.Close();
        if (!CloseChecked(out_) && outcome_.status == ExportStatus::Done)
            Fail(ExportStatus::WriteFailed, outcome_.files.back());
        return outcome_;
    }

private:
    ExportOutcome& Fail(ExportStatus status, const std::string& path) {
        outcome_.status = status;
        outcome_.failedPath = path;
        return outcome_;
    }

    // Creates part `part` and writes the header into it unless `emptyOnly`.
    bool BeginFile(int part, bool emptyOnly) {
        if (out_ && (!Flush() || !CloseChecked(out_))) {
            Fail(ExportStatus::WriteFailed, outcome_.files.back());
            return false;
        }
        const std::string path = ExportPartPath(job_.outputBase, part);
        if (SameFile(path, job_.dataFile)) {
            Fail(ExportStatus::SameFile, path);
            return false;
        }
        out_.reset(std::fopen(path.c_str(), "wb"));
        if (!out_) {
            Fail(ExportStatus::CannotCreate, path);
            return false;
        }
        outcome_.files.push_back(path);
        linesInFile_ = 0;
        if (emptyOnly) return true;
        if (!WriteAll(out_.get(), job_.header.data(), job_.header.size())) {
            Fail(ExportStatus::WriteFailed, path);
            return false;
        }
        return true;
    }

    bool Flush() {
        const bool ok = WriteAll(out_.get(), buffer_.data(), used_);
        used_ = 0;
        return ok;
    }

    void Copy() {
        ExportSpan span = job_.span;
        if (span.begin > span.end) std::swap(span.begin, span.end);
        const uint64_t total = reader_.Info().records;
        const uint64_t step = std::max<uint64_t>(1, total / 100);
        std::vector<TSample> chunk(kChunkRecords);
        buffer_.resize(kBufferSize);
        uint64_t read = 0;
        int part = 0;
        for (;;) {
            if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
                Finish(ExportStatus::Cancelled);
                return;
            }
            const std::size_t got = reader_.Read(chunk.data(), chunk.size());
            if (got == 0) break;
            for (std::size_t i = 0; i < got; ++i) {
                const TSample& s = chunk[i];
                ++read;
                const double t = s.time;
                if (t > span.end) {
                    Finish(ExportStatus::Done);
                    return;
                }
                if (!(t >= span.begin)) continue;  // also a time that is not a number: it lies in no span
                if (job_.excel && linesInFile_ == kExportLinesPerFile && !StartNextPart(++part)) return;
                if (kBufferSize - used_ < static_cast<std::size_t>(kMaxExportLine) && !FlushOrFail()) return;
                used_ = static_cast<std::size_t>(AppendExportLine(buffer_.data() + used_, s, job_.columns) -
                                                 buffer_.data());
                ++linesInFile_;
                ++outcome_.lines;
                if (progress_ && read % step == 0) progress_(read, total);
            }
        }
        Finish(ExportStatus::Done);
    }

    bool StartNextPart(int part) {
        if (!FlushOrFail()) return false;
        return BeginFile(part, false);
    }

    bool FlushOrFail() {
        if (Flush()) return true;
        Fail(ExportStatus::WriteFailed, outcome_.files.back());
        return false;
    }

    void Finish(ExportStatus status) {
        if (FlushOrFail()) outcome_.status = status;
    }

    static constexpr std::size_t kChunkRecords = 16384;
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

    const ExportJob& job_;
    const ExportProgress& progress_;
    const std::atomic<bool>* cancel_;
    RecordReader reader_;
    FilePtr out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    uint64_t linesInFile_ = 0;
    ExportOutcome outcome_;
};

}  // namespace

ExportOutcome WriteExport(const ExportJob& job, const ExportProgress& progress, const std::atomic<bool>* cancel) {
    return ExportRun(job, progress, cancel).Run();
}

const char* ExportStatusText(ExportStatus status) {
    switch (status) {
        case ExportStatus::Done: return "done";
        case ExportStatus::NoRecording: return "the recording cannot be read";
        case ExportStatus::CannotCreate: return "the output file cannot be created";
        case ExportStatus::SameFile: return "the output file would replace the recording";
        case ExportStatus::WriteFailed: return "the output file could not be written completely";
        case ExportStatus::Cancelled: return "cancelled";
    }
    return "";
}

}  // namespace velmora
