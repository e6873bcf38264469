/* Sanitizer builds only, linked into a test program whose exit LeakSanitizer cannot check:
 * its thread tracer crashes there (after every test passed, while Mesa's threads go away).
 * AddressSanitizer and UndefinedBehaviorSanitizer still check the program. */
int __lsan_is_turned_off(void) { return 1; }
