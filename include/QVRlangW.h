/*
 * QVRlangW: user-interface texts in the language the user chose.
 *
 * Conventions (they hold for every function below):
 *  - A host calls InitializeQVRlagTls on a thread and uses the handle it gets
 *    on that thread only. A handle used on another thread, a released handle,
 *    a value that never was a handle and QVRLANGW_INVALID_HANDLE make every
 *    function answer 0 and change nothing. Make one handle per thread.
 *  - Results are 32-bit integers: 1 for success, 0 for failure.
 *    InitializeQVRlagTls returns a handle or QVRLANGW_INVALID_HANDLE;
 *    ShowQVRlagIniFile always returns 1; GetActiveLanguage returns 1 whenever
 *    the handle is valid on the calling thread, also when it stores no ID.
 *  - Texts are zero-terminated UTF-16 code units (QvrWChar): wchar_t on
 *    Windows, char16_t elsewhere (uint16_t in C++ before C++11). ANSI texts
 *    are zero-terminated bytes in the active language's code page.
 *  - The library keeps no pointer a host passes in: paths are copied, output
 *    buffers are written only during the call.
 *  - Pointer arguments: each function says which may be null and what it
 *    does then. A pointer that is not null must point to memory valid for the
 *    stated size.
 *  - Sizes: GetLanguageStringW's capacity counts code units without the
 *    terminator (the buffer holds capacity + 1 units, at least one);
 *    GetLanguageStringA's bufferSize counts bytes with the terminator.
 *  - On Windows every function uses the WINAPI (__stdcall) calling convention
 *    and is exported from QVRlangW.dll by name, ordinals 1 to 9 in the
 *    alphabetical order of the names.
 */
#ifndef QVRLANGW_H
#define QVRLANGW_H

#include <stdint.h>

#include "QVRlangW_version.h"

#if defined(_WIN32)
#include <stddef.h> /* wchar_t */
typedef wchar_t QvrWChar;
#define QVRLANGW_CALL __stdcall
#define QVRLANGW_EXPORT
#else
#if defined(__cplusplus) && __cplusplus >= 201103L
typedef char16_t QvrWChar;
#elif defined(__cplusplus)
/* C++98 and C++03 have no char16_t: the same 16-bit unsigned unit, which is
 * what char16_t is in C. */
typedef uint16_t QvrWChar;
#else
#include <uchar.h>
typedef char16_t QvrWChar;
#endif
#define QVRLANGW_CALL
#if defined(QVRLANGW_BUILDING)
#define QVRLANGW_EXPORT __attribute__((visibility("default")))
#else
#define QVRLANGW_EXPORT
#endif
#endif

/* The 32-bit index of a thread-local slot. */
typedef uint32_t TlsHandle;

/* The handle InitializeQVRlagTls gives when it makes none: a constant
 * expression of type TlsHandle (in C++ without a C cast, which hosts built
 * with -Wold-style-cast would hear of). */
#if defined(__cplusplus)
#define QVRLANGW_INVALID_HANDLE (static_cast<TlsHandle>(0xFFFFFFFFu))
#else
#define QVRLANGW_INVALID_HANDLE ((TlsHandle)0xFFFFFFFFu)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* Stores the active language's ID at *languageId when the active position lies
 * within the language list; otherwise leaves *languageId as it was. 1 in both
 * cases. A null languageId: 0, and nothing happens. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL GetActiveLanguage(TlsHandle handle, int32_t *languageId);

/* Text `number` converted to the active language's ANSI code page, into
 * `buffer` of `bufferSize` bytes. 1 when the text exists: with bufferSize 0
 * nothing is written; otherwise the buffer holds a zero-terminated text, and a
 * text that does not fit is cut at a character boundary, a failed conversion
 * leaves an empty text. A cut text also answers 1, and nothing tells it from a
 * whole one. 0 when no text has the number, when no language list is loaded
 * or the active position lies outside it, or for a negative bufferSize;
 * `buffer` is then untouched. `buffer` may be null only with bufferSize 0
 * (the result then tells whether the text exists); a null buffer with any
 * other size: 0, and nothing happens. Elsewhere than Windows code page 0
 * (CP_ACP) is 1252, as on Western Windows. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL GetLanguageStringA(TlsHandle handle, uint32_t number,
                                                         char *buffer, int32_t bufferSize);

/* Text `number` as UTF-16, up to its first zero code unit: at most `capacity`
 * code units are copied, then a zero; a capacity of 0 or less writes the zero
 * alone. 1 when a text has the number, also when it was cut to the capacity;
 * a result shorter than `capacity` units is the whole text, one of exactly
 * `capacity` units may have been cut. 0 when no text has the number, and
 * `buffer` is untouched. A null buffer: 0, and nothing happens (the MLG file
 * is not read). Where the active block holds a number more than once, the
 * first of its records in the file is the text of that number (for both
 * lookups). */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL GetLanguageStringW(TlsHandle handle, uint32_t number,
                                                         QvrWChar *buffer, int32_t capacity);

/* A new handle for the calling thread, with the language list of the INI
 * file loaded (also when loading it failed); QVRLANGW_INVALID_HANDLE when no
 * handle could be made. */
QVRLANGW_EXPORT TlsHandle QVRLANGW_CALL InitializeQVRlagTls(void);

/* Makes the first configured language with ID `languageId` the active one and
 * records its position in the INI file as "DefaultLanguage", where the file
 * holds that key. 1 when the language is now active, also when the INI file
 * could not be written (read-only, without "DefaultLanguage", or not found):
 * the choice then holds for this handle only. A host that must know whether
 * it was recorded makes a new handle: its GetActiveLanguage reports the
 * language the file now names. 0 when no language list is loaded or no
 * language has the ID; nothing changes then. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL SetActiveLanguage(TlsHandle handle, int32_t languageId);

/* Makes `path` the INI file of every process that loads the same library file
 * (elsewhere than Windows: of the same user) and reloads this handle's
 * language list from it. The reload forgets the MLG file of this handle: call
 * SetMLGFile again afterwards. A path of more than 1356 code units is refused
 * (0) before anything changes. A null path: 0, and nothing happens. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL SetInitQVRlagIniFileW(TlsHandle handle, const QvrWChar *path);

/* Records the MLG file's path; nothing is read until the next lookup. 1 also
 * when the path was the recorded one already. A null or empty path: 0, and
 * the recorded path stays. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL SetMLGFile(TlsHandle handle, const QvrWChar *path);

/* Shows the process-shared INI path (or an empty box when none is set). On
 * Windows this is a message box; elsewhere the caption and text go to
 * standard error. Always 1. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL ShowQVRlagIniFile(void);

/* Releases the handle's context and frees its slot. 1 when done; 0 when the
 * handle has no context on the calling thread. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL UnInitializeQVRlagTls(TlsHandle handle);

#if defined(__cplusplus)
}
#endif

#endif /* QVRLANGW_H */
