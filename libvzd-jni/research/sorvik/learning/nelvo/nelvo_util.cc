/*
 * Works out where pooling and convolution windows lie on an input and adds biases to
 * channel-interleaved outputs. The geometry reads kheight and kwidth but not ksize, so
 * CompleteKernelSize has to run on a description first. HasWindowGeometry asks the same three
 * conditions that ComputeOutputSizeAndPadding enforces fatally, so a caller can refuse a
 * description without stopping the process.
 */
#include "research/sorvik/learning/nelvo/nelvo_util.h"

#include <cmath>

#include "base/logging.h"
#include "research/sorvik/learning/nelvo/settings.h"

namespace sorvik {
namespace nelvo {

bool use_reference_implementation = false;

namespace {

constexpr char kNelvoUtilSource[] = "research/sorvik/learning/nelvo/nelvo_util";

// ceil(numerator / stride) in single precision.
int32_t CeilDiv(float numerator, int32_t stride) {
  return static_cast<int32_t>(std::ceil(numerator / static_cast<float>(stride)));
}

}  // namespace

void CompleteKernelSize(Local2DConnection* conn) {
  if (conn->has_ksize()) {
    if (!conn->has_kheight() && !conn->has_kwidth()) {
      conn->set_kheight(conn->ksize());
      conn->set_kwidth(conn->ksize());
      return;
    }
    CHECK_AT(kNelvoUtilSource, 80, conn->has_kheight());
    CHECK_AT(kNelvoUtilSource, 81, conn->has_kwidth());
    CHECK_AT(kNelvoUtilSource, 82, conn->ksize() == conn->kheight());
    CHECK_AT(kNelvoUtilSource, 83, conn->ksize() == conn->kwidth());
  } else if (conn->has_kheight() && conn->has_kwidth() && conn->kheight() == conn->kwidth()) {
    conn->set_ksize(conn->kheight());
  }
}

void ComputeOutputSizeAndPadding(int32_t in_height, int32_t in_width, const Local2DConnection& conn,
                                 int32_t* out_height, int32_t* out_width, int32_t* pad_top,
                                 int32_t* pad_left) {
  const int32_t kheight = conn.kheight();
  const int32_t kwidth = conn.kwidth();
  const int32_t stride = conn.stride();
  CHECK_AT(kNelvoUtilSource, 107, kheight > 0);
  CHECK_AT(kNelvoUtilSource, 108, kwidth > 0);
  CHECK_AT(kNelvoUtilSource, 109, stride > 0);
  switch (conn.padding()) {
    case Local2DConnection::VALID:
    case Local2DConnection::SAME: {
      int32_t oh, ow;
      if (conn.padding() == Local2DConnection::SAME) {
        // With input 7, kernel 3 and stride 2 this gives 4 windows and a leading padding of (3 + 2
        // * 3 - 7) / 2 = 1. With input 8 the total padding is 1, which halves to 0, so the odd one
        // falls on the trailing side.
        oh = CeilDiv(static_cast<float>(in_height), stride);
        ow = CeilDiv(static_cast<float>(in_width), stride);
      } else {
        // Input 8, kernel 3 and stride 3 give ceil(6 / 3) = 2 windows, and the padding becomes (3
        // + 3 - 8) / 2 = -1: the first window starts at input 1.
        oh = CeilDiv(static_cast<float>(in_height - kheight) + 1.0f, stride);
        ow = CeilDiv(static_cast<float>(in_width - kwidth) + 1.0f, stride);
      }
      *out_height = oh;
      *out_width = ow;
      *pad_top = (kheight + stride * (oh - 1) - in_height) / 2;
      *pad_left = (kwidth + stride * (ow - 1) - in_width) / 2;
      return;
    }
    case Local2DConnection::EXPLICIT: {
      const int32_t pad = conn.pad();
      *pad_top = pad;
      *pad_left = pad;
      *out_height = (in_height + 2 * pad - kheight) / stride + 1;
      *out_width = (in_width + 2 * pad - kwidth) / stride + 1;
      return;
    }
    default:
      return;  // no geometry for an unknown padding type
  }
}

bool HasWindowGeometry(const Local2DConnection& conn) {
  return conn.kheight() > 0 && conn.kwidth() > 0 && conn.stride() > 0;
}

bool PreferEightBitBuffers() {
  // The unsigned subtraction wraps for modes below 6, so one comparison tests both bounds: 5
  // becomes 2^32 - 1 and fails, 7 becomes 1 and passes.
  return static_cast<uint32_t>(matmul_mode) - 6u < 2u;
}

void AddChannelBias(const Tensor<float>& bias, int32_t channels, Tensor<float>* output) {
  float* o = output->data();
  const int32_t count = output->count();
  const float* bv = bias.data();
  if (bias.count() == 1) {
    for (int32_t i = 0; i < count; ++i) o[i] += bv[0];
    return;
  }
  // A step of zero would never advance p.
  if (channels == 0) return;
  // The count must be a multiple of channels, and the bias must hold at least that many values, or
  // the inner loop leaves the buffers.
  for (int32_t p = 0; p < count; p += channels) {
    for (int32_t c = 0; c < channels; ++c) o[p + c] += bv[c];
  }
}

}  // namespace nelvo
}  // namespace sorvik
