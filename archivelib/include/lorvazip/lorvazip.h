#pragma once

/* The binary interface of liblorvazip.so, the optional archive library.
 *
 * The viewer loads the library by name ("LORVAZIP.DLL" -> liblorvazip.so) and takes the
 * entry points by name; the library exports them in upper case with C linkage. All
 * texts are zero-terminated byte strings (file names as the file system holds them).
 *
 * Ownership of a listing: LISTZIPFILE and LISTLZHFILE return a LineCollection that the
 * caller owns. Everything in it - the record, both pointer arrays and every string - is
 * allocated with the C library's malloc, so the caller may free it piece by piece with
 * free(), or, preferably, hand it whole to FREELINECOLLECTION. The library never keeps a
 * pointer into a collection it has returned.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The byte IsFileAZip returns. */
enum {
  LORVAZIP_KIND_NONE = 0,
  LORVAZIP_KIND_ZIP = 2,
  LORVAZIP_KIND_LZH = 4,
  LORVAZIP_KIND_MSCOMPRESS = 17
};

/* One line per archive member, in archive order.
 * items[i]       - the fixed-column display line of member i;
 * memberNames[i] - the member's own stored name (directory part included), which is
 *                  what ExtractZipFile/ExtractLzhFile want; never cut or padded.
 * capacity is the number of slots allocated in both arrays (count <= capacity).
 * damaged        - nonzero when the archive broke off before its own end (a file cut
 *                  short, a header that is not where its predecessor says): the lines
 *                  are the members that could be read before that point. */
typedef struct LineCollection {
  int32_t count;
  int32_t capacity;
  char** items;
  char** memberNames;
  int32_t damaged;
} LineCollection;

#ifdef __cplusplus
#define LORVAZIP_NOEXCEPT noexcept
#else
#define LORVAZIP_NOEXCEPT
#endif
#define LORVAZIP_API __attribute__((visibility("default")))

/* Signatures of the exports, for callers that look them up by name. */
typedef uint8_t (*IsFileAZipFn)(const char* fileName);
typedef LineCollection* (*ListZipFileFn)(const char* archive);
typedef LineCollection* (*ListLzhFileFn)(const char* archive);
/* The two patterns are turned into upper case in place, in the caller's memory; a null
 * pattern counts as empty, which matches every member. */
typedef uint8_t (*SearchZipFileFn)(const char* archive, char* namePattern, char* extPattern);
typedef uint8_t (*SearchLzhFileFn)(const char* archive, char* namePattern, char* extPattern);
/* memberName is the stored name (LineCollection.memberNames[i]). */
typedef uint8_t (*ExtractZipFileFn)(const char* archive, const char* memberName);
typedef uint8_t (*ExtractLzhFileFn)(const char* archive, const char* memberName);
/* Returns the full path of the expanded file; null on failure. The text belongs to the
 * library and stays valid, unchanged, for as long as the library is loaded (so a caller
 * that copies it only later, or from another thread, still reads its own path). */
typedef const char* (*ExtractMSFileFn)(const char* fileName);
typedef void (*FreeLineCollectionFn)(LineCollection* lines);

LORVAZIP_API uint8_t ISFILEAZIP(const char* fileName) LORVAZIP_NOEXCEPT;
LORVAZIP_API LineCollection* LISTZIPFILE(const char* archive) LORVAZIP_NOEXCEPT;
LORVAZIP_API LineCollection* LISTLZHFILE(const char* archive) LORVAZIP_NOEXCEPT;
LORVAZIP_API uint8_t SEARCHZIPFILE(const char* archive, char* namePattern, char* extPattern) LORVAZIP_NOEXCEPT;
LORVAZIP_API uint8_t SEARCHLZHFILE(const char* archive, char* namePattern, char* extPattern) LORVAZIP_NOEXCEPT;
LORVAZIP_API uint8_t EXTRACTZIPFILE(const char* archive, const char* memberName) LORVAZIP_NOEXCEPT;
LORVAZIP_API uint8_t EXTRACTLZHFILE(const char* archive, const char* memberName) LORVAZIP_NOEXCEPT;
LORVAZIP_API const char* EXTRACTMSFILE(const char* fileName) LORVAZIP_NOEXCEPT;
LORVAZIP_API void FREELINECOLLECTION(LineCollection* lines) LORVAZIP_NOEXCEPT;

#ifdef __cplusplus
}
#endif
