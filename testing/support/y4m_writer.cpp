/*
 * Writes grey frames as a YUV4MPEG2 stream to a file or standard output. Open writes a mono,
 * progressive, square-pixel header with an integer frame rate, and each WriteFrame emits FRAME and
 * then width times height bytes.
 */
#include "testing/support/y4m_writer.h"

#include <cerrno>
#include <cstring>

namespace testing_support {

Y4mWriter::~Y4mWriter() {
    Close();
}

std::string Y4mWriter::Open(const std::string& path, int width, int height, int fps) {
    path_ = path;
    if (path == "-") {
        file_ = stdout;
    } else {
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) {
            return "cannot write " + path + ": " + std::strerror(errno);
        }
        ownsFile_ = true;
    }
    frameBytes_ = static_cast<size_t>(width) * height;
    if (std::fprintf(file_, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 Cmono\n", width, height, fps) < 0) {
        return "cannot write " + path;
    }
    return {};
}

std::string Y4mWriter::WriteFrame(const uint8_t* luma) {
    if (std::fputs("FRAME\n", file_) < 0 ||
        std::fwrite(luma, 1, frameBytes_, file_) != frameBytes_) {
        return "cannot write " + path_ + ": " + std::strerror(errno);
    }
    return {};
}

std::string Y4mWriter::Close() {
    if (file_ == nullptr) {
        return {};
    }
    // Standard output is only flushed. Clearing file_ makes a second Close, such as the
    // destructor's, do nothing.
    const bool failed = ownsFile_ ? std::fclose(file_) != 0 : std::fflush(file_) != 0;
    file_ = nullptr;
    return failed ? "cannot finish " + path_ : std::string();
}

}  // namespace testing_support
