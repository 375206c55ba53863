/*
 * Runs one pass over a cabinet for the caller's notify callback. CopyCabinet resolves the cabinet
 * inside the given folder, reads its records and announces the cabinet. It then walks the file
 * records in order: files whose folder begins earlier, or whose earlier cabinets cannot be loaded,
 * are reported as partial, and the rest are offered for copying. A copied file first has its
 * following cabinets loaded through a CabChain, which asks the caller through AskForNext; the file
 * is then extracted and reported closed. Each text handed to the caller is a copy in a local
 * buffer, cut to fit, and a -1 answer to any notification ends the pass with USER_ABORT.
 */
#include "archives/cablib/cabcopy.h"

#include <cstring>

#include "archives/cablib/cabchain.h"
#include "archives/cablib/cabrecords.h"

namespace lorvane::archives::cablib {
namespace {

// A writable copy of a text for a notification, cut to fit its buffer.
template <size_t N>
void Fill(char (&buffer)[N], const std::string& text) {
    // Room is kept for the terminating zero, so a 300-byte text put into a 256-byte buffer keeps
    // its first 255 bytes.
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

template <size_t N>
std::string Read(char (&buffer)[N]) {
    // The caller may have rewritten the buffer, so the last byte is forced to zero; a text that
    // lost its terminator then still ends inside the buffer.
    buffer[N - 1] = '\0';
    return std::string(buffer);
}

// What AskForNext needs from the pass; it travels through CabChain as an untyped pointer.
struct Pass {
    CabContext& context;
    lorvane_cab_notify_fn notify;
    void* user;

    // Only the pass's user value and the cabinet's set id and index are filled; every other field
    // starts at zero.
    lorvane_cab_notification Blank(const CabinetRecords& records) const {
        lorvane_cab_notification n{};
        n.pv = user;
        n.set_id = records.setId;
        n.cabinet_index = records.index;
        return n;
    }
};

// Turns CabChain's request for a next cabinet into a NEXT_CABINET notification. The proposed name,
// the disk the last cabinet names and the proposed folder go out in writable buffers, and whatever
// the caller leaves in the name and path buffers becomes the new proposal; the disk text is not
// read back.
int AskForNext(void* self, const CabinetRecords& last, int error, std::string& name, std::string& folder) {
    Pass& pass = *static_cast<Pass*>(self);
    char nameBuffer[LORVANE_CAB_NAME_SIZE];
    char diskBuffer[LORVANE_CAB_NAME_SIZE];
    char pathBuffer[LORVANE_CAB_PATH_SIZE];
    Fill(nameBuffer, name);
    Fill(diskBuffer, last.nextDisk);
    Fill(pathBuffer, folder);
    lorvane_cab_notification n = pass.Blank(last);
    n.psz1 = nameBuffer;
    n.psz2 = diskBuffer;
    n.psz3 = pathBuffer;
    n.error = error;
    if (pass.notify(LORVANE_CAB_NEXT_CABINET, &n) == -1) return -1;
    name = Read(nameBuffer);
    folder = Read(pathBuffer);
    return 0;
}

}  // namespace

bool CopyCabinet(CabContext& context, const std::string& name, const std::string& path, lorvane_cab_notify_fn notify,
                 void* user) {
    // Clearing first means a completed pass leaves no earlier failure in the record.
    context.ClearError();
    // Without a notify callback no file can be offered, so the pass counts as aborted.
    if (!notify) return context.Fail(LORVANE_CAB_ERROR_USER_ABORT);
    std::string folder = path;
    // A non-empty folder gets the trailing '/' that ResolveInFolder expects; an empty one stays
    // empty.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string cabinetPath = ResolveInFolder(folder, name);
    // A name that differs only in letter case still finds the cabinet; a name that resolves to
    // nothing fails before anything is read.
    if (cabinetPath.empty()) return context.Fail(LORVANE_CAB_ERROR_CABINET_NOT_FOUND);

    CabinetRecords records;
    if (int error = ReadCabinetRecords(context, cabinetPath, records); error != LORVANE_CAB_ERROR_NONE)
        return context.Fail(error);

    Pass pass{context, notify, user};
    // These buffers are shared by the notifications below, and each use refills the ones it hands
    // out.
    char text1[LORVANE_CAB_NAME_SIZE];
    char text2[LORVANE_CAB_NAME_SIZE];
    char text3[LORVANE_CAB_PATH_SIZE];
    {
        lorvane_cab_notification n = pass.Blank(records);
        Fill(text1, records.nextName);
        Fill(text2, records.nextDisk);
        Fill(text3, folder);
        n.psz1 = text1;
        n.psz2 = text2;
        n.psz3 = text3;
        if (notify(LORVANE_CAB_CABINET_INFO, &n) == -1) return context.Fail(LORVANE_CAB_ERROR_USER_ABORT);
    }

    // One chain serves every file of the pass, so cabinets it loads for one file stay loaded for
    // the next.
    CabChain chain(context, cabinetPath, records);
    for (const FileRecord& file : records.files) {
        lorvane_cab_notification n = pass.Blank(records);
        Fill(text1, file.name);
        n.psz1 = text1;
        n.cb = static_cast<int32_t>(file.size);
        n.date = file.date;
        n.time = file.time;
        n.attribs = file.attribs;
        n.folder_index = file.folder;
        // A file whose folder began in an earlier cabinet that cannot be had
        // is named like a file that began there: it cannot be unpacked here.
        if (file.FromPrevious() || !chain.LoadPrevious(file)) {
            Fill(text2, records.prevName);
            Fill(text3, records.prevDisk);
            n.psz2 = text2;
            n.psz3 = text3;
            if (notify(LORVANE_CAB_PARTIAL_FILE, &n) == -1) return context.Fail(LORVANE_CAB_ERROR_USER_ABORT);
            continue;
        }
        // The answer is the caller's output handle: -1 aborts, 0 skips the file, and any other
        // value receives the data.
        intptr_t output = notify(LORVANE_CAB_COPY_FILE, &n);
        if (output == -1) return context.Fail(LORVANE_CAB_ERROR_USER_ABORT);
        if (output == 0) continue;
        // Following cabinets are loaded only for files actually copied, so skipped files never
        // cause a NEXT_CABINET request.
        if (int error = chain.LoadNext(file, AskForNext, &pass); error != LORVANE_CAB_ERROR_NONE)
            return context.Fail(error);
        // On failure the output handle stays with the caller, who closes it.
        if (int error = chain.Extract(file, output); error != LORVANE_CAB_ERROR_NONE) return context.Fail(error);

        lorvane_cab_notification done = pass.Blank(records);
        Fill(text1, file.name);
        done.psz1 = text1;
        done.hf = output;
        done.date = file.date;
        done.time = file.time;
        done.attribs = file.attribs;
        done.folder_index = file.folder;
        intptr_t answer = notify(LORVANE_CAB_CLOSE_FILE_INFO, &done);
        // Only an answer other than 0 and -1 lets the pass go on to the next file.
        if (answer == 0 || answer == -1) return context.Fail(LORVANE_CAB_ERROR_USER_ABORT);
    }
    return true;
}

}  // namespace lorvane::archives::cablib
