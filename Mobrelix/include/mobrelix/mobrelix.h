/*
 * Mobrelix: the runtime library shared by Torvane, Brannock, Kelbrynet and Kelbrycore.
 *
 * Conventions that hold for every function below:
 *  - A function that "returns a referenced object" gives the caller one reference;
 *    the caller releases it with ObrtlDereferenceObject.
 *  - Bad input (NULL arguments, an index out of range, a missing entry) and allocation
 *    failures return the documented failure value; nothing crashes on them.
 *  - Heap, object reference counts, queued locks, init-once, callbacks and serialized
 *    lists are thread-safe. Lists, hashtables and strings are not: guard them yourself.
 *  - Texts are UTF-16 unless a name says ANSI; "ANSI" means the system's ANSI code page.
 */
#ifndef MOBRELIX_MOBRELIX_H
#define MOBRELIX_MOBRELIX_H

#include <windows.h>
#include <stdarg.h>

#ifdef __cplusplus
#define MOBRELIX_EXTERN_C extern "C"
#else
#define MOBRELIX_EXTERN_C extern
#endif

#ifdef MOBRELIX_BUILD
#define MOBRELIX_API MOBRELIX_EXTERN_C __declspec(dllexport)
#else
#define MOBRELIX_API MOBRELIX_EXTERN_C __declspec(dllimport)
#endif

#ifndef _NTDEF_
typedef LONG NTSTATUS;
#endif

/* ------------------------------------------------------------------------------------------
 * Start and stop
 * ---------------------------------------------------------------------------------------- */

/* Prepares the library; may be called any number of times from any thread. TRUE on success. */
MOBRELIX_API BOOLEAN rtlInitializeBaseLibrary(void);
/* Balances one rtlInitializeBaseLibrary; objects and heap blocks stay valid. */
MOBRELIX_API VOID rtlTerminatedBaseLibrary(void);

/* ------------------------------------------------------------------------------------------
 * Heap (thread-safe; one process-wide heap shared by every module)
 * ---------------------------------------------------------------------------------------- */

/* A block of Size bytes, not zeroed; NULL on failure. Size 0 gives a valid, empty block. */
MOBRELIX_API PVOID rtlAllocate(SIZE_T Size);
/* Resizes Memory (NULL: allocates). NULL on failure, and then Memory is left as it was. */
MOBRELIX_API PVOID rtlReAllocate(PVOID Memory, SIZE_T Size);
/* A new block holding a copy of Size bytes of Data; NULL on failure or when Data is NULL. */
MOBRELIX_API PVOID rtlAllocateCopy(const VOID* Data, SIZE_T Size);
/* Frees a block from this heap; NULL is ignored. */
MOBRELIX_API VOID rtlFree(PVOID Memory);

/* ------------------------------------------------------------------------------------------
 * Reference-counted objects
 * ---------------------------------------------------------------------------------------- */

typedef struct _MX_OBJECT_TYPE* PMX_OBJECT_TYPE;

/* Called once, on the thread that drops the last reference, before the memory is freed.
 * Flags is 0. The procedure must not free Object itself. */
typedef VOID(NTAPI* MX_TYPE_DELETE_PROCEDURE)(PVOID Object, ULONG Flags);

/* A new object type (lives until the process ends). Name is copied. DeleteProcedure may be
 * NULL. NULL on failure or when Name is NULL. */
MOBRELIX_API PMX_OBJECT_TYPE ObrtlCreateObjectType(PCWSTR Name, MX_TYPE_DELETE_PROCEDURE DeleteProcedure);
/* The name given at creation, or NULL. */
MOBRELIX_API PCWSTR ObrtlGetObjectTypeName(PMX_OBJECT_TYPE ObjectType);
/* Creates an object of ObjectSize bytes (NOT zeroed) with one reference and stores the
 * address of its body in *Object. ObjectType may be NULL (no delete procedure).
 * Returns STATUS_SUCCESS (0), or a negative status with *Object set to NULL. */
MOBRELIX_API NTSTATUS ObrtlCreateObject(PVOID* Object, SIZE_T ObjectSize, PMX_OBJECT_TYPE ObjectType);
/* Adds one reference; returns Object (NULL stays NULL). */
MOBRELIX_API PVOID ObrtlReferenceObject(PVOID Object);
/* Drops one reference; at zero the type's delete procedure runs and the memory is freed.
 * NULL is ignored. */
MOBRELIX_API VOID ObrtlDereferenceObject(PVOID Object);
/* ObrtlDereferenceObject on each of Count objects (NULL entries are skipped). */
MOBRELIX_API VOID ObrtlDereferenceObjects(PVOID* Objects, ULONG Count);
/* The type of an object, or NULL. */
MOBRELIX_API PMX_OBJECT_TYPE ObrtlGetObjectType(PVOID Object);

/* ------------------------------------------------------------------------------------------
 * Strings
 * A string object's body is a u32 byte length (terminator not counted) followed by the
 * UTF-16 text, which is always terminated by L'\0'. String objects are never changed after
 * creation. An ANSI string object is the same with 8-bit text.
 * ---------------------------------------------------------------------------------------- */

typedef struct _MX_STRING {
    ULONG Length;    /* bytes, without the terminator */
    WCHAR Buffer[1]; /* Length / 2 characters, then L'\0' */
} MX_STRING, *PMX_STRING;

typedef struct _MX_ANSI_STRING {
    ULONG Length;   /* bytes, without the terminator */
    CHAR Buffer[1]; /* Length characters, then '\0' */
} MX_ANSI_STRING, *PMX_ANSI_STRING;

/* A counted reference to UTF-16 text that someone else owns (no object, nothing to free). */
typedef struct _MX_STRINGREF {
    SIZE_T Length; /* bytes */
    PWCH Buffer;
} MX_STRINGREF, *PMX_STRINGREF;

/* Number of characters of a string object (0 for NULL). */
#define MX_STRING_CCH(s) ((s) ? (s)->Length / sizeof(WCHAR) : 0)

/* Referenced string object with a copy of Text; NULL on failure or when Text is NULL. */
MOBRELIX_API PMX_STRING rtlCreateString(PCWSTR Text);
/* Referenced string object from Length bytes at Buffer (Buffer may be NULL: zeroed text). */
MOBRELIX_API PMX_STRING rtlCreateStringEx(PCWCH Buffer, SIZE_T Length);
/* Referenced string object from ANSI text (system ANSI code page); NULL on failure/NULL. */
MOBRELIX_API PMX_STRING rtlCreateStringFromAnsi(PCSTR Text);
/* Referenced string object from Length bytes of text in CodePage (CP_ACP, CP_UTF8, ...). */
MOBRELIX_API PMX_STRING rtlCreateStringFromAnsiEx(PCCH Buffer, SIZE_T Length, UINT CodePage);
/* Referenced ANSI string object (system ANSI code page) of Text; NULL on failure/NULL. */
MOBRELIX_API PMX_ANSI_STRING rtlCreateAnsiStringFromUnicode(PCWSTR Text);
/* Referenced ANSI string object of Length bytes of UTF-16 at Buffer in CodePage
 * (CP_ACP, CP_UTF8, ...); characters the code page lacks become '?'. NULL on failure. */
MOBRELIX_API PMX_ANSI_STRING rtlCreateAnsiStringFromUnicodeEx(PCWCH Buffer, SIZE_T Length, UINT CodePage);
/* The text of a string object, or NULL when String is NULL. */
MOBRELIX_API PCWSTR rtlGetString(PMX_STRING String);
/* The text of a string object, or L"" when String is NULL. */
MOBRELIX_API PCWSTR rtlGetStringOrEmpty(PMX_STRING String);
/* The text of a string object, or Default when String is NULL. */
MOBRELIX_API PCWSTR rtlGetStringOrDefault(PMX_STRING String, PCWSTR Default);
/* Points Ref at Text (NULL: empty reference). */
MOBRELIX_API VOID rtlInitializeStringRef(PMX_STRINGREF Ref, PCWSTR Text);
/* Referenced string object of Count characters from character StartIndex; the range is
 * clipped to the string. NULL when String is NULL or on failure. */
MOBRELIX_API PMX_STRING rtlSubstring(PMX_STRING String, SIZE_T StartIndex, SIZE_T Count);
/* Character index of the first occurrence of SubString at or after StartIndex, or -1.
 * IgnoreCase compares without regard to case (simple upper-casing). */
MOBRELIX_API LONG_PTR rtlFindStringInString(PMX_STRING String, SIZE_T StartIndex, PCWSTR SubString, BOOLEAN IgnoreCase);
/* <0, 0, >0 like wcscmp (IgnoreCase: case-insensitive, ordinal); NULL sorts before any text. */
MOBRELIX_API LONG rtlCompareString(PMX_STRING String1, PMX_STRING String2, BOOLEAN IgnoreCase);
/* Parses the whole of Text as an integer in Base (2..36; 0: "0x" hex, "0" octal, else
 * decimal; base 16 also accepts a "0x" prefix), with an optional leading '+' or '-'.
 * Digits are read as an unsigned 64-bit value (so "FFFFFFFFFFFFFFFF" is -1).
 * FALSE (and *Integer untouched) on empty text, a stray character (white space included),
 * overflow past 64 bits, or NULL arguments. */
MOBRELIX_API BOOLEAN rtlStringToInteger64(PCWSTR Text, ULONG Base, PLONG64 Integer);
/* Referenced string object from a printf-style format with Microsoft conventions:
 * %s and %ls are UTF-16 text, %hs ANSI text, %I64d/%I64u/%I64x 64-bit, %Iu pointer-sized.
 * NULL on failure or when Format is NULL. */
MOBRELIX_API PMX_STRING rtlFormatString(PCWSTR Format, ...);
/* Same as rtlFormatString (the form message texts are built with). */
MOBRELIX_API PMX_STRING rtlaFormatString(PCWSTR Format, ...);
/* va_list form of rtlFormatString. */
MOBRELIX_API PMX_STRING rtlFormatStringV(PCWSTR Format, va_list ArgPtr);

/* One piece of an rtlFormat call. */
typedef enum _MX_FORMAT_TYPE {
    MxFormatText = 0, /* u.Text: terminated UTF-16 text (NULL: nothing) */
    MxFormatString,   /* u.String: string object (NULL: nothing) */
    MxFormatChar,     /* u.Char */
    MxFormatInt32,    /* u.Int32 */
    MxFormatUInt32,   /* u.UInt32 */
    MxFormatInt64,    /* u.Int64 */
    MxFormatUInt64,   /* u.UInt64 */
    MxFormatDouble,   /* u.Double, Precision decimals when MX_FORMAT_USE_PRECISION, else 6 */
    MxFormatSize      /* u.UInt64 written as rtlFormatSize(value, -1) writes it */
} MX_FORMAT_TYPE;

#define MX_FORMAT_USE_PRECISION 0x1 /* Double: Precision decimals */
#define MX_FORMAT_GROUP_DIGITS 0x2  /* integers and Double: "," between thousands */
#define MX_FORMAT_HEX 0x4           /* unsigned integers: lower-case hexadecimal */
#define MX_FORMAT_PAD_ZEROS 0x8     /* integers: pad with zeros to Width characters */

typedef struct _MX_FORMAT {
    ULONG Type;   /* MX_FORMAT_TYPE */
    USHORT Flags; /* MX_FORMAT_* */
    USHORT Precision;
    ULONG Width;
    union {
        PCWSTR Text;
        PMX_STRING String;
        WCHAR Char;
        LONG Int32;
        ULONG UInt32;
        LONG64 Int64;
        ULONG64 UInt64;
        double Double;
    } u;
} MX_FORMAT, *PMX_FORMAT;

/* Convenience initialisers: MX_FORMAT f[] = { MX_FORMAT_TEXT(L"CPU: "), MX_FORMAT_DOUBLE(x, 2) }; */
#define MX_FORMAT_TEXT(t)                      \
    {                                          \
        MxFormatText, 0, 0, 0, { .Text = (t) } \
    }
#define MX_FORMAT_STRING(s)                        \
    {                                              \
        MxFormatString, 0, 0, 0, { .String = (s) } \
    }
#define MX_FORMAT_CHAR(c)                      \
    {                                          \
        MxFormatChar, 0, 0, 0, { .Char = (c) } \
    }
#define MX_FORMAT_INT32(v)                       \
    {                                            \
        MxFormatInt32, 0, 0, 0, { .Int32 = (v) } \
    }
#define MX_FORMAT_UINT32(v)                        \
    {                                              \
        MxFormatUInt32, 0, 0, 0, { .UInt32 = (v) } \
    }
#define MX_FORMAT_INT64(v)                       \
    {                                            \
        MxFormatInt64, 0, 0, 0, { .Int64 = (v) } \
    }
#define MX_FORMAT_UINT64(v)                        \
    {                                              \
        MxFormatUInt64, 0, 0, 0, { .UInt64 = (v) } \
    }
#define MX_FORMAT_DOUBLE(v, p)                                             \
    {                                                                      \
        MxFormatDouble, MX_FORMAT_USE_PRECISION, (p), 0, { .Double = (v) } \
    }
#define MX_FORMAT_SIZE(v)                        \
    {                                            \
        MxFormatSize, 0, 0, 0, { .UInt64 = (v) } \
    }

/* Referenced string object: the Count pieces written one after another. InitialCapacity is a
 * hint in bytes (0: default). A piece of unknown Type writes nothing. NULL on failure. */
MOBRELIX_API PMX_STRING rtlFormat(const MX_FORMAT* Format, ULONG Count, SIZE_T InitialCapacity);
/* Referenced string object: Length bytes as lower-case hexadecimal, two digits per byte
 * ("d41d8cd9..."); NULL when Buffer is NULL or on failure (Length 0: empty text). */
MOBRELIX_API PMX_STRING rtlBufferToHexString(const UCHAR* Buffer, ULONG Length);

/* ------------------------------------------------------------------------------------------
 * Lists: growable arrays of pointers (amortised growth). A list is an object; deleting it
 * frees its array but never releases its items. Callers sort Items themselves.
 * ---------------------------------------------------------------------------------------- */

typedef struct _MX_LIST {
    ULONG Count;
    ULONG AllocatedCount;
    PVOID* Items;
} MX_LIST, *PMX_LIST;

#define MX_LIST_NOT_FOUND ((ULONG)-1)

/* Referenced empty list with room for InitialCapacity items (0: 1); NULL on failure. */
MOBRELIX_API PMX_LIST rtlCreateList(ULONG InitialCapacity);
/* The same kind of list, for lists of object pointers; it does not release the items either. */
MOBRELIX_API PMX_LIST rtlCreatePointerList(ULONG InitialCapacity);
/* Appends Item; FALSE on failure (list unchanged) or NULL List. */
MOBRELIX_API BOOLEAN rtlAddItemList(PMX_LIST List, PVOID Item);
/* Appends Count items in order; FALSE on failure (list unchanged) or NULL arguments. */
MOBRELIX_API BOOLEAN rtlAddItemsList(PMX_LIST List, PVOID* Items, ULONG Count);
/* Index of the first item equal to Item, or MX_LIST_NOT_FOUND (-1). */
MOBRELIX_API ULONG rtlFindItemList(PMX_LIST List, PVOID Item);
/* Removes the item at Index, shifting the later ones down; FALSE when Index is out of range. */
MOBRELIX_API BOOLEAN rtlRemoveItemList(PMX_LIST List, ULONG Index);
/* Sets Count to 0 (keeps the capacity; releases nothing). */
MOBRELIX_API VOID rtlClearList(PMX_LIST List);

/* ------------------------------------------------------------------------------------------
 * Hashtables: entries of a fixed size, copied in. A hashtable is an object. Entry pointers
 * returned by add/find stay valid until the entry is removed or the next add (which may move
 * the entries). The table grows as needed; add, find and remove take constant time on average.
 * ---------------------------------------------------------------------------------------- */

typedef struct _MX_HASHTABLE* PMX_HASHTABLE;

/* TRUE when the two entries are equal. */
typedef BOOLEAN(NTAPI* MX_HASHTABLE_EQUAL_FUNCTION)(PVOID Entry1, PVOID Entry2);
/* Hash code of an entry (equal entries must give equal codes). */
typedef ULONG(NTAPI* MX_HASHTABLE_HASH_FUNCTION)(PVOID Entry);

/* Referenced empty table of EntrySize-byte entries; NULL on failure or NULL functions. */
MOBRELIX_API PMX_HASHTABLE rtlCreateHashtable(ULONG EntrySize, MX_HASHTABLE_EQUAL_FUNCTION EqualFunction,
                                              MX_HASHTABLE_HASH_FUNCTION HashFunction, ULONG InitialCapacity);
/* Copies Entry in and returns the stored copy; NULL when an equal entry is already present
 * (the table is unchanged) or on failure. */
MOBRELIX_API PVOID rtlAddEntryHashtable(PMX_HASHTABLE Hashtable, PVOID Entry);
/* Like rtlAddEntryHashtable, but when an equal entry exists it returns that entry and sets
 * *Added to FALSE; *Added is TRUE after a real add. NULL only on failure. */
MOBRELIX_API PVOID rtlAddEntryHashtableEx(PMX_HASHTABLE Hashtable, PVOID Entry, PBOOLEAN Added);
/* The stored entry equal to Entry, or NULL. */
MOBRELIX_API PVOID rtlFindEntryHashtable(PMX_HASHTABLE Hashtable, PVOID Entry);
/* Removes the entry equal to Entry; FALSE when there is none. */
MOBRELIX_API BOOLEAN rtlRemoveEntryHashtable(PMX_HASHTABLE Hashtable, PVOID Entry);
/* Walks all entries: set *EnumerationContext to 0, then call until it returns FALSE; each
 * TRUE gives one entry in *Entry. The walk may remove entries (the current one included);
 * it must not add any. */
MOBRELIX_API BOOLEAN rtlEnumHashtable(PMX_HASHTABLE Hashtable, PVOID* Entry, PULONG EnumerationContext);
/* Number of entries (0 for NULL). */
MOBRELIX_API ULONG rtlGetCountHashtable(PMX_HASHTABLE Hashtable);
/* Removes every entry (the table stays usable). */
MOBRELIX_API VOID rtlClearHashtable(PMX_HASHTABLE Hashtable);
/* A well-mixed hash of a 32-bit value. */
MOBRELIX_API ULONG rtlHashInt32(ULONG Value);
/* SDBM hash of Length bytes (0 for NULL). */
MOBRELIX_API ULONG rtlfHashBytesSdbm(const UCHAR* Bytes, SIZE_T Length);

/* Simple hashtables: pointer-sized integer keys to pointer values. They are hashtables of
 * MX_KEY_VALUE_PAIR entries, so rtlEnumHashtable, rtlGetCountHashtable and
 * ObrtlDereferenceObject work on them as well. */
typedef struct _MX_KEY_VALUE_PAIR {
    PVOID Key;
    PVOID Value;
} MX_KEY_VALUE_PAIR, *PMX_KEY_VALUE_PAIR;

/* Referenced empty simple hashtable; NULL on failure. */
MOBRELIX_API PMX_HASHTABLE rtlCreateSimpleHashtable(ULONG InitialCapacity);
/* Sets the value of Key (replacing an existing value); returns the address of the stored
 * value, or NULL on failure. */
MOBRELIX_API PVOID* rtlAddItemSimpleHashtable(PMX_HASHTABLE SimpleHashtable, PVOID Key, PVOID Value);
/* Address of the value stored for Key, or NULL when Key is absent. */
MOBRELIX_API PVOID* rtlFindItemSimpleHashtable(PMX_HASHTABLE SimpleHashtable, PVOID Key);
/* Removes Key; FALSE when it is absent. */
MOBRELIX_API BOOLEAN rtlRemoveItemSimpleHashtable(PMX_HASHTABLE SimpleHashtable, PVOID Key);

/* ------------------------------------------------------------------------------------------
 * Queued locks (shared/exclusive, not recursive; a slim reader-writer lock) and init-once
 * ---------------------------------------------------------------------------------------- */

typedef struct _MX_QUEUED_LOCK {
    PVOID Value;
} MX_QUEUED_LOCK, *PMX_QUEUED_LOCK;

#define MX_QUEUED_LOCK_INIT \
    { NULL }

MOBRELIX_API VOID rtlInitializeQueuedLock(PMX_QUEUED_LOCK Lock);
MOBRELIX_API VOID rtlAcquireQueuedLockExclusive(PMX_QUEUED_LOCK Lock);
MOBRELIX_API VOID rtlAcquireQueuedLockShared(PMX_QUEUED_LOCK Lock);
MOBRELIX_API VOID rtlReleaseQueuedLockExclusive(PMX_QUEUED_LOCK Lock);
MOBRELIX_API VOID rtlReleaseQueuedLockShared(PMX_QUEUED_LOCK Lock);
/* TRUE when the lock was taken without waiting. */
MOBRELIX_API BOOLEAN rtlTryAcquireQueuedLockExclusive(PMX_QUEUED_LOCK Lock);

typedef struct _MX_INITONCE {
    PVOID Value;
} MX_INITONCE, *PMX_INITONCE;

#define MX_INITONCE_INIT \
    { NULL }

/* TRUE for exactly one caller, which must then initialise and call rtlfEndInitOnce; every
 * other caller waits until that has happened and gets FALSE. */
MOBRELIX_API BOOLEAN rtlBeginInitOnce(PMX_INITONCE InitOnce);
/* Marks the initialisation done and releases the waiters. */
MOBRELIX_API VOID rtlfEndInitOnce(PMX_INITONCE InitOnce);

/* ------------------------------------------------------------------------------------------
 * Callback objects (events). The raiser calls rtlInvokeCallback; every registered function
 * runs on the raising thread, in order of registration, with (Parameter, Context).
 * Raising is re-entrant: a callback may raise events (this one too), and register or
 * unregister callbacks (its own included). No lock is held while a callback runs.
 * ---------------------------------------------------------------------------------------- */

typedef VOID(NTAPI* MX_CALLBACK_FUNCTION)(PVOID Parameter, PVOID Context);

/* The caller's storage for one registration; it must stay valid until unregistered.
 * Treat the fields as private. */
typedef struct _MX_CALLBACK_REGISTRATION {
    LIST_ENTRY ListEntry;
    MX_CALLBACK_FUNCTION Function;
    PVOID Context;
    volatile LONG Busy;
    volatile LONG Unregistering;
} MX_CALLBACK_REGISTRATION, *PMX_CALLBACK_REGISTRATION;

/* The event itself; may live in exported data. Treat the fields as private. */
typedef struct _MX_CALLBACK {
    LIST_ENTRY ListHead;
    MX_QUEUED_LOCK ListLock;
} MX_CALLBACK, *PMX_CALLBACK;

/* Prepares an event with no registrations. */
MOBRELIX_API VOID rtlInitializeCallback(PMX_CALLBACK Callback);
/* Forgets every registration (the caller makes sure no raise is under way). */
MOBRELIX_API VOID rtlDeleteCallback(PMX_CALLBACK Callback);
/* Adds Function with Context, using the caller's Registration block; returns Registration,
 * or NULL when an argument is NULL. */
MOBRELIX_API PMX_CALLBACK_REGISTRATION rtlRegisterCallback(PMX_CALLBACK Callback, MX_CALLBACK_FUNCTION Function,
                                                           PVOID Context, PMX_CALLBACK_REGISTRATION Registration);
/* Removes a registration. When another thread is running it, waits until it has returned;
 * from inside its own callback it returns at once and the function is not called again. */
MOBRELIX_API VOID rtlUnregisterCallback(PMX_CALLBACK Callback, PMX_CALLBACK_REGISTRATION Registration);
/* Raises the event: calls every registered function with Parameter on this thread. */
MOBRELIX_API VOID rtlInvokeCallback(PMX_CALLBACK Callback, PVOID Parameter);

/* ------------------------------------------------------------------------------------------
 * Serialized lists: locked queues of caller-owned entries that begin with a LIST_ENTRY.
 * Every function takes the list's lock itself. The lock is recursive: a thread holding it
 * (LockSerializedList) may call any other function of the list, e.g. drain it with
 * SlDequeueHead, before UnlockSerializedList.
 * ---------------------------------------------------------------------------------------- */

typedef struct _MX_SERIALIZED_LIST {
    LIST_ENTRY ListHead; /* the sentinel */
    CRITICAL_SECTION Lock;
    volatile LONG Count;
    BOOLEAN Initialized;
} MX_SERIALIZED_LIST, *PMX_SERIALIZED_LIST;

/* Prepares an empty list; TRUE on success. */
MOBRELIX_API BOOLEAN InitializeSerializedList(PMX_SERIALIZED_LIST List);
MOBRELIX_API VOID LockSerializedList(PMX_SERIALIZED_LIST List);
MOBRELIX_API VOID UnlockSerializedList(PMX_SERIALIZED_LIST List);
/* Appends Entry (its links are overwritten). */
MOBRELIX_API VOID InsertAtTailOfSerializedList(PMX_SERIALIZED_LIST List, PLIST_ENTRY Entry);
/* Removes and returns the first entry, or NULL when the list is empty. */
MOBRELIX_API PLIST_ENTRY SlDequeueHead(PMX_SERIALIZED_LIST List);
/* TRUE when the list holds no entry (also for NULL). */
MOBRELIX_API BOOLEAN IsSerializedListEmpty(PMX_SERIALIZED_LIST List);
/* The first entry, or &List->ListHead (the sentinel) when empty. Walk it while holding the
 * lock: for (e = HeadOfSerializedList(l); e != &l->ListHead; e = e->Flink). */
MOBRELIX_API PLIST_ENTRY HeadOfSerializedList(PMX_SERIALIZED_LIST List);
/* Unlinks Entry, which must be in List. */
MOBRELIX_API VOID RemoveFromSerializedList(PMX_SERIALIZED_LIST List, PLIST_ENTRY Entry);
/* Number of entries. */
MOBRELIX_API ULONG CountOfSerializedList(PMX_SERIALIZED_LIST List);
/* Deletes the lock; entries still in the list are left to their owner. */
MOBRELIX_API VOID TerminateSerializedList(PMX_SERIALIZED_LIST List);

/* ------------------------------------------------------------------------------------------
 * Formatting of sizes, times and spans
 * ---------------------------------------------------------------------------------------- */

/* Referenced string object for a byte count, e.g. "0 B", "512 B", "1.5 KB", "117.74 MB",
 * "1,536 GB": the largest unit of B, KB, MB, GB, TB (1024 steps) not above MaxSizeUnit
 * (0 B .. 4 TB) that keeps the number at least 1; -1 chooses up to GB. At most two decimals,
 * trailing zeros dropped; "," between thousands. NULL on failure. */
MOBRELIX_API PMX_STRING rtlFormatSize(ULONG64 Size, ULONG MaxSizeUnit);
/* Local time of a UTC time given as seconds since 1970-01-01. FALSE on failure/NULL. */
MOBRELIX_API BOOLEAN rtlUtcToLocalTime(ULONG SecondsSince1970, PSYSTEMTIME LocalTime);
/* Referenced string object "yyyy-MM-dd HH:mm:ss" (e.g. "2024-03-05 08:07:09") of the time as
 * given (no zone conversion); NULL when Time is NULL or not a valid date and time. */
MOBRELIX_API PMX_STRING rtlFormatDateTime(const SYSTEMTIME* Time);
/* Referenced string object of a UTC FILETIME value, converted to local time and written as
 * rtlFormatDateTime writes it; NULL on failure, for NULL, or for 0. */
MOBRELIX_API PMX_STRING rtlFormatLargeIntegerTime(const LARGE_INTEGER* UtcTime);

#define MX_TIMESPAN_STR_LEN 32 /* characters, terminator included */
#define MX_TIMESPAN_HMS 0      /* "hh:mm:ss", hours unbounded, e.g. "27:03:04" */
#define MX_TIMESPAN_DHMS 1     /* "hh:mm:ss", with "N天 " in front from one day on: "1天 03:03:04" */
#define MX_TIMESPAN_HMSM 2     /* "hh:mm:ss.mmm" */
/* Writes a span of Ticks (100 ns units; negative spans count as 0) into Buffer, which holds
 * at least MX_TIMESPAN_STR_LEN characters; returns Buffer (NULL when Buffer is NULL). */
MOBRELIX_API PWSTR rtlPrintTimeSpan(PWSTR Buffer, LONG64 Ticks, ULONG Mode);

/* ------------------------------------------------------------------------------------------
 * Image version information
 * ---------------------------------------------------------------------------------------- */

/* Texts from a file's version resource (first translation); NULL where absent. */
typedef struct _MX_IMAGE_VERSION_INFO {
    PMX_STRING CompanyName;
    PMX_STRING FileDescription;
    PMX_STRING FileVersion; /* "a.b.c.d" from the fixed file information */
    PMX_STRING ProductName;
} MX_IMAGE_VERSION_INFO, *PMX_IMAGE_VERSION_INFO;

/* Fills VersionInfo from FileName (all fields NULL first). TRUE when the file has a version
 * resource with a translation and either fixed information or company name and description. */
MOBRELIX_API BOOLEAN rtlInitializeImageVersionInfo(PMX_IMAGE_VERSION_INFO VersionInfo, PCWSTR FileName);
/* Releases the strings and clears the fields. */
MOBRELIX_API VOID rtlDeleteImageVersionInfo(PMX_IMAGE_VERSION_INFO VersionInfo);
/* Writes the file's version as "a.b.c.d" (from the fixed file information) into Buffer of
 * BufferCount characters, terminated and cut to BufferCount - 1 (so at most 259 characters
 * in a 260-character buffer). Returns the number of characters written; 0 with an empty text
 * when the file has no version. */
MOBRELIX_API ULONG rtlGetFileVersionBuildString(PCWSTR FileName, PWSTR Buffer, ULONG BufferCount);

/* ------------------------------------------------------------------------------------------
 * Buffer objects
 * ---------------------------------------------------------------------------------------- */

/* A buffer object: its third pointer-sized word is the address of its data. */
typedef struct _MX_BUFFER {
    SIZE_T AllocatedLength; /* bytes of Data */
    SIZE_T Length;          /* bytes in use; set to AllocatedLength at creation */
    PVOID Data;             /* zeroed at creation; freed with the object */
} MX_BUFFER, *PMX_BUFFER;

/* Referenced buffer object with Size zeroed bytes of data (Size 0: Data is valid but empty);
 * NULL on failure. */
MOBRELIX_API PMX_BUFFER rtlCreateBuffer(SIZE_T Size);

/* ------------------------------------------------------------------------------------------
 * Digests (RFC 1321 MD5, FIPS 180 SHA-1)
 * ---------------------------------------------------------------------------------------- */

#define MX_MD5_DIGEST_SIZE 16
#define MX_SHA1_DIGEST_SIZE 20

typedef struct _MX_MD5_CONTEXT {
    ULONG State[4];
    ULONG64 Count; /* bytes hashed */
    UCHAR Buffer[64];
} MX_MD5_CONTEXT, *PMX_MD5_CONTEXT;

typedef struct _MX_SHA1_CONTEXT {
    ULONG State[5];
    ULONG64 Count; /* bytes hashed */
    UCHAR Buffer[64];
} MX_SHA1_CONTEXT, *PMX_SHA1_CONTEXT;

/* Both digests in one pass over the data. */
typedef struct _MX_MD5_SHA1_CONTEXT {
    MX_MD5_CONTEXT Md5;
    MX_SHA1_CONTEXT Sha1;
} MX_MD5_SHA1_CONTEXT, *PMX_MD5_SHA1_CONTEXT;

/* MD5 of Length bytes at Data into Digest (16 bytes). FALSE for NULL Digest, or NULL Data with
 * a non-zero Length. */
MOBRELIX_API BOOLEAN MiscRtlBuildMd5raw(const VOID* Data, SIZE_T Length, UCHAR Digest[16]);
MOBRELIX_API VOID rtlMd5Init(PMX_MD5_CONTEXT Context);
MOBRELIX_API VOID rtlMd5Update(PMX_MD5_CONTEXT Context, const VOID* Data, SIZE_T Length);
MOBRELIX_API VOID rtlMd5Final(PMX_MD5_CONTEXT Context, UCHAR Digest[16]);
MOBRELIX_API VOID rtlSha1Init(PMX_SHA1_CONTEXT Context);
MOBRELIX_API VOID rtlSha1Update(PMX_SHA1_CONTEXT Context, const VOID* Data, SIZE_T Length);
MOBRELIX_API VOID rtlSha1Final(PMX_SHA1_CONTEXT Context, UCHAR Digest[20]);
MOBRELIX_API VOID rtlMd5Sha1Init(PMX_MD5_SHA1_CONTEXT Context);
MOBRELIX_API VOID rtlMd5Sha1Update(PMX_MD5_SHA1_CONTEXT Context, const VOID* Data, SIZE_T Length);
/* Either digest pointer may be NULL. */
MOBRELIX_API VOID rtlMd5Sha1Final(PMX_MD5_SHA1_CONTEXT Context, UCHAR Md5[16], UCHAR Sha1[20]);

/* ------------------------------------------------------------------------------------------
 * Machine identity
 * ---------------------------------------------------------------------------------------- */

/* 152 bytes. MachineId is the same in every process and every run on one machine and differs
 * between machines (an MD5 of the machine's installation identity). */
typedef struct _MX_MACHINE_INFO {
    UCHAR MachineId[16];
    ULONG ProcessorCount;
    ULONG ProcessorArchitecture; /* PROCESSOR_ARCHITECTURE_* */
    ULONG64 TotalPhysicalMemory; /* bytes */
    WCHAR ComputerName[48];      /* NetBIOS name, terminated */
    ULONG SystemVolumeSerial;
    ULONG Reserved[5];
} MX_MACHINE_INFO, *PMX_MACHINE_INFO;

/* Fills the 152-byte block at MachineInfo (an MX_MACHINE_INFO). FALSE for NULL. */
MOBRELIX_API BOOLEAN NpirtlResolveMachineInfo(PVOID MachineInfo);

/* ------------------------------------------------------------------------------------------
 * GUI helpers
 * ---------------------------------------------------------------------------------------- */

/* Shows Message in a message box titled "Torvane" with an error icon; below it the system's
 * text for Status (an NTSTATUS, 0: none) or else for Win32Result (0: none). */
MOBRELIX_API VOID GuirtlShowStatus(HWND Owner, PCWSTR Message, NTSTATUS Status, ULONG Win32Result);
/* Like GuirtlShowStatus with the buttons OK and Cancel; TRUE when the user chose OK
 * (go on), FALSE otherwise. */
MOBRELIX_API BOOLEAN GuirtlShowContinueStatus(HWND Owner, PCWSTR Message, NTSTATUS Status, ULONG Win32Result);

#define MX_GRAPH_USE_GRID 0x1    /* draw grid lines every GridWidth / GridHeight pixels */
#define MX_GRAPH_USE_LINE_2 0x10 /* two stacked series: LineData2 at the bottom, LineData1 on top of it */

/* What GuirtlDrawGraph draws. Samples are floats from 0 to 1 (clipped), newest first; the
 * newest is drawn at the right edge and each older one Step pixels further left. */
typedef struct _MX_GRAPH_DRAW_INFO {
    ULONG Width;
    ULONG Height;
    ULONG Flags; /* MX_GRAPH_* */
    ULONG Step;  /* pixels per sample (0: 1) */
    COLORREF BackColor;
    ULONG LineDataCount;
    const FLOAT* LineData1;
    const FLOAT* LineData2;
    COLORREF LineColor1;
    COLORREF LineColor2;
    COLORREF LineBackColor1; /* fill under series 1 */
    COLORREF LineBackColor2; /* fill under series 2 */
    COLORREF GridColor;
    ULONG GridWidth;
    ULONG GridHeight;
} MX_GRAPH_DRAW_INFO, *PMX_GRAPH_DRAW_INFO;

/* Draws the graph into the rectangle (0, 0, Width, Height) of Hdc. */
MOBRELIX_API VOID GuirtlDrawGraph(HDC Hdc, const MX_GRAPH_DRAW_INFO* DrawInfo);
/* The colour at half its brightness (each channel halved). */
MOBRELIX_API COLORREF GuirtlHalveColorBrightness(COLORREF Color);

/* Mini-XML: Mobrelix.dll exports the whole Mini-XML interface, so <mobrelix/mobrelix.h>
 * (or <mxml.h>) is all a caller includes to use it. The two functions below read and write
 * through a Win32 file handle (the caller keeps the handle open and closes it). */
#include <mxml.h>

/* mxmlLoadFd on a Win32 file handle: parses from the handle's current position.
 * NULL on failure or when File is invalid. */
MOBRELIX_API mxml_node_t* rtlXmlLoadHandle(mxml_node_t* Top, HANDLE File, mxml_load_cb_t LoadCallback);
/* mxmlSaveFd on a Win32 file handle. 0 on success, -1 on failure. */
MOBRELIX_API int rtlXmlSaveHandle(mxml_node_t* Node, HANDLE File, mxml_save_cb_t SaveCallback);

#endif /* MOBRELIX_MOBRELIX_H */
