// Window geometry of the pooling and convolution operators, the test that
// tells them whether to prepare 8-bit buffers, and their bias addition.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_NELVO_UTIL_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_NELVO_UTIL_H_

#include <cstdint>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"

namespace sorvik {
namespace nelvo {

// Makes the square kernel size and the kernel height and width agree: a
// present ksize alone sets both; with either of them present all three must
// be present and equal (fatal otherwise). Without ksize, equal height and
// width set it; anything else is left as it is.
void CompleteKernelSize(Local2DConnection* conn);

// The output size of a window of `conn` sliding over in_height x in_width,
// and the leading (top, left) padding, which may be negative for VALID
// windows that do not reach the end of the input. Window j of an axis starts
// at input position j * stride - pad. A padding type outside VALID, SAME and
// EXPLICIT writes none of the four outputs. Fatal for a kernel size or
// stride below 1.
void ComputeOutputSizeAndPadding(int32_t in_height, int32_t in_width, const Local2DConnection& conn,
                                 int32_t* out_height, int32_t* out_width, int32_t* pad_top,
                                 int32_t* pad_left);

// Whether ComputeOutputSizeAndPadding takes `conn`: kernel sizes and stride
// of at least 1.
bool HasWindowGeometry(const Local2DConnection& conn);

// True when matmul_mode is one of the 8-bit modes, 6 and 7.
bool PreferEightBitBuffers();

// Adds one value, or one per channel of `channels`, to every position of
// `output`: each output value gets exactly one addition.
void AddChannelBias(const Tensor<float>& bias, int32_t channels, Tensor<float>* output);

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_NELVO_UTIL_H_
