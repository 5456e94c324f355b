#pragma once

#include <cmath>
#include <complex>
#include <stdexcept>
#include <utility>
#include <vector>

// The discrete Fourier transform the measuring tools share: the aliasing report, the tests that hold HQ to its
// figures, and the user guide's measurements.
namespace analysis
{
    // In-place radix-2 transform of a power-of-two length, with its twiddles computed once.
    class FourierTransform
    {
    public:
        explicit FourierTransform (size_t size) : twiddles (size / 2)
        {
            if (size < 2 || (size & (size - 1)) != 0)
                throw std::invalid_argument ("a transform length must be a power of two");
            for (size_t k = 0; k < size / 2; ++k)
                twiddles[k] = std::polar (1.0, -2.0 * 3.14159265358979323846 * static_cast<double> (k) / static_cast<double> (size));
        }

        void run (std::vector<std::complex<double>>& data) const
        {
            const size_t size = data.size();
            if (size != 2 * twiddles.size())
                throw std::invalid_argument ("the data's length is not the transform's");
            for (size_t i = 1, j = 0; i < size; ++i)
            {
                size_t bit = size >> 1;
                for (; (j & bit) != 0; bit >>= 1)
                    j ^= bit;
                j ^= bit;
                if (i < j)
                    std::swap (data[i], data[j]);
            }
            for (size_t length = 2; length <= size; length <<= 1)
            {
                const size_t stride = size / length;
                for (size_t start = 0; start < size; start += length)
                    for (size_t k = 0; k < length / 2; ++k)
                    {
                        const auto a = data[start + k];
                        const auto b = data[start + k + length / 2] * twiddles[k * stride];
                        data[start + k] = a + b;
                        data[start + k + length / 2] = a - b;
                    }
            }
        }

    private:
        std::vector<std::complex<double>> twiddles;
    };
}
