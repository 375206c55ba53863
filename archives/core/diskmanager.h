// The drive check run for ZIP archives split into volumes or spanned over
// disks. This system has no removable-disk or write-protect notions the
// check could use: every drive counts as a fixed disk without a label, and
// the check only asks whether the archive's folder can be reached. It
// creates nothing and shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lorvane::archives {

class TDiskCommon {
public:
    virtual ~TDiskCommon() = default;
    // (drive manager; var Cancel): Cancel set to false asks for another try.
    using DriveEvent = std::function<void(TDiskCommon& sender, bool& cancel)>;
    // The owning component's error report (FileName, ExtendedMsg, VolumeID, ECode).
    using Report = std::function<void(const std::string& fileName, const std::string& extendedMsg,
                                      const std::string& volumeId, int code)>;
};

class TDiskManager : public TDiskCommon {
public:
    // The system's drive type codes.
    enum : int {
        dtUnknown = 0,
        dtNoRootDir = 1,
        dtRemovable = 2,
        dtFixed = 3,
        dtRemote = 4,
        dtCdRom = 5,
        dtRamDisk = 6
    };

    std::string VolumeLabel;
    uint16_t DiskNumber = 0;
    int DriveType = dtUnknown;
    uint32_t SerialNumber = 0;
    std::string FileSystemName;
    uint32_t FileSystemFlags = 0;
    int64_t FreeSpace = 0;
    int64_t TotalSpace = 0;

    // Checks the folder of `path` (the current folder for a bare name).
    bool CheckPathDrive(const std::string& path, const DriveEvent& notReady, const DriveEvent& writeProtect,
                        const Report& report);
    // Checks one folder: while it cannot be reached, `notReady` may ask for
    // another try; without it, or when it cancels, the check fails with
    // 25170, or 25443 after a cancel. Reports carry FileName = `drive`,
    // ExtendedMsg "0" and VolumeID "0". `writeProtect` is never needed here.
    bool CheckDrive(const std::string& drive, const DriveEvent& notReady, const DriveEvent& writeProtect,
                    const Report& report);

    // The disk number of a label "PKBACK# " + digits, else 0.
    static uint16_t DiskNumberFromLabel(const std::string& label);
};

}  // namespace lorvane::archives
