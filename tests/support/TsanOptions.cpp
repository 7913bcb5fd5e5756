// Built into the test programs under ThreadSanitizer only (QM_TSAN): tsan.supp applies without
// TSAN_OPTIONS, which may still add or override flags.
extern "C" const char* __tsan_default_options() { return "suppressions=" QM_TSAN_SUPPRESSIONS; }
