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
 *    Windows, char16_t elsewhere. ANSI texts are zero-terminated bytes in the
 *    active language's code page.
 *  - The library keeps no pointer a host passes in: paths are copied, output
 *    buffers are written only during the call.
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
#if defined(__cplusplus)
typedef char16_t QvrWChar;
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

#define QVRLANGW_INVALID_HANDLE ((TlsHandle)0xFFFFFFFFu)

#if defined(__cplusplus)
extern "C" {
#endif

/* Stores the active language's ID at *languageId when the active position lies
 * within the language list; otherwise leaves *languageId as it was. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL GetActiveLanguage(TlsHandle handle, int32_t *languageId);

/* Text `number` converted to the active language's ANSI code page, into
 * `buffer` of `bufferSize` bytes. When the result is 1 and bufferSize is at
 * least 1, the buffer holds a zero-terminated text: a text that does not fit
 * is cut at a character boundary, a failed conversion leaves an empty text. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL GetLanguageStringA(TlsHandle handle, uint32_t number,
                                                         char *buffer, int32_t bufferSize);

/* Text `number` as UTF-16: at most `capacity` code units are copied, then a
 * zero; a capacity of 0 or less writes the zero alone. 0 when no text has the
 * number, and `buffer` is untouched. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL GetLanguageStringW(TlsHandle handle, uint32_t number,
                                                         QvrWChar *buffer, int32_t capacity);

/* A new handle for the calling thread, with the language list of the INI
 * file loaded (also when loading it failed); QVRLANGW_INVALID_HANDLE when no
 * handle could be made. */
QVRLANGW_EXPORT TlsHandle QVRLANGW_CALL InitializeQVRlagTls(void);

/* Makes the first configured language with ID `languageId` the active one and
 * records its position in the INI file as "DefaultLanguage". */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL SetActiveLanguage(TlsHandle handle, int32_t languageId);

/* Makes `path` the INI file of every process that loads the same library file
 * (elsewhere than Windows: of the same user) and reloads this handle's
 * language list from it. The reload forgets the MLG file of this handle: call
 * SetMLGFile again afterwards. A path of more than 1356 code units is refused
 * (0) before anything changes. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL SetInitQVRlagIniFileW(TlsHandle handle, const QvrWChar *path);

/* Records the MLG file's path; nothing is read until the next lookup. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL SetMLGFile(TlsHandle handle, const QvrWChar *path);

/* Shows the process-shared INI path (or an empty box when none is set). On
 * Windows this is a message box; elsewhere the caption and text go to
 * standard error. Always 1. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL ShowQVRlagIniFile(void);

/* Releases the handle's context and frees its slot. */
QVRLANGW_EXPORT int32_t QVRLANGW_CALL UnInitializeQVRlagTls(TlsHandle handle);

#if defined(__cplusplus)
}
#endif

#endif /* QVRLANGW_H */
