/* The cabinet reading layer: a small shared library that the CAB component
 * loads at start-up from the program's folder. It reads Microsoft cabinet
 * files and cabinet sets (stored, MSZIP, Quantum, LZX) through libmspack and
 * drives the caller through notifications: one pass per cabinet tells about
 * the cabinet, offers each file that starts in it (or names a file that
 * began in an earlier cabinet), asks for the next cabinet when a file runs
 * on into it, and reports each file finished.
 *
 * All file access goes through the caller's file callbacks; unpacked data
 * goes to the caller's write callback with the handle that the caller gave
 * for the file. The layer never closes that handle: the caller closes it
 * when the file is reported finished (or when the pass fails).
 *
 * Every entry point is plain C; no exception leaves the library. */
#ifndef LORVANE_CABINET_H
#define LORVANE_CABINET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Error record, filled when a call fails. */
struct lorvane_cab_error {
    int oper;  /* LORVANE_CAB_ERROR_* */
    int type;  /* the underlying library's error number, or 0 */
    int error; /* non-zero when the record holds an error */
};

enum {
    LORVANE_CAB_ERROR_NONE = 0,
    LORVANE_CAB_ERROR_CABINET_NOT_FOUND = 1,
    LORVANE_CAB_ERROR_NOT_A_CABINET = 2,
    LORVANE_CAB_ERROR_UNKNOWN_CABINET_VERSION = 3,
    LORVANE_CAB_ERROR_CORRUPT_CABINET = 4,
    LORVANE_CAB_ERROR_ALLOC_FAIL = 5,
    LORVANE_CAB_ERROR_BAD_COMPR_TYPE = 6,
    LORVANE_CAB_ERROR_MDI_FAIL = 7,
    LORVANE_CAB_ERROR_TARGET_FILE = 8,
    LORVANE_CAB_ERROR_RESERVE_MISMATCH = 9,
    LORVANE_CAB_ERROR_WRONG_CABINET = 10,
    LORVANE_CAB_ERROR_USER_ABORT = 11
};

/* Filled by lorvane_cab_is_cabinet. */
struct lorvane_cab_info {
    int32_t cabinet_size;
    uint16_t folders;
    uint16_t files;
    uint16_t set_id;
    uint16_t cabinet_index;
    int has_reserve;
    int has_prev;
    int has_next;
};

/* Notification types. */
enum {
    LORVANE_CAB_CABINET_INFO = 0,    /* psz1 next cabinet, psz2 next disk, psz3 cabinet path */
    LORVANE_CAB_PARTIAL_FILE = 1,    /* psz1 file, psz2 cabinet it starts in, psz3 that disk */
    LORVANE_CAB_COPY_FILE = 2,       /* psz1 file, cb size; answer 0 skip, -1 abort, else a handle */
    LORVANE_CAB_CLOSE_FILE_INFO = 3, /* psz1 file, hf the handle; answer 1 to go on */
    LORVANE_CAB_NEXT_CABINET = 4,    /* psz1 name, psz2 disk, psz3 path of the next cabinet; error why
                                     the last one offered did not do; both texts may be rewritten */
    LORVANE_CAB_ENUMERATE = 5
};

/* Sizes of the writable texts of NEXT_CABINET, terminating zero included. */
#define LORVANE_CAB_NAME_SIZE 256
#define LORVANE_CAB_PATH_SIZE 4096

struct lorvane_cab_notification {
    int32_t cb;
    char* psz1;
    char* psz2;
    char* psz3;
    void* pv; /* the user value of lorvane_cab_copy */
    intptr_t hf;
    uint16_t date;
    uint16_t time;
    uint16_t attribs;
    uint16_t set_id;
    uint16_t cabinet_index;
    uint16_t folder_index;
    int error;
};

/* Open flags of the open callback. */
enum {
    LORVANE_CAB_O_RDONLY = 0x0000,
    LORVANE_CAB_O_WRONLY = 0x0001,
    LORVANE_CAB_O_RDWR = 0x0002,
    LORVANE_CAB_O_CREAT = 0x0100,
    LORVANE_CAB_O_EXCL = 0x0400,
    LORVANE_CAB_O_BINARY = 0x8000
};

typedef void* (*lorvane_cab_alloc_fn)(uint32_t size);
typedef void (*lorvane_cab_free_fn)(void* block);
/* -1 on failure. */
typedef intptr_t (*lorvane_cab_open_fn)(const char* name, int oflag, int pmode);
/* Bytes moved; (uint32_t)-1 on failure. `caller` is the value given to
 * lorvane_cab_create: whoever reads and writes through a context gets it
 * back with every block. */
typedef uint32_t (*lorvane_cab_read_fn)(void* caller, intptr_t hf, void* buffer, uint32_t count);
typedef uint32_t (*lorvane_cab_write_fn)(void* caller, intptr_t hf, const void* buffer, uint32_t count);
typedef int (*lorvane_cab_close_fn)(intptr_t hf);
/* The new position; -1 on failure. Seek types 0 start, 1 current, 2 end. */
typedef int32_t (*lorvane_cab_seek_fn)(intptr_t hf, int32_t distance, int seektype);
typedef intptr_t (*lorvane_cab_notify_fn)(int type, struct lorvane_cab_notification* notification);

#define LORVANE_CAB_API __attribute__((visibility("default")))

/* Null on failure (error record filled). The error record must outlive the
 * context; later calls report their failures there too. `caller` is handed
 * to the read and write callbacks. alloc, free_block and cpu_type are
 * accepted for the interface's sake: libmspack's working memory comes from
 * the C heap, since libmspack asks for some of it without saying for which
 * context. */
LORVANE_CAB_API void* lorvane_cab_create(lorvane_cab_alloc_fn alloc, lorvane_cab_free_fn free_block,
                                         lorvane_cab_open_fn open, lorvane_cab_read_fn read, lorvane_cab_write_fn write,
                                         lorvane_cab_close_fn close, lorvane_cab_seek_fn seek, int cpu_type,
                                         struct lorvane_cab_error* error, void* caller);
/* Non-zero when the file open at hf (read from its start) is a cabinet. */
LORVANE_CAB_API int lorvane_cab_is_cabinet(void* context, intptr_t hf, struct lorvane_cab_info* info);
/* One pass over the cabinet cabinet_path + cabinet_name. Non-zero when the
 * pass completed; otherwise the error record says why. flags and decrypt
 * are accepted for the interface's sake. */
LORVANE_CAB_API int lorvane_cab_copy(void* context, const char* cabinet_name, const char* cabinet_path, int flags,
                                     lorvane_cab_notify_fn notify, void* decrypt, void* user_value);
LORVANE_CAB_API int lorvane_cab_destroy(void* context);

typedef void* (*lorvane_cab_create_fn)(lorvane_cab_alloc_fn, lorvane_cab_free_fn, lorvane_cab_open_fn,
                                       lorvane_cab_read_fn, lorvane_cab_write_fn, lorvane_cab_close_fn,
                                       lorvane_cab_seek_fn, int, struct lorvane_cab_error*, void*);
typedef int (*lorvane_cab_is_cabinet_fn)(void*, intptr_t, struct lorvane_cab_info*);
typedef int (*lorvane_cab_copy_fn)(void*, const char*, const char*, int, lorvane_cab_notify_fn, void*, void*);
typedef int (*lorvane_cab_destroy_fn)(void*);

#ifdef __cplusplus
}
#endif

#endif
