// libquillora_native carries runtime version 3.3.0; its generated files are
// made for it. This strong definition replaces the weak default of
// stubs/common.cc in that deliverable.
extern "C" __attribute__((visibility("hidden"))) const int zentrik_serix_installed_version = 3003000;
