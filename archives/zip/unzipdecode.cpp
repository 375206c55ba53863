// Decoding one member: the method dispatch, the zlib loop of method 8 and
// the bridges to the decoders of our own.
#include <algorithm>
#include <vector>

#include "archives/codecs/explode.h"
#include "archives/codecs/inflate64.h"
#include "archives/codecs/unreduce.h"
#include "archives/codecs/unshrink.h"
#include "archives/core/decompressstream.h"
#include "archives/core/errorcodes.h"
#include "archives/zip/memberinput.h"
#include "archives/zip/unzip.h"

namespace lorvane::archives {

void TUnZip::CountOutput(size_t n) {
    bytesRemaining_ -= static_cast<int64_t>(n);
    memberBytesLeft_ -= static_cast<int64_t>(n);
    const auto size = static_cast<int64_t>(memberInfo_.uncompressedSize);
    ReportProgress(static_cast<int64_t>(memberInfo_.archiveTotal), size, size - memberBytesLeft_);
}

bool TUnZip::Decodable() const {
    // AES (method 99) and strong encryption (flag bit 6) are not deciphered.
    if (memberInfo_.method == 99 || (memberInfo_.flag & 0x40) != 0) return false;
    switch (memberInfo_.method) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9: return true;
        default: return false;
    }
}

void TUnZip::DecodeMember(std::unique_ptr<TStream32>& archiveStream) {
    RunningCrc32 = 0xFFFFFFFFu;
    const bool encrypted = memberEncrypted_;
    uint64_t compressed = memberInfo_.compressedSize;
    if (encrypted) compressed = compressed >= 12 ? compressed - 12 : 0;
    memberBytesLeft_ = static_cast<int64_t>(memberInfo_.uncompressedSize);
    TMemberInput input(archiveStream, compressed,
                       [this](std::unique_ptr<TStream32>& archive) { return NextVolumeForData(archive); });

    archives::codecs::DecodeJob job;
    job.input = [this, &input, encrypted](uint8_t* buffer, size_t max) -> size_t {
        return static_cast<size_t>(
            ReadBlock(input, buffer, static_cast<int>(std::min<size_t>(max, 32768)), 0, encrypted));
    };
    job.output = [this](const uint8_t* data, size_t count) {
        // The write step deciphers and so takes a writable buffer; nothing is
        // deciphered here, so the decoder's buffer is passed as it is.
        const int n = WriteBlock(output_.get(), const_cast<uint8_t*>(data), static_cast<int>(count), true, 32, false);
        if (n <= 0) return false;
        CountOutput(static_cast<size_t>(n));
        return static_cast<size_t>(n) == count;
    };
    job.outputSize = memberInfo_.uncompressedSize;
    job.cancel = cancelPtr_;

    const uint32_t method = memberInfo_.method;
    try {
        archives::codecs::DecodeStatus status = archives::codecs::DecodeStatus::Done;
        switch (method) {
            case 0: {
                // Stored data ends where the member's data ends.
                TMemberInfo stored = memberInfo_;
                stored.uncompressedSize = std::min(stored.uncompressedSize, compressed);
                CopyStoredData(input, output_.get(), stored, 32);
                return;
            }
            case 1:
                status = archives::codecs::Unshrink(job);
                if (status == archives::codecs::DecodeStatus::BadData) RaiseError(outputPath_, "", "0", E_BAD_BLOCK);
                if (status == archives::codecs::DecodeStatus::StackOverflow)
                    RaiseError(outputPath_, "", "0", E_STACK_OVERFLOW);
                break;
            case 2:
            case 3:
            case 4:
            case 5: status = archives::codecs::Unreduce(job, static_cast<int>(method) - 1); break;
            case 6: archives::codecs::Explode(job, memberInfo_.flag); return;
            case 8: InflateMember(input); return;
            case 9: archives::codecs::Inflate(job, archives::codecs::InflateVariant::Deflate64); return;
            default: ReportError(outputPath_, "", currentVolume_, E_UNSUPPORTED_METHOD); return;
        }
        // A buffer of unshrink or unreduce that could not be written.
        if (status == archives::codecs::DecodeStatus::OutputFailed) RaiseError(outputPath_, "", "0", E_WRITE_ERROR);
    } catch (const EBudgetCut&) {
        // Told to the tally by the write step; no box.
    } catch (const E_RAISE& e) {
        decodeFailed_ = true;
        // One box per run: a damaged archive would otherwise show one for
        // every member.
        if (!messageShown_) {
            messageShown_ = true;
            ShowMessage(e.what());
        }
    }
}

void TUnZip::InflateMember(TStream32& input) {
    TDecompressStream stream(input, -15);
    stream.Encrypted = memberEncrypted_;
    stream.Cipher = &cipher_;
    int64_t left = static_cast<int64_t>(memberInfo_.uncompressedSize);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(left, 1), 32768)));
    while (left > 0 && !GetCancel()) {
        if (Pump) Pump();
        const int block = static_cast<int>(std::min<int64_t>(left, 32768));
        const int got = stream.Read(buffer.data(), block);
        // Damaged data or data that ends early: the member ends here and
        // its CRC test tells.
        if (got <= 0) break;
        const int written = WriteBlock(output_.get(), buffer.data(), got, true, 32, false);
        if (written <= 0) {
            // Reported by the write step; the rest of the member would only
            // fail the same way.
            try {
                RaiseError(outputPath_, "", "0", E_WRITE_ERROR);
            } catch (const E_RAISE&) {
            }
            break;
        }
        CountOutput(static_cast<size_t>(got));
        left -= got;
        // Fewer bytes than asked: the deflate data has ended.
        if (got < block && stream.EndOfStream()) break;
    }
    if (left > 0 && !GetCancel()) {
        // What the member will not produce leaves the progress account.
        bytesRemaining_ -= left;
        memberBytesLeft_ = 0;
        const auto size = static_cast<int64_t>(memberInfo_.uncompressedSize);
        ReportProgress(static_cast<int64_t>(memberInfo_.archiveTotal), size, size);
    }
}

}  // namespace lorvane::archives
