// The CAB extractor: drives the cabinet layer (loaded at start-up) over a
// cabinet and the cabinets that follow it in its set, answering the layer's
// notifications: which files to extract, where they go, how they end, and
// where the next cabinet is.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "archives/cablib/lorvane_cabinet.h"
#include "archives/component/customdclass.h"

namespace lorvane::archives {

class TUnCab : public TUnBase {
public:
    TUnCab() = default;
    ~TUnCab() override;

    // The layer's callbacks. Notifications carry the component as their user
    // value; the write callback writes for the component that created the
    // layer context (its `caller`).
    static intptr_t CabExtractNotify(int type, lorvane_cab_notification* n);
    static intptr_t CabCountNotify(int type, lorvane_cab_notification* n);
    static uint32_t WriteCallback(void* caller, intptr_t handle, const void* buffer, uint32_t count);
    // Called before every read of the cabinet: unpacking a member reads the
    // cabinet block by block, so this is where the window's messages are
    // handled (a Stop among them). False once the run is cancelled.
    bool KeepUnpacking();

protected:
    void ExtractArchive(std::unique_ptr<TStream32>& archiveStream) override;

    // The notification handlers.
    virtual void DoCabinetInfo(const std::string& nextCabinet, const std::string& nextDisk, const std::string& path,
                               uint16_t setId, uint16_t cabinetIndex, bool& abort);
    virtual void DoCopyFile(const std::string& name, int32_t size, intptr_t& handle, uint16_t attributes, uint16_t time,
                            uint16_t date);
    virtual void DoCloseFileInfo(const std::string& name, intptr_t handle, bool& abort, uint16_t attributes,
                                 uint16_t time, uint16_t date);
    virtual void DoNextCabinet(std::string& name, std::string& path, bool& abort);

private:
    void CreateContext();
    bool IsCabinet(const std::string& fileName);
    void CountPass(const std::string& fileName);
    void CheckFdiResult(bool success);
    // A pass that ends with the output of a member still open (aborted or
    // damaged data) closes it with the member's own date and attributes.
    void FinishOpenOutput();
    // Whether the pass that gave `success` ended on damaged data inside the
    // member being written, rather than on a cancel or a refusal.
    bool EndedOnDamagedData(bool success) const;
    // Tells that member, searched as far as it could be read (unless the
    // write step cut it and told it already), and the members after it in
    // the cabinet, which the pass never reached.
    void PassOverDamaged(bool memberCut);
    void RaisePending();
    std::string MemberName(const char* raw, uint16_t attributes) const;

    std::unique_ptr<TStream32> cabOutputStream_;
    void* fdiContext_ = nullptr;
    bool captureInfo_ = false;
    std::string nextCabinet_;
    uint8_t copyAction_ = 1;
    lorvane_cab_error fdiError_{};
    // The copy notification of the member being extracted.
    uint16_t memberDate_ = 0, memberTime_ = 0, memberAttributes_ = 0;
    // Members offered for copying so far in the pass over the cabinet, and
    // the number of the last one selected in its counting pass: a pass that
    // fails loses the selected members after the one it failed in.
    int membersOffered_ = 0;
    int lastSelectedMember_ = 0;
    // The rest of the archive lost to damaged data is told once a run, however
    // many of its cabinets end on it.
    bool restDamagedTold_ = false;
    std::string countPassLastNext_;
    std::exception_ptr pending_;
};

}  // namespace lorvane::archives
