// The image model: preprocessing (square crop, bilinear resize, centre crop,
// normalisation, grey) against a scalar model written here, runs and their
// outputs, the checks of Init, and the model-file reader.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "orvane/log_capture.h"
#include "research/sorvik/learning/nelvo/image_model.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/test_models.h"
#include "research/sorvik/learning/nelvo/tests/test_operators.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::FatalPattern;
using testing::GraphBuilder;
using testing::ScratchDirectory;

using Image = Tensor<unsigned char>;

// The same seed gives the same bytes on every platform, since the standard fixes the sequence of
// mt19937. Each draw is cut to its low 8 bits. The size is given height first, while the resize
// functions here take width first.
void MakeImage(int height, int width, int depth, uint32_t seed, Image* image) {
  image->Resize(1, height, width, depth, true);
  std::mt19937 rng(seed);
  for (int32_t i = 0; i < image->count(); ++i) image->data()[i] = static_cast<unsigned char>(rng());
}

// Bilinear resampling as the model defines it, one output byte at a time.
unsigned char ModelResizedByte(const Image& src, int new_width, int new_height, int y, int x,
                               int c) {
  const int h = src.height(), w = src.width(), d = src.depth();
  // Source size over target size, with no half-pixel shift: target pixel 0 lies exactly on source
  // pixel 0. Going from 2 to 4 the scale is 0.5, and targets 0 to 3 lie at 0, 0.5, 1 and 1.5.
  const float y_scale = static_cast<float>(h) / static_cast<float>(new_height);
  const float x_scale = static_cast<float>(w) / static_cast<float>(new_width);
  const float fy = static_cast<float>(y) * y_scale, fx = static_cast<float>(x) * x_scale;
  const int y0 = static_cast<int>(std::floor(fy)), x0 = static_cast<int>(std::floor(fx));
  // The upper neighbour can fall one past the image: position 1.5 in a source of 2 rounds up to 2
  // and is held at 1. Both neighbours are then the last pixel, so the edge repeats. At a whole
  // position floor and ceil agree and the weight dy is 0.
  const int y1 = std::min(static_cast<int>(std::ceil(fy)), h - 1);
  const int x1 = std::min(static_cast<int>(std::ceil(fx)), w - 1);
  const float dy = fy - static_cast<float>(y0), dx = fx - static_cast<float>(x0);
  auto p = [&](int yy, int xx) { return static_cast<float>(src.data()[(yy * w + xx) * d + c]); };
  // The second product is rounded first, then fma adds the first product with a single rounding. A
  // plain a * b + c * d could differ in the last bit and, near a half, change the rounded byte, so
  // keep the operand order.
  const float top = std::fma(p(y0, x0), 1.0f - dx, p(y0, x1) * dx);
  const float bottom = std::fma(p(y1, x0), 1.0f - dx, p(y1, x1) * dx);
  const float value = std::fma(top, 1.0f - dy, bottom * dy);
  // lround takes halves away from zero, so 12.5 becomes 13; a bare cast would cut it to 12.
  return static_cast<unsigned char>(std::lround(value));
}

// The tests fill this by position: resize width and height, input width and height, depth, mean,
// std. Swapping fields would still compile and silently change every table and initialiser.
struct Preprocessing {
  int resize_width, resize_height, input_width, input_height, depth;
  float mean, std;
};

// The network input the model makes of `image` (no square crop).
std::vector<float> ModelInput(const Image& image, const Preprocessing& p) {
  // Offset of the centre crop, rounded down: resizing to 10 for an input of 7 gives 1, leaving one
  // column on the left and two on the right. It stays at 0 or above only while the resize size is
  // at least the input size.
  const int x2 = (p.resize_width - p.input_width) / 2;
  const int y2 = (p.resize_height - p.input_height) / 2;
  std::vector<float> out;
  for (int y = 0; y < p.input_height; ++y) {
    for (int x = 0; x < p.input_width; ++x) {
      float rgb[3];
      // All three colours are read even for depth 1, because the source is RGB and grey is mixed
      // only after resizing and rounding to bytes.
      for (int c = 0; c < 3; ++c) {
        rgb[c] = ModelResizedByte(image, p.resize_width, p.resize_height, y + y2, x + x2, c);
      }
      if (p.depth == 3) {
        for (int c = 0; c < 3; ++c) out.push_back((rgb[c] - p.mean) / p.std);
      } else {
        // The green product is rounded first, then red and then blue are added, each by one fused
        // step in double. The sum is narrowed to float before the mean is taken off. Another order
        // or type could change the last bit, which ExpectSameBits would report.
        const double grey = std::fma(
            static_cast<double>(rgb[2]), 0.114,
            std::fma(static_cast<double>(rgb[0]), 0.2989, static_cast<double>(rgb[1]) * 0.587));
        out.push_back((static_cast<float>(grey) - p.mean) / p.std);
      }
    }
  }
  return out;
}

// An image model whose network hands its input back as its only output.
ImageModelProto CopyModel(const Preprocessing& p, int class_names = 0) {
  // Since the network only copies, a run's output is the preprocessed input itself, and the tests
  // can compare it with ModelInput. It holds input_width * input_height * depth values, which also
  // limits how many class names Init accepts. The square crop is left unset; a test that wants it
  // sets it on the result.
  GraphBuilder g;
  g.Input("image").Output("copy");
  g.Op("TestCopy", {"image"}, {"copy"});
  g.ClassNames(std::vector<std::string>(static_cast<size_t>(class_names), "c"));
  ImageModelProto proto;
  *proto.mutable_graph() = g.graph();
  proto.set_resize_width(p.resize_width);
  proto.set_resize_height(p.resize_height);
  proto.set_input_width(p.input_width);
  proto.set_input_height(p.input_height);
  proto.set_depth(p.depth);
  proto.set_mean(p.mean);
  proto.set_std(p.std);
  return proto;
}

// Comparing bytes is stricter than comparing floats, as 0.0 and -0.0 count as different. The size
// is asserted first so that memcmp cannot read past the shorter vector; that ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectSameBits(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(0, std::memcmp(got.data(), want.data(), want.size() * sizeof(float)));
}

TEST(ResizeImageBilinearTest, TwoByTwoToFourByFourRepeatsTheEdge) {
  Image src, dst;
  src.Resize(1, 2, 2, 1, true);
  const unsigned char pixels[4] = {10, 20, 30, 40};
  std::memcpy(src.data(), pixels, 4);
  ResizeImageBilinear(src, 4, 4, &dst);
  // Samples lie at 0, 0.5, 1 and 1.5 on both axes. The first row mixes 10 and 20 into 10, 15, 20
  // and then repeats 20; the second lies halfway between the source rows, so its first value is
  // (10 + 30) / 2 = 20. The last row equals the third because of the clamp.
  const unsigned char want[16] = {10, 15, 20, 20, 20, 25, 30, 30, 30, 35, 40, 40, 30, 35, 40, 40};
  ASSERT_EQ(dst.count(), 16);
  EXPECT_EQ(std::vector<unsigned char>(dst.data(), dst.data() + 16),
            std::vector<unsigned char>(want, want + 16));
}

TEST(ResizeImageBilinearTest, RandomImagesAndSizesMatchTheModel) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 40; ++trial) {
    // Source sides run from 1 to 40 and target sides from 1 to 50, so shrinking, growing and
    // one-pixel sides can all occur. The draws come from one seeded generator: adding or moving a
    // draw changes every later trial.
    const int h = 1 + rng() % 40, w = 1 + rng() % 40, d = 1 + rng() % 4;
    const int nh = 1 + rng() % 50, nw = 1 + rng() % 50;
    SCOPED_TRACE(::testing::Message() << h << "x" << w << "x" << d << " -> " << nh << "x" << nw);
    Image src, dst;
    MakeImage(h, w, d, trial, &src);
    ResizeImageBilinear(src, nw, nh, &dst);
    ASSERT_EQ(dst.height(), nh);
    ASSERT_EQ(dst.width(), nw);
    ASSERT_EQ(dst.depth(), d);
    for (int y = 0; y < nh; ++y) {
      for (int x = 0; x < nw; ++x) {
        for (int c = 0; c < d; ++c) {
          ASSERT_EQ(dst.data()[(y * nw + x) * d + c], ModelResizedByte(src, nw, nh, y, x, c))
              << y << " " << x << " " << c;
        }
      }
    }
  }
}

TEST(ImageModelTest, RandomPreprocessingMatchesTheModelBitForBit) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 24; ++trial) {
    Preprocessing p;
    p.input_width = 1 + rng() % 20;
    p.input_height = 1 + rng() % 20;
    // Init refuses a resize size below the input size, so up to 6 is added to the input size and
    // never taken off. Odd differences exercise the rounding of the crop offset.
    p.resize_width = p.input_width + rng() % 7;
    p.resize_height = p.input_height + rng() % 7;
    p.depth = trial % 2 == 0 ? 3 : 1;
    p.mean = static_cast<float>(rng() % 2560) / 10.0f;
    // At least 0.5, which keeps the division by std finite; a zero std has its own test below.
    p.std = 0.5f + static_cast<float>(rng() % 1000) / 7.0f;
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    ImageModel model;
    ASSERT_TRUE(model.Init(CopyModel(p)));
    Image image;
    MakeImage(1 + rng() % 30, 1 + rng() % 30, 3, 100 + trial, &image);
    std::vector<std::vector<float>> outputs;
    ASSERT_TRUE(model.Run(image, &outputs));
    ASSERT_EQ(outputs.size(), 1u);
    ExpectSameBits(outputs[0], ModelInput(image, p));
  }
}

TEST(ImageModelTest, RgbaBitmapIsResizedDirectlyWithoutTheSquareCrop) {
  // Each row is 2560 bytes of pixels plus 12 of padding. Code that stepped by 4 * width would
  // drift by 12 bytes a row, and as the padding and the fourth channel are random too, reading
  // them by mistake would show.
  const int width = 640, height = 480, stride = 4 * width + 12;
  std::vector<uint8_t> rgba(static_cast<size_t>(stride) * height);
  std::mt19937 rng(13);
  for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(rng());
  Image rgb;
  rgb.Resize(1, height, width, 3, true);
  for (int y = 0; y < height; ++y) {
    // Builds the expected RGB image by taking the first three bytes of each pixel and skipping the
    // fourth.
    for (int x = 0; x < width; ++x) std::memcpy(rgb.data() + (y * width + x) * 3, &rgba[y * stride + 4 * x], 3);
  }
  // Resize and input sizes are equal, so there is no centre crop either: the whole 640 x 480
  // picture is squeezed to 224 x 224. Mean 0 and std 1 leave the bytes' values unchanged.
  const Preprocessing p = {224, 224, 224, 224, 3, 0.0f, 1.0f};
  ImageModel model;
  ASSERT_TRUE(model.Init(CopyModel(p)));
  std::vector<std::vector<float>> outputs(3, std::vector<float>(2, 1.0f));
  ASSERT_TRUE(model.RunOnRgba(rgba.data(), stride, width, height, &outputs));
  ASSERT_EQ(outputs.size(), 1u);  // one list per output, extra lists removed
  ExpectSameBits(outputs[0], ModelInput(rgb, p));
}

TEST(ImageModelTest, TheSquareCropStartsAtTheCentre) {
  for (bool landscape : {true, false}) {
    const int height = landscape ? 480 : 640, width = landscape ? 640 : 480;
    Image image;
    MakeImage(height, width, 3, 14, &image);
    // Resizing 480 to 480 keeps every pixel, so the output is the crop.
    ImageModelProto proto = CopyModel({480, 480, 480, 480, 3, 0.0f, 1.0f});
    proto.set_center_square_crop(true);
    ImageModel model;
    ASSERT_TRUE(model.Init(proto));
    std::vector<std::vector<float>> outputs;
    ASSERT_TRUE(model.Run(image, &outputs));
    // Half of what the longer side has to spare, (640 - 480) / 2 = 80, and 0 on the shorter side.
    // Running both orientations shows that the crop moves along the right axis.
    const int top = landscape ? 0 : 80, left = landscape ? 80 : 0;
    // Only a grid of every 7th row and 5th column is compared; a shifted crop would already show
    // there on random pixels.
    for (int y = 0; y < 480; y += 7) {
      for (int x = 0; x < 480; x += 5) {
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(outputs[0][(y * 480 + x) * 3 + c],
                    image.data()[((y + top) * width + x + left) * 3 + c])
              << landscape << " " << y << " " << x;
        }
      }
    }
  }
}

TEST(ImageModelTest, GreyIsTheWeightedSumRoundedToSinglePrecision) {
  ImageModel model;
  ASSERT_TRUE(model.Init(CopyModel({1, 1, 1, 1, 1, 0.0f, 1.0f})));
  Image red;
  red.Resize(1, 1, 1, 3, true);
  const unsigned char pixel[3] = {255, 0, 0};
  std::memcpy(red.data(), pixel, 3);
  std::vector<std::vector<float>> outputs;
  ASSERT_TRUE(model.Run(red, &outputs));
  // 255 * 0.2989 is 76.2195, worked out in double and then narrowed. The vectors are compared
  // exactly, with no tolerance, so a sum built from single-precision weights might not pass.
  EXPECT_EQ(outputs[0], std::vector<float>{76.2195f});
}

TEST(ImageModelTest, HugeOutputsPassAndANaNGivesNoOutputs) {
  Image grey;
  grey.Resize(1, 2, 2, 3, true);
  std::memset(grey.data(), 100, 12);
  {
    // Squares beyond the float range sum to infinity, which is no NaN.
    ImageModel model;
    ASSERT_TRUE(model.Init(CopyModel({2, 2, 2, 2, 3, 0.0f, 1e-30f})));
    std::vector<std::vector<float>> outputs;
    ASSERT_TRUE(model.Run(grey, &outputs));
    // 100 / 1e-30 is about 1e32, which a float can hold, while its square of about 1e64 cannot. A
    // NaN test that works through squares must therefore let infinity pass.
    EXPECT_EQ(outputs[0], std::vector<float>(12, 100.0f / 1e-30f));
  }
  {
    // (100 - 100) / 0 is NaN.
    ImageModel model;
    ASSERT_TRUE(model.Init(CopyModel({2, 2, 2, 2, 3, 100.0f, 0.0f})));
    // Filled beforehand to show that a run ending in NaN removes old results, so a caller cannot
    // take them for new ones.
    std::vector<std::vector<float>> outputs(1, std::vector<float>(3, 1.0f));
    EXPECT_FALSE(model.Run(grey, &outputs));
    EXPECT_TRUE(outputs.empty());
  }
}

TEST(ImageModelTest, InitChecks) {
  const Preprocessing p = {4, 4, 2, 2, 3, 0.0f, 1.0f};
  {
    ImageModel model;
    ASSERT_TRUE(model.Init(CopyModel(p)));
    EXPECT_EQ(model.num_dims(), std::vector<int32_t>{12});  // learnt by a dry run
    EXPECT_FALSE(model.Init(CopyModel(p)));  // once only
  }
  using Breaker = void (*)(ImageModelProto*);
  // These are refused before the graph is built, so graph() stays null. Each entry spoils one
  // thing in an otherwise valid model, which ties the refusal to that thing.
  const Breaker unchanged[] = {
      [](ImageModelProto* m) { m->clear_graph(); },
      [](ImageModelProto* m) { m->clear_resize_width(); },
      [](ImageModelProto* m) { m->clear_resize_height(); },
      [](ImageModelProto* m) { m->clear_input_width(); },
      [](ImageModelProto* m) { m->clear_input_height(); },
      [](ImageModelProto* m) { m->set_depth(2); },
      [](ImageModelProto* m) { m->mutable_graph()->clear_outputs(); },
  };
  for (Breaker breaker : unchanged) {
    ImageModelProto proto = CopyModel(p);
    breaker(&proto);
    ImageModel model;
    EXPECT_FALSE(model.Init(proto));
    EXPECT_EQ(model.graph(), nullptr);
  }
  // Here Init returns false although graph() is already set, so a caller has to go by the result
  // of Init and not by graph(). A resize size of 1 is valid in itself but below the input size of
  // 2.
  const Breaker after_building[] = {
      [](ImageModelProto* m) { m->set_resize_width(1); },
      [](ImageModelProto* m) { m->set_resize_height(1); },
      [](ImageModelProto* m) { m->mutable_graph()->add_class_names("one too many"); },
  };
  for (Breaker breaker : after_building) {
    // 12 names match the 2 * 2 * 3 = 12 outputs exactly, so the one name added by the last breaker
    // is enough to go over.
    ImageModelProto proto = CopyModel(p, 12);
    breaker(&proto);
    ImageModel model;
    EXPECT_FALSE(model.Init(proto));
    EXPECT_NE(model.graph(), nullptr);
  }
  ImageModelProto sized = CopyModel(p, 12);
  // Listed sizes are taken as they stand: num_dims() becomes 12 and 7 although the network has a
  // single output. A size that differs from the real output is caught only in Run, as the death
  // test below shows.
  sized.add_output_sizes(12);
  sized.add_output_sizes(7);
  ImageModel model;
  EXPECT_TRUE(model.Init(sized));
  EXPECT_EQ(model.num_dims(), (std::vector<int32_t>{12, 7}));
}

TEST(ImageModelTest, ClassNamesMayNotOutnumberTheFirstOutput) {
  const Preprocessing p = {1001, 1, 1001, 1, 1, 0.0f, 1.0f};  // 1001 outputs
  // One below, exactly at and one above the output count, so both sides of the limit are covered.
  for (int names : {1000, 1001, 1002}) {
    ImageModel model;
    EXPECT_EQ(model.Init(CopyModel(p, names)), names <= 1001) << names;
  }
}

TEST(ImageModelTest, NothingRunsWithoutAGraph) {
  ImageModel model;
  Image image;
  MakeImage(2, 2, 3, 15, &image);
  Tensor<float> input;
  input.Resize(1, 2, 2, 3, false);
  std::vector<std::vector<float>> outputs(2);
  const uint8_t rgba[16] = {};
  EXPECT_FALSE(model.Preprocess(image, 0, &input));
  EXPECT_FALSE(model.Run(image, &outputs));
  EXPECT_FALSE(model.RunOnRgba(rgba, 8, 2, 2, &outputs));
  // Without a graph the call returns before touching `outputs`, so the two lists remain. This
  // differs from a run that ends in NaN, which empties them.
  EXPECT_EQ(outputs.size(), 2u);
}

// An image model of `graph` whose resize and input sizes are all `size`.
ImageModelProto SquareModel(const ComputeGraphProto& graph, int32_t size) {
  // Depth, mean and std are left to the defaults of the message; the log lines expected below show
  // an input of 3 channels.
  ImageModelProto proto;
  *proto.mutable_graph() = graph;
  proto.set_resize_width(size);
  proto.set_resize_height(size);
  proto.set_input_width(size);
  proto.set_input_height(size);
  return proto;
}

// The log lines written since the last call, each as "priority text".
std::vector<std::string> TakeLogLines() {
  // Taking the records also removes them, so a call whose result is dropped clears what earlier
  // steps logged. Tests that count lines do this first, or they would count the lines of others.
  std::vector<std::string> lines;
  for (const orvane_platform::LogRecord& r : orvane_platform::TakeLogRecords()) {
    lines.push_back(std::to_string(r.priority) + " " + r.text);
  }
  return lines;
}

constexpr int kWarning = 5;

TEST(ImageModelTest, SizesBelowOneAreRefusedBeforeTheGraphIsBuilt) {
  using Setter = void (*)(ImageModelProto*, int32_t);
  // One setter for each size field. The other three fields keep the valid value 2, so each refusal
  // comes from the field under test.
  const Setter setters[] = {
      [](ImageModelProto* m, int32_t v) { m->set_resize_width(v); },
      [](ImageModelProto* m, int32_t v) { m->set_resize_height(v); },
      [](ImageModelProto* m, int32_t v) { m->set_input_width(v); },
      [](ImageModelProto* m, int32_t v) { m->set_input_height(v); },
  };
  TakeLogLines();
  for (Setter set : setters) {
    for (int32_t size : {0, -1, INT_MIN}) {
      SCOPED_TRACE(size);
      ImageModelProto proto = CopyModel({2, 2, 2, 2, 3, 0.0f, 1.0f});
      set(&proto, size);
      ImageModel model;
      EXPECT_FALSE(model.Init(proto));
      EXPECT_EQ(model.graph(), nullptr);
      const std::vector<std::string> lines = TakeLogLines();
      ASSERT_EQ(lines.size(), 1u);
      // A find result of 0 means that the line starts with this text; the rest, which has to name
      // the refused size, is searched separately below.
      EXPECT_EQ(lines[0].find(std::to_string(kWarning) + " Image model not set up: a size below 1"),
                0u)
          << lines[0];
      EXPECT_NE(lines[0].find(std::to_string(size)), std::string::npos) << lines[0];
    }
  }
  // 1 is the smallest size.
  ImageModel model;
  EXPECT_TRUE(model.Init(CopyModel({1, 1, 1, 1, 3, 0.0f, 1.0f})));
  EXPECT_TRUE(TakeLogLines().empty());
}

TEST(ImageModelTest, InputsTheNetworkCannotTakeAreRefusedBeforeAnyOperatorRuns) {
  // A logged copy of the image, a 4 x 4 pooling window and a Gemm that takes
  // its 1 x 1 x 3 average only.
  GraphBuilder g;
  g.Input("image").Output("out");
  // With zero weights the Gemm yields just its added values, 0.25 and 0.5, whatever the picture
  // holds. The 3 weights per output are what tie it to rows of exactly 3 values.
  g.InlineParam(testing::PlainTensor("zero_w", {2, 1, 1, 3}, std::vector<float>(6, 0.0f)));
  g.InlineParam(testing::PlainTensor("values", {1, 1, 1, 2}, {0.25f, 0.5f}));
  g.Op("TestCopy", {"image"}, {"copy"});
  Local2DConnection* conn =
      g.Op("AveragePool", {"copy"}, {"pool"})->MutableExtension(Local2DConnection::ext);
  conn->set_ksize(4);
  conn->set_padding(Local2DConnection::VALID);
  g.Op("Gemm", {"pool", "zero_w", "values"}, {"out"});
  // A window of 4 has size - 4 + 1 positions a side: 1 gives -2, 3 gives 0, 4 gives 1, 5 gives 2
  // and 100 gives 97. Only a single position leaves the 1 * 1 * 3 values that the Gemm accepts.
  const struct {
    int32_t size;
    const char* where;
  } refused[] = {
      {1, "operator 1 (AveragePool)"},  // a window of -2 x -2 positions
      {3, "operator 2 (Gemm)"},  // no position: rows of 0 values
      {5, "operator 2 (Gemm)"},  // 2 x 2 positions: rows of 12 values
      {100, "operator 2 (Gemm)"},
  };
  TakeLogLines();
  // This record is shared by all tests, so it is emptied first; only then does finding it empty
  // after a refusal prove that no logged operator ran.
  testing::OperatorRuns().clear();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.size);
    ImageModel model;
    EXPECT_FALSE(model.Init(SquareModel(g.graph(), c.size)));
    const std::vector<std::string> lines = TakeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string input = std::to_string(c.size) + " x " + std::to_string(c.size) + " x 3";
    EXPECT_EQ(lines[0], std::to_string(kWarning) +
                            " Image model not set up: the network cannot take an input of " +
                            input + ", at " + c.where + ".");
    EXPECT_TRUE(testing::OperatorRuns().empty());
  }
  ImageModel model;
  ASSERT_TRUE(model.Init(SquareModel(g.graph(), 4)));
  EXPECT_EQ(model.num_dims(), std::vector<int32_t>{2});
  // Checked before Run, since that evaluates the copy operator again and would add to the record.
  EXPECT_EQ(testing::OperatorRuns().size(), 1u);  // the dry run
  Image image;
  MakeImage(3, 5, 3, 18, &image);
  std::vector<std::vector<float>> outputs;
  ASSERT_TRUE(model.Run(image, &outputs));
  EXPECT_EQ(outputs, (std::vector<std::vector<float>>{{0.25f, 0.5f}}));
  EXPECT_TRUE(TakeLogLines().empty());
}

TEST(ImageModelTest, TheLargestInputWithinTheBudgetRunsAndTheNextIsRefused) {
  // One evaluation of a size x size x 3 input of AnySizeOutputGraph takes
  // 3 s^2 bytes of resized image, 12 s^2 of input and 12 s^2 of its copy in
  // the context, then a pool of 3 floats with its window count and the 1
  // float of the Gemm: 27 s^2 + 20 bytes, at most 2^30 up to s = 6306.
  const ComputeGraphProto graph = testing::AnySizeOutputGraph({0.5f});
  // 27 * 6306 * 6306 + 20 is 1073672192, just under the budget of 1073741824; for 6307 the sum is
  // 1074012743. If the tensors of an evaluation change, this constant and the byte counts below
  // have to be worked out anew.
  constexpr int32_t kLargest = 6306;
  {
    ComputeGraph built(graph);
    std::unique_ptr<ComputeContext> context = built.CreateContext();
    int64_t bytes = 0;
    int32_t failed_operator = 0;
    ASSERT_TRUE(context->PlanEvaluation({{true, 1, kLargest, kLargest, 3}}, &bytes,
                                        &failed_operator));
    // The plan counts only what the context holds, 12 s^2 + 20 bytes. The 15 s^2 added here are
    // the resized image (3) and the float input (12), which live outside it.
    EXPECT_EQ(15 * int64_t{kLargest} * kLargest + bytes, 27 * int64_t{kLargest} * kLargest + 20);
    EXPECT_LE(27 * int64_t{kLargest} * kLargest + 20, kTensorBytesBudget);
    EXPECT_GT(27 * int64_t{kLargest + 1} * (kLargest + 1) + 20, kTensorBytesBudget);
  }
  TakeLogLines();
  {
    ImageModel model;
    ASSERT_TRUE(model.Init(SquareModel(graph, kLargest)));
    Image image;
    // A 2 x 3 picture is enough, as preprocessing enlarges it to the full input size anyway.
    MakeImage(2, 3, 3, 19, &image);
    std::vector<std::vector<float>> outputs;
    ASSERT_TRUE(model.Run(image, &outputs));
    EXPECT_EQ(outputs, (std::vector<std::vector<float>>{{0.5f}}));
  }
  EXPECT_TRUE(TakeLogLines().empty());
  // For 16384 the two outer tensors alone take 15 * 2^28 = 4026531840 bytes. For INT_MAX the held
  // count gives 15 * 2^31 = 32212254720. The figures are text because the whole log line is
  // compared.
  const struct {
    int32_t size;
    const char* bytes;  // at least
  } refused[] = {
      {kLargest + 1, "1074012743"},
      // The resized image and the input alone: nothing is planned.
      {16384, "4026531840"},
      // Neither can exist: their counts are taken held at 2^31.
      {INT_MAX, "32212254720"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.size);
    ImageModel model;
    EXPECT_FALSE(model.Init(SquareModel(graph, c.size)));
    const std::vector<std::string> lines = TakeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string s = std::to_string(c.size);
    EXPECT_EQ(lines[0], std::to_string(kWarning) +
                            " Image model not set up: the tensors of an input of " + s + " x " +
                            s + " x 3 (resized to " + s + " x " + s + ") take at least " +
                            c.bytes + " bytes, beyond the budget of 1073741824.");
  }
}

TEST(ImageModelDeathTest, OutputsMustHaveTheirSizeAndImagesThreeChannels) {
  ImageModelProto proto = CopyModel({2, 2, 2, 2, 3, 0.0f, 1.0f});
  // The network really yields 2 * 2 * 3 = 12 values. Init still accepts the 5, and the mismatch
  // ends the process at the first Run.
  proto.add_output_sizes(5);
  ImageModel model;
  ASSERT_TRUE(model.Init(proto));
  Image image;
  MakeImage(2, 2, 3, 16, &image);
  std::vector<std::vector<float>> outputs;
  EXPECT_DEATH(model.Run(image, &outputs),
               FatalPattern("image_model", 272, "Check failed: data.size() == num_dims_[i] "));
  Image four;
  MakeImage(2, 2, 4, 17, &four);
  // The same model can be used again because EXPECT_DEATH runs its statement in a child process,
  // so the first death leaves this one unchanged. The numbers 272 and 430 follow the image_model
  // source and change when its lines move.
  EXPECT_DEATH(model.Run(four, &outputs),
               FatalPattern("image_model", 430, "Check failed: image.depth() == 3 "));
}

TEST(ReadProtoFromFileTest, ReadsWholeMessagesOnly) {
  ScratchDirectory dir;
  GraphBuilder g;
  g.Input("x").Output("y").ClassNames({"a", "b"});
  g.Op("TestCopy", {"x"}, {"y"});
  const std::string bytes = g.Serialized();
  ComputeGraphProto read;
  ASSERT_TRUE(ReadProtoFromFile(dir.Write("model.pb", bytes), &read));
  // Serialising again has to give the very bytes written, which shows that nothing was lost or
  // added on the way through the file.
  EXPECT_EQ(read.SerializeAsString(), bytes);
  EXPECT_FALSE(ReadProtoFromFile(dir.PathOf("missing.pb"), &read));
  // Without its last byte the final field is incomplete, so parsing fails; the reader must report
  // that and not pass on the part it could read.
  EXPECT_FALSE(ReadProtoFromFile(dir.Write("cut.pb", bytes.substr(0, bytes.size() - 1)), &read));
  // A directory opens but cannot be read: that is no empty graph.
  EXPECT_FALSE(ReadProtoFromFile(dir.path(), &read));
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
