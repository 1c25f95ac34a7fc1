// Writes 8-bit grey video as YUV4MPEG2 (colour space mono).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace testing_support {

class Y4mWriter {
public:
    Y4mWriter() = default;
    ~Y4mWriter();
    Y4mWriter(const Y4mWriter&) = delete;
    Y4mWriter& operator=(const Y4mWriter&) = delete;

    // path "-" writes standard output. Error text, empty on success.
    std::string Open(const std::string& path, int width, int height, int fps);
    std::string WriteFrame(const uint8_t* luma);
    std::string Close();

private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    size_t frameBytes_ = 0;
    std::string path_;
};

}  // namespace testing_support
