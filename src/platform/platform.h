// The whole operating-system surface of the library. The core (src/frame,
// src/config, src/strings) reaches the OS only through these functions; the
// build links exactly one implementation: src/platform/win32/ or
// src/platform/posix/, which have the same file names.
//
// Conventions:
//  - Functions that can fail return 1 for success and 0 for failure unless
//    they say otherwise. OS error codes (GetLastError, errno) never leave the
//    implementation.
//  - Texts are zero-terminated UTF-16 code units (QvrWChar). Capacities of
//    UTF-16 buffers count code units including the terminator; sizes of byte
//    buffers count bytes including the terminator.
//  - Nothing here keeps a pointer that it is given.
//  - Every function may be called from any thread at any time; none of them
//    takes a lock that the caller could observe, except the INI access, which
//    orders reads and read-modify-writes of the file (waiting a bounded time).
#ifndef QVRLANGW_PLATFORM_H
#define QVRLANGW_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#include "QVRlangW.h"

// ---- Thread-local slots ------------------------------------------------------
// An index names one slot; every thread has its own value in it.

// A new slot whose value is empty in every thread, or kPlatNoSlot.
constexpr uint32_t kPlatNoSlot = 0xFFFFFFFFu;
uint32_t PlatSlotAlloc(void);
// Stores `value` as the calling thread's value of slot `index`. 0 for an
// index that is not allocated.
int PlatSlotSet(uint32_t index, void *value);
// The calling thread's value of slot `index`; null when this thread stored
// none, when the slot is not allocated (never was, or was freed) and for
// kPlatNoSlot.
void *PlatSlotGet(uint32_t index);
// Frees slot `index`: afterwards it reads as empty in every thread, and a later
// PlatSlotAlloc may hand out the same index again. 0 when the index is not
// allocated.
int PlatSlotFree(uint32_t index);

// ---- Heap blocks -------------------------------------------------------------
// Both heaps hand out zero-filled blocks, or null. Free accepts null. The
// context record comes from the local heap, every block it owns from the
// global heap; a block is freed by the function of the heap it came from.
void *PlatLocalAlloc(size_t bytes);
void PlatLocalFree(void *block);
void *PlatGlobalAlloc(size_t bytes);
void PlatGlobalFree(void *block);
// A global-heap block whose bytes are left as they are, or null: for memory
// that the caller writes before it reads it (a file read straight into it),
// where zero-filling would cost as much as the read. Freed by PlatGlobalFree.
void *PlatGlobalAllocUnfilled(size_t bytes);

// ---- Module ------------------------------------------------------------------
// The directory separator of module paths ('\\' on Windows, '/' elsewhere).
QvrWChar PlatPathSeparator(void);
// The library's own module, as the layer's module entry notification carried
// it (the layer keeps it): the DLL's instance handle on Windows, an address
// inside the shared object elsewhere. Null before the first notification, and
// in a program that links the core statically, where it stands for the
// program itself.
void *PlatModuleHandle(void);
// Writes the full file name of module `module` (PlatModuleHandle, or null for
// the program) into `buffer` of `capacity` code units, zero-terminated. 0
// when the name cannot be had or does not fit whole with its terminator;
// `buffer` may then have been written within its capacity.
int PlatModuleFileName(void *module, QvrWChar *buffer, uint32_t capacity);

// ---- Process-shared block ----------------------------------------------------
// kPlatSharedBlockSize bytes that every process loading the library sees as
// one copy, zero-filled when the first such process loads it. Aligned to at
// least 4 bytes. Never null.
constexpr size_t kPlatSharedBlockSize = 2718;
void *PlatSharedBlock(void);

// ---- System ------------------------------------------------------------------
// 1 when files are to be opened by their UTF-16 path (PlatFileOpenWide); 0
// when the system's wide file calls cannot be relied on, and a path is to be
// converted to the ANSI code page first (PlatPathToAnsi, PlatFileOpenAnsi).
// The same answer for the life of the process. Windows: 1 from NT 5.0 (2000)
// on; 0 on NT 4.0, on the 9x family and when the version cannot be had.
// Elsewhere 1: a wide path becomes the file system's own bytes.
int PlatWideFileOpen(void);
// Shows `text` under `caption` with one OK button and returns when it is
// dismissed (elsewhere than Windows: writes both to standard error).
void PlatMessageBox(const QvrWChar *text, const QvrWChar *caption);
// Offers the processor to another thread that is ready to run; returns at
// once when there is none.
void PlatYield(void);

// ---- INI files ---------------------------------------------------------------
// Reads `key` of `section` from the INI file `path` into `buffer` of `capacity`
// code units: the value text, cut to capacity - 1 code units and terminated,
// or `defaultText` (cut the same way) when the file, the section or the key
// does not exist. Returns the number of code units stored before the
// terminator. Nothing is written when capacity is 0.
uint32_t PlatIniRead(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                     const QvrWChar *defaultText, QvrWChar *buffer, uint32_t capacity);
// Replaces the value of `key` in `section` of the INI file `path` by `value`,
// adding the key or the section when missing. 1 on success; 0 when the file
// cannot be written, and then the file is as it was. The POSIX layer never
// creates a file, also not where a symbolic link leads to none; the Windows
// profile API would, but the library writes only keys it has just read.
int PlatIniWrite(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                 const QvrWChar *value);
// Replaces the value of `key` in `section` of the INI file `path` by `value`
// where that key exists, in one access of the file: a key whose value
// PlatIniRead gives as `absentText` (the default text a reader passes to
// tell a missing key) counts as missing. Adds nothing, creates no file, and
// writes nothing when the key already holds `value`. 1 when the file holds
// `value` there afterwards; 0 when the key is missing or the file cannot be
// written, and then the file is as it was.
int PlatIniReplace(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                   const QvrWChar *absentText, const QvrWChar *value);

// The reads and both writes wait for the lock that orders INI access among
// threads and processes (a named mutex on Windows, flock() of the file
// elsewhere) for one second at most. A read that did not get it in time
// reads without it; a write that did not gets 0 and changes nothing. Until
// the lock is had again, later accesses only try it once.

// Bracket a batch of reads of one INI file by the calling thread, such as
// the reads of a language list load. Until the matching PlatIniBatchEnd,
// PlatIniRead of exactly `path` may answer from one reading of the file made
// by PlatIniBatchBegin, so that the batch reads the file once however many
// keys it asks for; reads of other paths, and every read after the batch,
// read the file as it is then. A PlatIniWrite or PlatIniReplace of `path` on
// the thread ends that reading (later reads of the batch read the file
// again). Batches
// nest: the outermost one names the file. Cannot fail: without memory the
// reads just read the file each time. On Windows both do nothing (the
// profile API stays).
void PlatIniBatchBegin(const QvrWChar *path);
void PlatIniBatchEnd(void);

// ---- Files -------------------------------------------------------------------
struct PlatFile;
// Opens a file for reading bytes by its UTF-16 path, or null.
PlatFile *PlatFileOpenWide(const QvrWChar *path);
// Converts `path` to the system ANSI code page (elsewhere than Windows: the
// current locale's character set) into `out` of `outSize` bytes, terminated.
// 0 when the path cannot be converted or does not fit with its terminator.
int PlatPathToAnsi(const QvrWChar *path, char *out, uint32_t outSize);
// Opens a file for reading bytes by a path in the system ANSI code page.
PlatFile *PlatFileOpenAnsi(const char *path);
// Size of the open file in bytes, or -1 when it cannot be told.
int64_t PlatFileSize(PlatFile *file);
// Reads up to `bytes` bytes from byte `offset` of the file into `buffer`;
// returns how many arrived: fewer at the end of the file or when the file
// cannot be read. The reads of one file do not depend on each other.
size_t PlatFileReadAt(PlatFile *file, uint64_t offset, void *buffer, size_t bytes);
void PlatFileClose(PlatFile *file);

// ---- Code pages --------------------------------------------------------------
// Converts the first `units` code units of `text` (which holds at least that
// many, and a zero or more text after them) into Windows code page
// `codePage`, as WideCharToMultiByte(codePage, 0, ...) does, into `buffer` of
// `bufferSize` bytes. With bufferSize 0 or less nothing is written.
// Otherwise the buffer always ends up holding a zero-terminated text: the
// whole conversion when it fits; when it does not, the conversion of the
// longest prefix that fits with the terminator and does not end between the
// two halves of a surrogate pair; an empty text when the code page is unknown
// or the conversion fails. Characters that the code page cannot hold become
// its best-fit substitute or its default char. Returns 1 when the whole text
// was converted, 0 otherwise. Obtains no memory.
// Elsewhere than Windows the code pages are those of a Western Windows
// installation: 0 (the ANSI code page) is 1252.
int PlatWideToCodePage(int32_t codePage, const QvrWChar *text, size_t units, char *buffer, int32_t bufferSize);

// ---- Fault injection (tests only) --------------------------------------------
// Makes the `nth` following call (1 = the next one) of the given kind fail, as
// the OS would; 0 switches injection off (arm with UINT32_MAX to only count).
// The counters are process-wide and count only while the kind is armed.
enum PlatFault {
    kPlatFaultAlloc = 0,     // PlatLocalAlloc, PlatGlobalAlloc and PlatGlobalAllocUnfilled
    kPlatFaultSlotAlloc = 1, // PlatSlotAlloc
    kPlatFaultSlotSet = 2,   // PlatSlotSet
    kPlatFaultFileRead = 3,  // PlatFileReadAt delivers one byte less
    kPlatFaultIniWrite = 4,  // PlatIniWrite and PlatIniReplace
    kPlatFaultCount = 5
};
void PlatFaultArm(PlatFault kind, uint32_t nth);
// How many calls of the kind were made since it was last armed.
uint32_t PlatFaultCalls(PlatFault kind);
// The check sits once at the seam (seam.cpp), in front of the layer's call
// (layer.h); calls of no kind have none.

#endif  // QVRLANGW_PLATFORM_H
