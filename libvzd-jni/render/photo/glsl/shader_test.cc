/*
 * Tests the shader classes without a GL driver by handing them a fake context that logs calls as
 * "what location value" strings. The fake derives locations from the first letter of a name, so an
 * expected string shows which handle made the call. Tests read the log from its end, which makes
 * the order of calls part of what they check. The build counter and the saved sources show when a
 * program was built and from what text.
 */
#include "render/photo/glsl/shader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "render/photo/glsl/context.h"
#include "render/photo/glsl/photo_shaders.h"

namespace carmo_shared_glsl {
namespace {

// Records the calls that matter here; CreateProgram fails as often as asked.
class FakeContext : public Context {
 public:
  void Uniform1f(int32_t location, float x) override { Log("1f", location, x); }
  void Uniform1i(int32_t location, int32_t x) override { Log("1i", location, x); }
  void Uniform2f(int32_t location, float, float) override { Log("2f", location, 0); }
  void Uniform2i(int32_t, int32_t, int32_t) override {}
  void Uniform3f(int32_t, float, float, float) override {}
  void Uniform3i(int32_t, int32_t, int32_t, int32_t) override {}
  void Uniform4f(int32_t location, float, float, float, float) override { Log("4f", location, 0); }
  void Uniform4i(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void UniformMatrix2fv(int32_t, bool, const float*) override {}
  void UniformMatrix3fv(int32_t, bool, const float*) override {}
  void UniformMatrix4fv(int32_t location, bool, const float* values) override {
    // Element 5 alone is logged, enough to show that the caller's array arrived.
    Log("m4", location, values[5]);
  }
  void VertexAttribPointer(uint32_t index, int32_t size, uint32_t, bool, int32_t,
                           const void*) override {
    // The value slot holds the component count, so a three-component pointer at index 5 reads
    // "pointer 5 3".
    Log("pointer", static_cast<int32_t>(index), static_cast<float>(size));
  }
  void EnableVertexAttribArray(uint32_t index, bool enable) override {
    Log(enable ? "enable" : "disable", static_cast<int32_t>(index), 0);
  }
  // Counts failed attempts as well, which lets a test tell a retry from a cached program.
  uint32_t CreateProgram(const std::string& vertex, const std::string& fragment) override {
    last_vertex = vertex;
    last_fragment = fragment;
    ++builds;
    // With failures = 2 the first two calls return 0 and the third returns 17, as do later ones.
    return failures-- > 0 ? 0 : 17;
  }
  void UseProgram(uint32_t program) override { Log("use", static_cast<int32_t>(program), 0); }
  void DeleteProgram(uint32_t program) override { Log("delete", static_cast<int32_t>(program), 0); }
  int32_t GetUniformLocation(uint32_t program, const std::string& name) override {
    // The location is the character code, so "j" gives 106 and "g" gives 103. Program 0 has no
    // locations, hence -1.
    return program == 0 ? -1 : name[0];
  }
  int32_t GetAttribLocation(uint32_t program, const std::string& name) override {
    // Attributes count from 'a' instead, so "f" gives 5.
    return program == 0 ? -1 : name[0] - 'a';
  }
  void Viewport(int32_t, int32_t, int32_t, int32_t) override {}
  bool HasExtension(const std::string& name) const override {
    for (const auto& e : extensions) {
      if (e == name) return true;
    }
    return false;
  }

  void Log(const char* what, int32_t location, float value) {
    // The value is cut to an integer to keep the strings exact; fractions do not show in the log.
    calls.push_back(std::string(what) + " " + std::to_string(location) + " " +
                    std::to_string(static_cast<int>(value)));
  }

  std::vector<std::string> calls;
  std::vector<std::string> extensions;
  std::string last_vertex, last_fragment;
  int failures = 0;
  int builds = 0;
};

// Leading, trailing and doubled spaces must not produce empty names, and null counts as an empty
// list.
TEST(SplitExtensionsTest, NamesBetweenSingleSpaces) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"GL_A GL_B", {"GL_A", "GL_B"}},
      {"GL_A GL_B ", {"GL_A", "GL_B"}},
      {" GL_A  GL_B", {"GL_A", "GL_B"}},
      {"", {}},
      {nullptr, {}},
  };
  // Streaming a null char pointer is undefined, so the message substitutes a word for it.
  for (const Case& c : cases) EXPECT_EQ(SplitExtensions(c.text), c.names) << (c.text ? c.text : "null");
}

TEST(ShaderDefineTest, LineOnlyForNonZeroValues) {
  EXPECT_EQ((ShaderDefine{"_a", 1}.Line()), "#define _a 1\n");
  EXPECT_EQ((ShaderDefine{"LONG_NAME", -12}.Line()), "#define LONG_NAME -12\n");
  EXPECT_EQ((ShaderDefine{"_a", 0}.Line()), "");
  // At most 127 characters.
  EXPECT_EQ((ShaderDefine{std::string(200, 'x'), 5}.Line()).size(), 127u);
}

// The second case offers one longer and one shorter name, so only a whole-name match passes.
TEST(AntialiasFillShaderTest, DefineOnlyWithStandardDerivatives) {
  struct Case {
    std::vector<std::string> extensions;
    bool defined;
  } cases[] = {
      {{"GL_OES_standard_derivatives"}, true},
      {{"GL_OES_standard_derivatives_more", "GL_OES_standard"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    FakeContext context;
    context.extensions = c.extensions;
    // The define is worked out from the extension list here, so the list must be filled in first.
    vzd_photo_glsl::AntialiasFillShader shader(&context, vzd_photo_glsl::AntialiasDefine(context));
    // Sources reach the fake only when a build happens, and Use() forces one.
    shader.Use();
    const std::string prefix = "#define _a 1\n";
    // The define has to be the very start of both sources, ahead of any code that tests it.
    EXPECT_EQ(context.last_vertex.compare(0, prefix.size(), prefix) == 0, c.defined);
    EXPECT_EQ(context.last_fragment.compare(0, prefix.size(), prefix) == 0, c.defined);
  }
}

TEST(ShaderTest, BuildsLazilyRetriesAfterFailureAndDeletesItsProgram) {
  FakeContext context;
  context.failures = 2;
  {
    vzd_photo_glsl::MeshShader shader(&context);
    // Constructing the shader and its handles must not touch the context.
    EXPECT_EQ(context.builds, 0);
    shader.Use();
    EXPECT_EQ(context.calls.back(), "use 0 0");
    shader.j.Set1f(3);  // builds again, fails again: location -1
    EXPECT_EQ(context.calls.back(), "1f -1 3");
    EXPECT_EQ(context.builds, 2);
    // Third attempt: the two allowed failures are spent, one by Use() and one by the uniform's
    // location lookup.
    shader.Use();
    EXPECT_EQ(context.calls.back(), "use 17 0");
    shader.j.Set1f(4);
    shader.Use();
    EXPECT_EQ(context.builds, 3);  // built once it worked
    // The last entry is the closing Use(), so the uniform call sits one before it.
    EXPECT_EQ(context.calls[context.calls.size() - 2], "1f 106 4");  // 'j'
  }
  // The shader has left its scope by now, and its destructor logs the deletion.
  EXPECT_EQ(context.calls.back(), "delete 17 0");
}

TEST(ShaderTest, MatricesNeedSixteenValuesAttributesLookUpByName) {
  FakeContext context;
  vzd_photo_glsl::MeshShader shader(&context);
  float values[16] = {0, 0, 0, 0, 0, 9};
  EXPECT_FALSE(shader.g.SetMatrix4(values, 15));
  // An empty log alone would not rule out a build, as CreateProgram is counted but not logged.
  EXPECT_TRUE(context.calls.empty());
  EXPECT_TRUE(shader.g.SetMatrix4(values, 16));
  EXPECT_EQ(context.calls.back(), "m4 103 9");
  shader.f.Pointer(3, 0x1406, false, 0, nullptr, true);
  // The pointer is set before the array is enabled, so it is the entry before last.
  EXPECT_EQ(context.calls[context.calls.size() - 2], "pointer 5 3");  // 'f' - 'a'
  EXPECT_EQ(context.calls.back(), "enable 5 0");
  shader.f.Enable(false);
  EXPECT_EQ(context.calls.back(), "disable 5 0");
}

}  // namespace
}  // namespace carmo_shared_glsl
