// OpenCV doing the primitives' work on the same data and sizes, on one thread like the
// primitives. OpenCV reads the pixels around a region of a larger image as the primitives do.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "bench_images.h"
#include "bench_registry.h"

namespace {

// Pins OpenCV to one thread, then builds 8-bit and 16-bit copies of each image. Only the copies
// that match the requested types are wrapped as cv::Mat, so source and destination can differ in
// depth. The source and the second operand use seeds 1 and 2, as the primitives' benchmarks do, so
// both sides work on the same pixels.
template <typename Run>
void OpenCv(benchmark::State& state, Layout layout, int srcType, int dstType, Run run) {
    cv::setNumThreads(1);
    const ImgSize size = SizeOf(state);
    BenchImage<uint8_t> src8(size, layout, 1);
    BenchImage<int16_t> src16(size, layout, 1);
    BenchImage<uint8_t> other8(size, layout, 2);
    BenchImage<int16_t> other16(size, layout, 2);
    BenchImage<uint8_t> dst8(size, layout);
    BenchImage<int16_t> dst16(size, layout);
    // Any type other than CV_8U is taken as signed 16-bit.
    cv::Mat src = srcType == CV_8U ? src8.Mat(CV_8U) : src16.Mat(CV_16S);
    cv::Mat other = srcType == CV_8U ? other8.Mat(CV_8U) : other16.Mat(CV_16S);
    cv::Mat dst = dstType == CV_8U ? dst8.Mat(CV_8U) : dst16.Mat(CV_16S);
    for (auto _ : state) {
        run(src, other, dst);
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the rates compare directly with the primitives' runs of the same name.
    state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

// Filters run on framed images, the element-wise routines on packed ones, as in ours.
template <typename Run>
void Register(const std::string& name, int srcType, int dstType, Run run) {
    // The layout follows the name prefix; a new filter must be named with "Filter" or "Sobel" to
    // get the framed images it reads around.
    const bool filter = name.starts_with("Filter") || name.starts_with("Sobel");
    const Layout layout = filter ? Layout::Framed : Layout::Packed;
    // The lambda captures everything by value, because it runs long after this call has returned.
    benchmark::RegisterBenchmark((name + "/opencv").c_str(), [=](benchmark::State& state) {
        OpenCv(state, layout, srcType, dstType, run);
    })->Apply(EngineSizes);
}

}  // namespace

void RegisterOpenCvBenchmarks() {
    Register("FilterRow16Box5", CV_16S, CV_16S, [](cv::Mat& s, cv::Mat&, cv::Mat& d) {
        // With normalize false the box filter returns the plain sum of the five taps, like a box
        // kernel of ones with divisor 1; anchor (-1, -1) is the kernel centre.
        cv::boxFilter(s, d, CV_16S, cv::Size(5, 1), cv::Point(-1, -1), false);
    });
    Register("FilterColumn16Box5", CV_16S, CV_16S, [](cv::Mat& s, cv::Mat&, cv::Mat& d) {
        cv::boxFilter(s, d, CV_16S, cv::Size(1, 5), cv::Point(-1, -1), false);
    });
    for (const int ksize : {3, 5}) {
        const std::string suffix = ksize == 3 ? "3x3" : "5x5";
        Register("SobelX8To16_" + suffix, CV_8U, CV_16S, [ksize](cv::Mat& s, cv::Mat&, cv::Mat& d) {
            cv::Sobel(s, d, CV_16S, 1, 0, ksize);
        });
        Register("SobelY8To16_" + suffix, CV_8U, CV_16S, [ksize](cv::Mat& s, cv::Mat&, cv::Mat& d) {
            cv::Sobel(s, d, CV_16S, 0, 1, ksize);
        });
    }
    Register("Add16Scaled0", CV_16S, CV_16S,
             [](cv::Mat& a, cv::Mat& b, cv::Mat& d) { cv::add(a, b, d); });
    Register("Sub16Scaled0", CV_16S, CV_16S,
             [](cv::Mat& a, cv::Mat& b, cv::Mat& d) { cv::subtract(b, a, d); });
    Register("Abs16", CV_16S, CV_16S,
             [](cv::Mat& s, cv::Mat&, cv::Mat& d) { cv::absdiff(s, cv::Scalar::all(0), d); });
    Register("CompareConst16", CV_16S, CV_8U, [](cv::Mat& s, cv::Mat&, cv::Mat& d) {
        // Threshold 400 with "greater than" matches the primitives' CompareConst16 benchmark and
        // writes an 8-bit mask.
        cv::compare(s, cv::Scalar::all(400), d, cv::CMP_GT);
    });
    Register("And8", CV_8U, CV_8U,
             [](cv::Mat& a, cv::Mat& b, cv::Mat& d) { cv::bitwise_and(a, b, d); });
    Register("Set16", CV_16S, CV_16S,
             [](cv::Mat&, cv::Mat&, cv::Mat& d) { d.setTo(cv::Scalar::all(-7)); });
}
