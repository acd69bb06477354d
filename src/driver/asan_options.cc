// Records live until the process ends by design, so leak detection would
// only report them; sanitizer builds switch it off.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
