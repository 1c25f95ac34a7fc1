// Reads the luma plane of YUV4MPEG2 video (8-bit mono or 4:2:0, 4:2:2, 4:4:4) from a file or
// standard input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

class Y4mReader {
public:
    enum class Status { Frame, End, Error };

    Y4mReader() = default;
    ~Y4mReader();
    Y4mReader(const Y4mReader&) = delete;
    Y4mReader& operator=(const Y4mReader&) = delete;

    // path "-" reads standard input. False with Error() set when the stream header is bad.
    bool Open(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameRateNumerator() const { return rateNumerator_; }
    int FrameRateDenominator() const { return rateDenominator_; }
    // The frame rate rounded to whole frames per second (at least 1).
    int FrameRate() const;

    // Reads the next frame's luma plane into `luma` (width x height bytes).
    Status ReadFrame(uint8_t* luma);
    const std::string& Error() const { return error_; }

private:
    bool ParseHeader(const std::string& line);
    bool ReadLine(std::string& line, bool& atEnd);

    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    int width_ = 0, height_ = 0;
    int rateNumerator_ = 0, rateDenominator_ = 1;
    size_t chromaBytes_ = 0;
    std::vector<uint8_t> chroma_;
    long frameNumber_ = 0;
    std::string error_;
};

}  // namespace testing_support
