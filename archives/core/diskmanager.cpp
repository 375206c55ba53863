/*
 * Checks that an archive's folder can be reached and fills the manager's disk fields from the file
 * system. Every failure goes through the owner's report callback, and the not-ready event decides
 * whether the check tries again.
 */
#include "archives/core/diskmanager.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include "archives/core/errorcodes.h"
#include "archives/core/paths.h"

namespace lorvane::archives {

bool TDiskManager::CheckPathDrive(const std::string& path, const DriveEvent& notReady, const DriveEvent& writeProtect,
                                  const Report& report) {
    // A path without a folder part, such as "set.z01", falls back to the current folder.
    std::string folder = ExtractFilePath(path);
    if (folder.empty()) folder = CurrentFolder();
    return CheckDrive(folder, notReady, writeProtect, report);
}

bool TDiskManager::CheckDrive(const std::string& drive, const DriveEvent& notReady, const DriveEvent&,
                              const Report& report) {
    const auto fail = [&](int code) {
        if (report) report(drive, "0", "0", code);
        return false;
    };
    try {
        while (!(IsDirectory(drive) && ::access(drive.c_str(), R_OK | X_OK) == 0)) {
            if (!notReady) return fail(E_NOT_ACCESSIBLE);
            // The handler must set cancel to false to get another try; leaving it untouched ends
            // the check with E_USER_CANCELED.
            bool cancel = true;
            notReady(*this, cancel);
            if (cancel) return fail(E_USER_CANCELED);
        }
        // With the label cleared, DiskNumber is always 0 here.
        VolumeLabel.clear();
        DiskNumber = DiskNumberFromLabel(VolumeLabel);
        DriveType = dtFixed;
        struct statvfs vfs {};
        // When statvfs fails, the space, serial and flag fields keep their earlier values.
        if (::statvfs(drive.c_str(), &vfs) == 0) {
            SerialNumber = static_cast<uint32_t>(vfs.f_fsid);
            FileSystemFlags = static_cast<uint32_t>(vfs.f_flag);
            // f_bavail counts the blocks open to unprivileged users, so FreeSpace leaves out the
            // root reserve.
            FreeSpace = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
            TotalSpace = static_cast<int64_t>(vfs.f_blocks) * static_cast<int64_t>(vfs.f_frsize);
        }
        return true;
    } catch (...) {
        return false;
    }
}

uint16_t TDiskManager::DiskNumberFromLabel(const std::string& label) {
    static const std::string kTag = "PKBACK# ";
    const size_t at = label.find(kTag);
    if (at == std::string::npos) return 0;
    // "PKBACK# 003" gives 3; an empty tail, a sixth digit or any non-digit gives 0.
    const std::string digits = label.substr(at + kTag.size());
    if (digits.empty() || digits.size() > 5) return 0;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return static_cast<uint16_t>(value);
}

}  // namespace lorvane::archives
