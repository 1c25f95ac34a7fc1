// The golden test: the engine run through its C interface on short rendered clips, with a hash
// of every stage's output per analysed frame compared against the hashes the code gave when the
// clips were recorded. Any change to a result, by a single bit, on any processor class, fails it.
//
// It lives beside the other end-to-end tests (the engine and the renderer on rendered video) in
// its own executable: to read every stage's output it reaches the instance behind a handle
// through the handle registry, so the exports are compiled in with the engine's internal code
// instead of loading the library.
//
// Each clip runs on the class-0 (baseline x86-64) build and on the best class of this processor.
// On a difference it names the first analysed frame and stage that differ. After a change that
// is meant to change results, record anew:
//   ORVEX_GOLDEN_RECORD=$PWD/golden_hashes.h engine_golden_tests --gtest_filter='GoldenRecord.*'
// which prints the new table and writes it to the file named; format it with clang-format.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_registry.h"
#include "engine/orvex64.h"
#include "engine/primitives/processor_dispatch.h"
#include "golden_clips.h"
#include "golden_hashes.h"
#include "testing/render/road_scene_renderer.h"

namespace golden {
namespace {

// What a clip gives on the code under test: the chain and the frame digits of every stage.
// How many analysed frames showed what each kind of clip is there for: a record shows them, so
// that a clip that stopped exercising a stage is seen.
struct ClipResult {
    std::array<uint64_t, kStageCount> chains = {};
    std::array<std::string, kStageCount> digits;
    int framesWithLights = 0;
    int framesWithStops = 0;
    int framesWithTargets = 0;
    int vehiclesReported = 0;
};

char TopDigit(uint64_t hash) {
    return "0123456789abcdef"[hash >> 60];
}

// The classes a clip runs on: the baseline class and the best class of this processor.
std::array<ProcessorClass, 2> ClassesToRun() {
    return {ProcessorGeneric, static_cast<ProcessorClass>(SelectProcessorClass())};
}

// One engine instance on its own processor class. The class is made current around each of its
// calls, so two instances fed the same frames share the rendering (which costs far more than
// the engine at 1920 x 1080); every class allocates through the same aligned allocator.
class ClassInstance {
public:
    ClassInstance(ProcessorClass processorClass, const ORVEX_InitParams& params)
        : m_class(processorClass) {
        OnClass([&] {
            EXPECT_EQ(ORVEX_Create(&m_handle), ORVEX_OK);
            EXPECT_EQ(ORVEX_Init(m_handle, &params), ORVEX_OK);
        });
        m_engine = TheEngineRegistry().Find(m_handle);
        EXPECT_NE(m_engine, nullptr);
    }
    ~ClassInstance() {
        OnClass([&] { ORVEX_Destroy(m_handle); });
    }
    ClassInstance(const ClassInstance&) = delete;
    ClassInstance& operator=(const ClassInstance&) = delete;

    bool Ready() const { return m_engine != nullptr; }
    const ClipResult& Result() const { return m_result; }

    // One analysed frame: the analysing and the reporting call, each stage hashed.
    void Analyse(uint8_t* frame) {
        ORVEX_LaneResult analysing[6], reporting[6];
        StageHashes hashes = {};
        OnClass([&] {
            EXPECT_EQ(ORVEX_ProcessFrame(m_handle, frame, analysing), ORVEX_OK);
            HashPhaseA(*m_engine, hashes);
            EXPECT_EQ(ORVEX_ProcessFrame(m_handle, frame, reporting), ORVEX_OK);
            HashPhaseB(*m_engine, analysing, reporting, hashes);
        });
        for (int s = 0; s < kStageCount; ++s) {
            m_result.chains[s] = Chain(m_result.chains[s], hashes[s]);
            m_result.digits[s] += TopDigit(hashes[s]);
        }
        m_result.framesWithLights += m_engine->Lights().count > 0;
        m_result.framesWithStops += m_engine->Stops()->count > 0;
        m_result.framesWithTargets += m_engine->Tracker().targets.Count() > 0;
        m_result.vehiclesReported += m_engine->Events().count;
    }

private:
    template <typename Body>
    void OnClass(Body body) {
        const ProcessorClass previous = CurrentProcessorClass();
        UseProcessorClass(m_class);
        body();
        UseProcessorClass(previous);
    }

    ProcessorClass m_class;
    int32_t m_handle = 0;
    const C_Engine* m_engine = nullptr;
    ClipResult m_result;
};

// The clip's result on each class of ClassesToRun, in that order.
std::vector<ClipResult> RunClip(const GoldenClip& clip) {
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(clip.config, error);
    EXPECT_TRUE(renderer) << error;
    if (!renderer) {
        return {};
    }
    ORVEX_InitParams params{};
    params.frameWidth = clip.config.width;
    params.frameHeight = clip.config.height;
    params.frameRate = clip.config.fps;
    params.scene = renderer->Geometry().scene;
    std::vector<std::unique_ptr<ClassInstance>> instances;
    for (ProcessorClass processorClass : ClassesToRun()) {
        instances.push_back(std::make_unique<ClassInstance>(processorClass, params));
        if (!instances.back()->Ready()) {
            return {};
        }
    }
    std::vector<uint8_t> frame(renderer->FrameBytes());
    for (int f = 0; f < clip.analysedFrames; ++f) {
        // The reporting call does not look at its frame, so only analysed frames are rendered.
        renderer->Render(2 * f, frame.data());
        for (auto& instance : instances) {
            instance->Analyse(frame.data());
        }
    }
    std::vector<ClipResult> results;
    for (const auto& instance : instances) {
        results.push_back(instance->Result());
    }
    return results;
}

const ExpectedClip* FindExpected(const char* name) {
    for (const ExpectedClip& expected : kExpectedClips) {
        if (std::string(expected.name) == name) {
            return &expected;
        }
    }
    return nullptr;
}

// Empty when the result matches; else the first frame and stage that differ, and every stage
// that differs somewhere.
std::string Differences(const ExpectedClip& expected, const ClipResult& result) {
    int firstFrame = -1, firstStage = -1;
    std::string differing;
    for (int s = 0; s < kStageCount; ++s) {
        const std::string want = expected.stages[s].digits;
        const std::string& got = result.digits[s];
        if (expected.stages[s].chain == result.chains[s] && want == got) {
            continue;
        }
        differing += std::string(" ") + kStageNames[s];
        for (size_t f = 0; f < std::max(want.size(), got.size()); ++f) {
            const bool same = f < want.size() && f < got.size() && want[f] == got[f];
            if (!same && (firstFrame < 0 || static_cast<int>(f) < firstFrame)) {
                firstFrame = static_cast<int>(f);
                firstStage = s;  // stages run in this order, so the earliest one wins a tie
            }
        }
        if (firstStage < 0) {
            firstStage = s;  // the digits agree: only the chain tells
        }
    }
    if (differing.empty()) {
        return {};
    }
    std::ostringstream text;
    text << "first difference: stage " << kStageNames[firstStage];
    if (firstFrame >= 0) {
        text << " at analysed frame " << firstFrame << " (calls " << 2 * firstFrame << " and "
             << 2 * firstFrame + 1 << ")";
    } else {
        text << " (every frame's digit agrees; only the chain differs)";
    }
    text << "; stages that differ:" << differing;
    return text.str();
}

class Golden : public ::testing::TestWithParam<int> {};

TEST_P(Golden, EveryStageMatchesOnEveryClass) {
    const GoldenClip clip = GoldenClips()[GetParam()];
    const ExpectedClip* expected = FindExpected(clip.name);
    ASSERT_NE(expected, nullptr) << "no recorded hashes for " << clip.name;
    const std::vector<ClipResult> results = RunClip(clip);
    ASSERT_EQ(results.size(), ClassesToRun().size());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(Differences(*expected, results[i]), "")
            << clip.name << " on processor class " << ClassesToRun()[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, Golden, ::testing::Range(0, static_cast<int>(GoldenClips().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(GoldenClips()[info.param].name);
                         });

// Prints a new golden_hashes.h from the class-0 runs of every clip and writes it to the file
// that ORVEX_GOLDEN_RECORD names.
TEST(GoldenRecord, PrintsTheTableWhenAsked) {
    const char* path = std::getenv("ORVEX_GOLDEN_RECORD");
    if (path == nullptr) {
        GTEST_SKIP() << "set ORVEX_GOLDEN_RECORD to a file name to record a new table";
    }
    std::ostringstream out;
    out << "// The hashes the golden clips gave when recorded; written by the record mode of\n"
           "// engine_golden_test.cpp, never edited by hand.\n"
           "#pragma once\n\n#include \"golden_clips.h\"\n\nnamespace golden {\n\n"
           "inline const ExpectedClip kExpectedClips[] = {\n";
    for (const GoldenClip& clip : GoldenClips()) {
        const std::vector<ClipResult> results = RunClip(clip);
        ASSERT_FALSE(results.empty());
        const ClipResult& result = results.front();
        out << "    // " << clip.analysedFrames << " analysed frames; with lights "
            << result.framesWithLights << ", with stop boxes " << result.framesWithStops
            << ", with targets " << result.framesWithTargets << "; vehicles reported "
            << result.vehiclesReported << "\n";
        out << "    {\"" << clip.name << "\",\n     {\n";
        for (int s = 0; s < kStageCount; ++s) {
            char chain[32];
            std::snprintf(chain, sizeof chain, "0x%016llxull",
                          static_cast<unsigned long long>(result.chains[s]));
            out << "         {" << chain << ",  // " << kStageNames[s] << "\n";
            const std::string& digits = result.digits[s];
            for (size_t at = 0; at < digits.size(); at += 80) {
                out << "          \"" << digits.substr(at, 80) << "\""
                    << (at + 80 >= digits.size() ? "},\n" : "\n");
            }
        }
        out << "     }},\n";
    }
    out << "};\n\n}  // namespace golden\n";
    std::fputs(out.str().c_str(), stdout);
    std::ofstream file(path);
    file << out.str();
    EXPECT_TRUE(file.good()) << "cannot write " << path;
}

}  // namespace
}  // namespace golden
