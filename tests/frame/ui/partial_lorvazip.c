/* A stand-in for the archive library that exports only ISFILEAZIP: the program must not
 * take it for a loaded archive library and call through the entries it lacks. */
#include <stdint.h>

__attribute__((visibility("default"))) uint8_t ISFILEAZIP(const char* fileName) {
  (void)fileName;
  return 2; /* every file a ZIP */
}
