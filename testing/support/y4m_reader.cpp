/*
 * Parses a YUV4MPEG2 stream header once in Open, then hands out each frame's luma plane. The
 * chroma planes are read into a scratch buffer only to skip them. ReadLine serves both the header
 * and every FRAME line, and its atEnd flag separates a clean end of the stream from one that was
 * cut off. Open must succeed before ReadFrame is called.
 */
#include "testing/support/y4m_reader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace testing_support {
namespace {

// Bounds a header or FRAME line so that a stream with no newline cannot grow the line without
// limit. Sides above kMaxSide are rejected, which keeps width times height bounded.
constexpr size_t kMaxHeaderLength = 4096;
constexpr int kMaxSide = 16384;

bool ParseInt(const std::string& text, int& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Rejects empty text, trailing characters, overflow and values outside 0 to 1000000000. strtol
    // still accepts leading blanks and a plus sign.
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > 1000000000) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

Y4mReader::~Y4mReader() {
    if (ownsFile_ && file_ != nullptr) {
        std::fclose(file_);
    }
}

int Y4mReader::FrameRate() const {
    // Rounds half up: 30000:1001 gives 61001 / 2002 = 30, and 25:2 gives 52 / 4 = 13.
    const long rate = (2L * rateNumerator_ + rateDenominator_) / (2L * rateDenominator_);
    return rate < 1 ? 1 : static_cast<int>(rate);
}

bool Y4mReader::ReadLine(std::string& line, bool& atEnd) {
    line.clear();
    atEnd = false;
    for (;;) {
        const int c = std::fgetc(file_);
        if (c == EOF) {
            // A clean end means EOF before any byte of this line and no read error. A last line
            // without its newline counts as broken.
            atEnd = line.empty() && !std::ferror(file_);
            return false;
        }
        if (c == '\n') {
            return true;
        }
        // An overlong line fails with atEnd false.
        if (line.size() >= kMaxHeaderLength) {
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

bool Y4mReader::Open(const std::string& path) {
    if (path == "-") {
        // Standard input is not owned, so the destructor leaves it open.
        file_ = stdin;
    } else {
        file_ = std::fopen(path.c_str(), "rb");
        ownsFile_ = file_ != nullptr;
        if (file_ == nullptr) {
            error_ = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    std::string line;
    bool atEnd = false;
    if (!ReadLine(line, atEnd)) {
        error_ = atEnd ? "the video stream is empty" : "the video stream has no YUV4MPEG2 header";
        return false;
    }
    return ParseHeader(line);
}

bool Y4mReader::ParseHeader(const std::string& line) {
    std::istringstream tokens(line);
    std::string token;
    if (!(tokens >> token) || token != "YUV4MPEG2") {
        error_ =
            "the video stream is not YUV4MPEG2 (convert it with ffmpeg ... -pix_fmt gray "
            "-f yuv4mpegpipe)";
        return false;
    }
    // Without a C tag, the stream is taken as 4:2:0.
    std::string colour = "420jpeg";
    bool haveRate = false;
    while (tokens >> token) {
        // Tokens from >> are never empty, so token[0] exists. A tag given twice keeps its last
        // value.
        const std::string value = token.substr(1);
        switch (token[0]) {
            case 'W':
                if (!ParseInt(value, width_)) {
                    error_ = "bad frame width in the stream header: " + token;
                    return false;
                }
                break;
            case 'H':
                if (!ParseInt(value, height_)) {
                    error_ = "bad frame height in the stream header: " + token;
                    return false;
                }
                break;
            case 'F': {
                const auto colon = value.find(':');
                if (colon == std::string::npos ||
                    !ParseInt(value.substr(0, colon), rateNumerator_) ||
                    !ParseInt(value.substr(colon + 1), rateDenominator_) || rateNumerator_ == 0 ||
                    rateDenominator_ == 0) {
                    error_ = "bad frame rate in the stream header: " + token;
                    return false;
                }
                haveRate = true;
                break;
            }
            case 'C':
                colour = value;
                break;
            default:
                break;  // interlacing, aspect ratio and extensions do not matter here
        }
    }
    // A missing W or H leaves 0 and fails here.
    if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide) {
        error_ = "the stream header gives no usable frame size";
        return false;
    }
    if (!haveRate) {
        error_ = "the stream header gives no frame rate";
        return false;
    }
    // Chroma sizes round up for odd sides: 641 x 481 in 4:2:0 gives cw 321, ch 241 and 2 * 321 *
    // 241 = 154722 bytes.
    const size_t w = width_, h = height_, cw = (w + 1) / 2, ch = (h + 1) / 2;
    if (colour == "mono") {
        chromaBytes_ = 0;
    } else if (colour == "420" || colour == "420jpeg" || colour == "420paldv" ||
               colour == "420mpeg2") {
        chromaBytes_ = 2 * cw * ch;
    } else if (colour == "422") {
        chromaBytes_ = 2 * cw * h;
    } else if (colour == "444") {
        chromaBytes_ = 2 * w * h;
    } else {
        error_ = "unsupported colour format C" + colour + " (8-bit mono, 420, 422 or 444 needed)";
        return false;
    }
    chroma_.resize(chromaBytes_);
    return true;
}

Y4mReader::Status Y4mReader::ReadFrame(uint8_t* luma) {
    std::string line;
    bool atEnd = false;
    if (!ReadLine(line, atEnd)) {
        if (atEnd) {
            return Status::End;
        }
        error_ = "the video stream breaks off before frame " + std::to_string(frameNumber_);
        return Status::Error;
    }
    // Only the prefix is checked, so FRAME parameters after it are accepted and ignored.
    if (line.rfind("FRAME", 0) != 0) {
        error_ = "frame " + std::to_string(frameNumber_) + " does not start with FRAME";
        return Status::Error;
    }
    // luma must hold this many bytes. The chroma that follows is read into chroma_ only to advance
    // the stream.
    const size_t lumaBytes = static_cast<size_t>(width_) * height_;
    if (std::fread(luma, 1, lumaBytes, file_) != lumaBytes ||
        std::fread(chroma_.data(), 1, chromaBytes_, file_) != chromaBytes_) {
        error_ = "the video stream breaks off inside frame " + std::to_string(frameNumber_);
        return Status::Error;
    }
    // frameNumber_ counts the frames read, so messages name the failing frame counting from 0.
    ++frameNumber_;
    return Status::Frame;
}

}  // namespace testing_support
