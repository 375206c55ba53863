// The RAR extractor: drives the RAR reading layer (loaded at start-up) over
// an archive or volume set and writes every selected member below
// ExtractDir itself. Its own walk over the block headers gives the members'
// sizes, names, stored CRCs and dates; the layer unpacks the data and hands
// it over block by block.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "archives/component/customdclass.h"
#include "archives/rarlib/lorvane_unrar.h"
#include "archives/unrar/highfilesizes.h"

namespace lorvane::archives {

class TUnRar : public TUnBase {
public:
    TUnRar() = default;
    ~TUnRar() override = default;

    // The layer's result code as the component reports it (0: no report).
    static int MapRarError(int code);

protected:
    void ExtractArchive(std::unique_ptr<TStream32>& archiveStream) override;

private:
    // The header walk of one volume; `firstVolume` starts the list afresh,
    // later volumes of a set add to it.
    void ScanHeaders(const std::string& archiveName, bool firstVolume);
    void ExtractFiles(const std::string& archiveName, bool testMode);
    int ProcessFile(int mode);
    // One member the walk and the layer agree on.
    int ExtractMember(const lorvane_rar_header& header, const TRarWalkEntry& entry, bool testMode, bool& stop);
    // The run stopped at damaged data before the walk's member `from`: the
    // members from there on that it would have made files of are told lost
    // once, unless there are none or the run was cancelled.
    void PassOverRestDamaged(size_t from);

    static int Callback(unsigned msg, intptr_t user, intptr_t p1, intptr_t p2);
    int ChangeVolume(char* name);
    int ProcessData(uint8_t* data, size_t size);
    int NeedPassword(char* buffer, size_t size);

    THighFileSizes highSizes_;
    size_t fileIndex_ = 0;
    int64_t bytesToProcess_ = 0;
    int64_t rarTotal_ = 0;
    int64_t memberSize_ = 0;
    int processMode_ = 0;
    bool writeFailed_ = false;
    // The member at hand was extracted to a file that holds only what its
    // damaged data gave, and told so.
    bool memberDamaged_ = false;
    // What the member's size leaves to be handed over, and whether the layer
    // handed more.
    int64_t memberRoom_ = 0;
    bool overrun_ = false;
    void* handle_ = nullptr;
    std::string headerName_;  // the layer's name of the member it stands at
    std::unique_ptr<TStream32> output_;
    // An error raised inside the layer's callback, raised again once the
    // layer has returned: no exception may pass through it.
    std::exception_ptr pending_;
};

}  // namespace lorvane::archives
