// libquillora_native carries runtime version 3.3.0; its generated files are
// made for it. This strong definition replaces the weak default of
// stubs/common.cc. Files generated for 3.3.0 refer to the build symbol, so
// any program that uses them links this object.
extern "C" {
__attribute__((visibility("hidden"))) extern const int zentrik_serix_installed_version;
__attribute__((visibility("hidden"))) extern const int zentrik_serix_runtime_build_3003000;
const int zentrik_serix_installed_version = 3003000;
const int zentrik_serix_runtime_build_3003000 = 1;
}
