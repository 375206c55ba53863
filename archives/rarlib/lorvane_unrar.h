/* The RAR reading layer: a small shared library that the RAR component loads
 * at start-up from the program's folder. It reads RAR 2.9 to 4 archives and
 * their volume sets (stored and compressed, not solid, not encrypted) and
 * hands each member's unpacked data to the caller's callback in blocks. It
 * never writes a file: the caller creates and writes its output itself.
 *
 * Usage: open, optionally set the callback, then read a header and process
 * (skip or test) the member it describes until reading a header answers
 * LORVANE_RAR_END_ARCHIVE; close once for every successful open.
 *
 * Every entry point is plain C; no exception leaves the library. */
#ifndef LORVANE_UNRAR_H
#define LORVANE_UNRAR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    LORVANE_RAR_SUCCESS = 0,
    LORVANE_RAR_END_ARCHIVE = 10,
    LORVANE_RAR_NO_MEMORY = 11,
    LORVANE_RAR_BAD_DATA = 12,
    LORVANE_RAR_BAD_ARCHIVE = 13,
    LORVANE_RAR_UNKNOWN_FORMAT = 14, /* also: a member this layer cannot decode */
    LORVANE_RAR_EOPEN = 15,
    LORVANE_RAR_ECREATE = 16,
    LORVANE_RAR_ECLOSE = 17,
    LORVANE_RAR_EREAD = 18,
    LORVANE_RAR_EWRITE = 19,
    LORVANE_RAR_SMALL_BUF = 20,
    LORVANE_RAR_UNKNOWN = 21, /* a volume set cut short, or the callback stopped */
    LORVANE_RAR_MISSING_PASSWORD = 22
};

/* Open modes. */
enum { LORVANE_RAR_OM_LIST = 0, LORVANE_RAR_OM_EXTRACT = 1 };

/* Process operations. Test and extract both hand the data to the callback. */
enum { LORVANE_RAR_SKIP = 0, LORVANE_RAR_TEST = 1, LORVANE_RAR_EXTRACT = 2 };

/* Callback messages.
 * CHANGE_VOLUME: p1 is a writable buffer of LORVANE_RAR_VOLUME_NAME_SIZE
 *   bytes holding the path of the next volume the layer wants; the callback
 *   may replace it (zero-terminated, never more than the buffer). Asked for
 *   every further volume of a set before the first header is read. Answer 0
 *   to use the name, -1 to end the set there.
 * PROCESS_DATA: p1 points at p2 bytes of unpacked member data. Answer 0 to go
 *   on, -1 to stop processing (the member then fails with UNKNOWN).
 * NEED_PASSWORD: p1 is a buffer of p2 bytes for a password. This layer cannot
 *   decrypt and never sends it; the value is part of the interface. */
enum { LORVANE_RAR_MSG_CHANGE_VOLUME = 0, LORVANE_RAR_MSG_PROCESS_DATA = 1, LORVANE_RAR_MSG_NEED_PASSWORD = 2 };
/* p2 of CHANGE_VOLUME. */
enum { LORVANE_RAR_VOL_ASK = 0 };

#define LORVANE_RAR_VOLUME_NAME_SIZE 4096

typedef int (*lorvane_rar_callback)(unsigned int msg, intptr_t user_data, intptr_t p1, intptr_t p2);

/* Archive flags, filled by open. */
enum {
    LORVANE_RAR_ARC_VOLUME = 0x0001,
    LORVANE_RAR_ARC_COMMENT = 0x0002,
    LORVANE_RAR_ARC_LOCKED = 0x0004,
    LORVANE_RAR_ARC_SOLID = 0x0008,
    LORVANE_RAR_ARC_NEW_NUMBERING = 0x0010,
    LORVANE_RAR_ARC_ENCRYPTED_HEADERS = 0x0080,
    LORVANE_RAR_ARC_FIRST_VOLUME = 0x0100
};

/* Open options. */
enum {
    /* Names without a Unicode form are Windows-1252 instead of the OEM code
     * page (CP437). */
    LORVANE_RAR_OPEN_ANSI_NAMES = 0x0001
};

struct lorvane_rar_open_data {
    const char* archive_name; /* path of the first volume (UTF-8 bytes) */
    unsigned int open_mode;
    unsigned int open_options;
    unsigned int open_result; /* out */
    char* comment_buffer;     /* may be null; comments are not read */
    unsigned int comment_buffer_size;
    unsigned int comment_size;     /* out: always 0 */
    unsigned int comment_state;    /* out: always 0 */
    unsigned int flags;            /* out: LORVANE_RAR_ARC_* */
    lorvane_rar_callback callback; /* may be null; see set_callback */
    intptr_t user_data;
    unsigned int reserved[28];
};

/* Member flags. */
enum {
    LORVANE_RAR_FILE_SPLIT_BEFORE = 0x0001,
    LORVANE_RAR_FILE_SPLIT_AFTER = 0x0002,
    LORVANE_RAR_FILE_ENCRYPTED = 0x0004,
    LORVANE_RAR_FILE_SOLID = 0x0010,
    LORVANE_RAR_FILE_DIRECTORY = 0x0020,
    LORVANE_RAR_FILE_UNICODE = 0x0200,
    LORVANE_RAR_FILE_LINK = 0x1000 /* symbolic or hard link */
};

struct lorvane_rar_header {
    /* The member's name as UTF-8 with '/' between folders; points into the
     * handle and stays valid until the next header read or the close. */
    const char* file_name;
    unsigned int file_name_size; /* bytes, without the terminating zero */
    unsigned int flags;          /* LORVANE_RAR_FILE_* */
    unsigned int pack_size;
    unsigned int pack_size_high;
    unsigned int unp_size;
    unsigned int unp_size_high;
    unsigned int host_os;
    unsigned int file_crc;  /* of the whole member (its last part's value) */
    unsigned int file_time; /* DOS date and time */
    unsigned int unp_ver;
    unsigned int method;
    unsigned int file_attr;
    unsigned int reserved[16];
};

#define LORVANE_RAR_API __attribute__((visibility("default")))

/* Null on failure, with open_result set. */
LORVANE_RAR_API void* lorvane_rar_open(struct lorvane_rar_open_data* data);
LORVANE_RAR_API int lorvane_rar_close(void* handle);
LORVANE_RAR_API int lorvane_rar_read_header(void* handle, struct lorvane_rar_header* header);
/* dest_path and dest_name are accepted for the interface's sake and ignored:
 * the layer writes nothing. */
LORVANE_RAR_API int lorvane_rar_process(void* handle, int operation, const char* dest_path, const char* dest_name);
LORVANE_RAR_API void lorvane_rar_set_callback(void* handle, lorvane_rar_callback callback, intptr_t user_data);

typedef void* (*lorvane_rar_open_fn)(struct lorvane_rar_open_data*);
typedef int (*lorvane_rar_close_fn)(void*);
typedef int (*lorvane_rar_read_header_fn)(void*, struct lorvane_rar_header*);
typedef int (*lorvane_rar_process_fn)(void*, int, const char*, const char*);
typedef void (*lorvane_rar_set_callback_fn)(void*, lorvane_rar_callback, intptr_t);

#ifdef __cplusplus
}
#endif

#endif
