// The file operations the cabinet layer asks for, on file streams found by
// their handle; and the exception for cabinet failures that have no code of
// their own.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "archives/core/streams.h"

namespace lorvane::archives {

class TCabinetFileHandler {
public:
    virtual ~TCabinetFileHandler() = default;
    // The handle, or -1 with `error` -1. Flags are the layer's open flags.
    virtual intptr_t OpenFile(const std::string& name, int flags, int mode, int& error) = 0;
    virtual uint32_t ReadFile(intptr_t handle, void* buffer, uint32_t count, int& error) = 0;
    virtual uint32_t WriteFile(intptr_t handle, const void* buffer, uint32_t count, int& error) = 0;
    virtual int CloseFile(intptr_t handle, int& error) = 0;
    virtual int32_t SeekFile(intptr_t handle, int32_t distance, int seekType, int& error) = 0;
    virtual int DeleteFile(const std::string& name, int& error) = 0;
};

// One file stream per open handle, all freed with the handler.
class TStreamCabinetFileHandler : public TCabinetFileHandler {
public:
    intptr_t OpenFile(const std::string& name, int flags, int mode, int& error) override;
    uint32_t ReadFile(intptr_t handle, void* buffer, uint32_t count, int& error) override;
    uint32_t WriteFile(intptr_t handle, const void* buffer, uint32_t count, int& error) override;
    int CloseFile(intptr_t handle, int& error) override;
    int32_t SeekFile(intptr_t handle, int32_t distance, int seekType, int& error) override;
    int DeleteFile(const std::string& name, int& error) override;

    size_t OpenCount() const { return streams_.size(); }

private:
    TFileStream32* Find(intptr_t handle) const;
    std::vector<std::unique_ptr<TFileStream32>> streams_;
};

// The handler of the process.
TStreamCabinetFileHandler& CabFileHandler();

class ECabinetError : public std::runtime_error {
public:
    ECabinetError(int errorCode, int errorType);
    int ErrorCode() const { return errorCode_; }
    int ErrorType() const { return errorType_; }

private:
    int errorCode_;
    int errorType_;
};

}  // namespace lorvane::archives
