# Writes the built-in shader table: one entry (name, text, length) per file
# below ROOT, in the order given, ended by an entry with a null name.
#   cmake -DROOT=<dir> -DOUT=<file.cc> "-DFILES=a;b;..." -P embed_shaders.cmake
set(body "// Generated from the GLSL files of engine/rendering/shaders/glsl. Do not edit.\n")
string(APPEND body "#include \"engine/rendering/shaders/shader_sources.h\"\n\n")
string(APPEND body "namespace quillora {\n\nconst ShaderSourceEntry kShaderSources[] = {\n")
foreach(f IN LISTS FILES)
  file(READ ${ROOT}/${f} text)
  string(LENGTH "${text}" length)
  string(APPEND body "    {\"${f}\", R\"glsl(${text})glsl\", ${length}},\n")
endforeach()
string(APPEND body "    {nullptr, nullptr, 0},\n};\n\n}  // namespace quillora\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
