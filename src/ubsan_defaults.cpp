// Sanitizer builds only. The UBSan run-time asks for its default options
// before main() runs; UBSAN_OPTIONS from the environment still adds to and
// overrides them. The suppressions file says what is lifted and why.
extern "C" const char* __ubsan_default_options() {
  return "suppressions=" VELLOX_UBSAN_SUPPRESSIONS;
}
