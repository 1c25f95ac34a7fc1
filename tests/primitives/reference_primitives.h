// Plain scalar forms of the routines' formulas, written independently of the kernels.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Rounds a single-precision sum to int16: saturation, then nearest with ties to even, by the
// double-precision recipe.
inline int16_t ReferenceRound(float s) {
    if (s >= 32767.0f) {
        return 32767;
    }
    if (s <= -32768.0f) {
        return -32768;
    }
    if (s >= -0.5f && s <= 0.5f) {
        return 0;
    }
    if (s > 0.5f) {
        double c = std::trunc(static_cast<double>(s) + 0.5);
        if (static_cast<float>(c) - s == 0.5f && std::fmod(c, 2.0) != 0.0) {
            c -= 1.0;
        }
        return static_cast<int16_t>(c);
    }
    double c = std::trunc(static_cast<double>(s) - 0.5);
    if (static_cast<float>(c) - s == -0.5f && std::fmod(c, 2.0) != 0.0) {
        c += 1.0;
    }
    return static_cast<int16_t>(c);
}

// The single-precision kernel of an integer kernel and divisor.
inline std::vector<float> ReferenceFloatKernel(const std::vector<int32_t>& kernel,
                                               int32_t divisor) {
    const float reciprocal = 1.0f / static_cast<float>(divisor);
    std::vector<float> k;
    for (int32_t w : kernel) {
        k.push_back(static_cast<float>(w) * reciprocal);
    }
    return k;
}

// sum over j of k[j] * tap(j), accumulated in single precision from j = 0 up.
template <typename Tap>
int16_t ReferenceConvolve(const std::vector<float>& k, Tap tap) {
    float sum = 0.0f;
    for (size_t j = 0; j < k.size(); ++j) {
        const float product = k[j] * static_cast<float>(tap(static_cast<int32_t>(j)));
        sum += product;
    }
    return ReferenceRound(sum);
}

// round_half_even(v / 2^scale), saturated to int16, for any scale.
inline int16_t ReferenceScaled(int32_t v, int32_t scale) {
    int64_t result = 0;
    if (scale <= 0) {
        const int32_t shift = -scale > 40 ? 40 : -scale;
        result = static_cast<int64_t>(v) * (int64_t{1} << shift);
    } else if (scale >= 40) {
        result = 0;  // |v| <= 65536 is far below half of 2^scale
    } else {
        const int64_t divisor = int64_t{1} << scale;
        int64_t q = v / divisor;
        int64_t r = v - q * divisor;
        if (r < 0) {  // floor division
            q -= 1;
            r += divisor;
        }
        if (2 * r > divisor || (2 * r == divisor && (q & 1) != 0)) {
            q += 1;
        }
        result = q;
    }
    return static_cast<int16_t>(result > 32767 ? 32767 : (result < -32768 ? -32768 : result));
}
