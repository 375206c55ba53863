/*
 * Carries out the cabinet layer's file operations through one process-wide handler. The handler
 * keeps a stream per open file and uses the stream's own handle as the layer's handle. Opening
 * maps the layer's flags to stream modes, and read, write and seek find the stream by a linear
 * search. Closing drops the stream from the list. Each operation reports through `error`: -1 for
 * an unknown handle, otherwise the stream's last error when a transfer falls short.
 */
#include "archives/uncab/cabfilehandler.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "archives/cablib/lorvane_cabinet.h"

namespace lorvane::archives {
namespace {

std::string CabinetErrorText(int code, int type) {
    char text[64];
    std::snprintf(text, sizeof text, "Cabinet error %d (type %d)", code, type);
    return text;
}

}  // namespace

// A function-local static, built on its first call and shared by every callback. Streams never
// closed live as long as the process.
TStreamCabinetFileHandler& CabFileHandler() {
    static TStreamCabinetFileHandler handler;
    return handler;
}

TFileStream32* TStreamCabinetFileHandler::Find(intptr_t handle) const {
    for (const auto& s : streams_)
        if (s->Handle() == handle) return s.get();
    return nullptr;
}

intptr_t TStreamCabinetFileHandler::OpenFile(const std::string& name, int flags, int, int& error) {
    int mode;
    if (flags & LORVANE_CAB_O_CREAT) mode = fmCreate;
    else if (flags & LORVANE_CAB_O_RDWR) mode = fmOpenReadWrite;
    else if (flags & LORVANE_CAB_O_WRONLY) mode = fmOpenWrite;
    else mode = fmOpenRead;
    // Share flags are added only when not creating: O_RDWR with O_EXCL gives read-write with
    // exclusive sharing.
    if (!(flags & LORVANE_CAB_O_CREAT)) mode |= (flags & LORVANE_CAB_O_EXCL) ? fmShareExclusive : fmShareDenyNone;
    auto stream = std::make_unique<TFileStream32>(name, mode);
    // A negative handle means the open failed. The stream is then freed and never listed.
    if (stream->Handle() < 0) {
        error = -1;
        return -1;
    }
    error = 0;
    const intptr_t handle = stream->Handle();
    streams_.push_back(std::move(stream));
    return handle;
}

uint32_t TStreamCabinetFileHandler::ReadFile(intptr_t handle, void* buffer, uint32_t count, int& error) {
    TFileStream32* s = Find(handle);
    if (!s) {
        error = -1;
        return 0;
    }
    const int n = s->Read(buffer, static_cast<int>(std::min<uint32_t>(count, INT32_MAX)));
    // Only a short read sets `error`: asking for 100 bytes and getting 60 gives the stream's last
    // error. A negative count comes back as 0.
    error = static_cast<uint32_t>(n) == count ? 0 : s->LastError();
    return static_cast<uint32_t>(std::max(n, 0));
}

uint32_t TStreamCabinetFileHandler::WriteFile(intptr_t handle, const void* buffer, uint32_t count, int& error) {
    TFileStream32* s = Find(handle);
    if (!s) {
        error = -1;
        return 0;
    }
    const int n = s->Write(buffer, static_cast<int>(std::min<uint32_t>(count, INT32_MAX)));
    error = static_cast<uint32_t>(n) == count ? 0 : s->LastError();
    return static_cast<uint32_t>(std::max(n, 0));
}

int TStreamCabinetFileHandler::CloseFile(intptr_t handle, int& error) {
    // An unknown handle is ignored and still reported as a success.
    for (auto it = streams_.begin(); it != streams_.end(); ++it) {
        if ((*it)->Handle() == handle) {
            streams_.erase(it);
            break;
        }
    }
    error = 0;
    return 0;
}

int32_t TStreamCabinetFileHandler::SeekFile(intptr_t handle, int32_t distance, int seekType, int& error) {
    TFileStream32* s = Find(handle);
    if (!s) {
        error = -1;
        return 0;
    }
    const int64_t pos = s->Seek(distance, seekType);
    // Only a seek from the start (type 0) is checked against where it landed. A position below 0
    // or above the int32 range returns -1.
    error = (seekType != 0 || pos == distance) ? 0 : s->LastError();
    if (pos < 0 || pos > INT32_MAX) return -1;
    return static_cast<int32_t>(pos);
}

int TStreamCabinetFileHandler::DeleteFile(const std::string& name, int& error) {
    // Always returns 0. Any failure shows only as errno in `error`.
    error = ::unlink(name.c_str()) == 0 ? 0 : errno;
    return 0;
}

ECabinetError::ECabinetError(int errorCode, int errorType)
    : std::runtime_error(CabinetErrorText(errorCode, errorType)), errorCode_(errorCode), errorType_(errorType) {}

}  // namespace lorvane::archives
