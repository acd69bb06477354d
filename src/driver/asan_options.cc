// Records live until the process ends by design, so leak detection would
// only report them; sanitizer builds switch it off. A failed allocation
// returns null as in the release build, so the planner's own
// out-of-memory exits run under the sanitizers too.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:allocator_may_return_null=1"; }
