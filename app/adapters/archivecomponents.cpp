#include "app/adapters/archivecomponents.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "app/adapters/archiveprompts.h"
#include "app/search/searchcontext.h"
#include "archives/core/dosdate.h"
#include "archives/core/errorcodes.h"
#include "archives/layers/cablibrary.h"
#include "archives/layers/rarlibrary.h"
#include "archives/uncab/uncab.h"
#include "archives/unrar/unrar.h"
#include "archives/zip/unzip.h"
#include "platform/files/freespace.h"

namespace lorvane::app::adapters {

namespace {

app::search::PassedOverReason PassedOverReasonOf(archives::TPassOverReason reason) {
    switch (reason) {
        case archives::TPassOverReason::poNoRoom: return app::search::PassedOverReason::MemberNoRoom;
        case archives::TPassOverReason::poTooLarge: return app::search::PassedOverReason::MemberTooLarge;
        case archives::TPassOverReason::poFileSizeLimit: return app::search::PassedOverReason::MemberFileSizeLimit;
        case archives::TPassOverReason::poDamaged: return app::search::PassedOverReason::MemberDamaged;
        case archives::TPassOverReason::poDataCut: return app::search::PassedOverReason::MemberCut;
        case archives::TPassOverReason::poWriteFailed: return app::search::PassedOverReason::MemberWriteFailed;
        case archives::TPassOverReason::poDamagedData: return app::search::PassedOverReason::MemberDamagedData;
        case archives::TPassOverReason::poNoSizes: return app::search::PassedOverReason::MemberNoSizes;
        case archives::TPassOverReason::poTooLargeWalkEnd: return app::search::PassedOverReason::MemberTooLargeWalkEnd;
        case archives::TPassOverReason::poWalkNoHeader: return app::search::PassedOverReason::ArchiveRestNoHeader;
        case archives::TPassOverReason::poWalkCut: return app::search::PassedOverReason::ArchiveRestCut;
        case archives::TPassOverReason::poRestDamaged: return app::search::PassedOverReason::ArchiveRestDamaged;
    }
    return app::search::PassedOverReason::MemberDamaged;
}

// The modification time a member gets from its stored date; nullopt when
// the date is unknown or cannot be set (the file then keeps the time it is
// written).
std::optional<int64_t> ModifiedTime(uint32_t dosDateTime) {
    time_t t = 0;
    if (dosDateTime == 0 || !archives::DosDateTimeToUnix(dosDateTime, t)) return std::nullopt;
    return static_cast<int64_t>(t);
}

}  // namespace

struct ArchiveComponents::State : archives::TArchiveNotifier {
    archives::TUnZip unZip1;
    archives::TUnRar unRar1;
    archives::TUnCab unCab1;

    // The search that runs the archive at hand: its window for prompts and
    // boxes, its pump and Stop.
    app::search::SearchHost* host = nullptr;
    const app::search::TSearchContext* context = nullptr;
    // Whether the phase would have searched a member at that path and date.
    std::function<bool(const std::string&, std::optional<int64_t>)> memberSearched;
    // One box of each kind per archive at most, the component's own damage
    // box and "Invalid password" counted apart: a damaged or wrongly keyed
    // archive would otherwise show one for every member, and a damaged
    // member must not hide that a password failed.
    bool damageBoxShown = false;
    bool passwordBoxShown = false;
    // The last prompt of this archive was cancelled: the component then
    // reports a failed password, which is no news to the user.
    bool promptCancelled = false;

    void Box(bool& shown, app::search::MessageKind kind, const std::string& caption, const std::string& text) {
        if (!host || shown) return;
        shown = true;
        host->ShowMessage(kind, caption, text);
    }

    // The ZIP component's own messages: a plain box under the program's title.
    void ShowMessage(const std::string& text) override {
        Box(damageBoxShown, app::search::MessageKind::Information, "Lorvane", text);
    }

    void AskPassword(const std::string& prompt, std::string& password, bool& tryAgain) {
        const std::optional<std::string> answer =
            host ? host->AskPassword(kPasswordCaption, prompt, password) : std::nullopt;
        if (answer) {
            password = *answer;
        } else {
            tryAgain = false;
            promptCancelled = true;
        }
    }

    void ReportBadPassword() {
        if (promptCancelled) return;
        Box(passwordBoxShown, app::search::MessageKind::Error, "Error", kInvalidPassword);
    }

    State() {
        for (archives::TUnBase* c : {static_cast<archives::TUnBase*>(&unZip1), static_cast<archives::TUnBase*>(&unRar1),
                                     static_cast<archives::TUnBase*>(&unCab1)}) {
            c->CpuType = archives::TCpuType::cptAuto;
            c->FileSpec = {"*.*"};
            c->Pump = [this, c] {
                if (!context) return;
                context->Pump();
                // A Stop pressed (or the window closed) while the messages
                // were handled ends the extraction at its next block.
                if (context->StopRequested() && !c->GetCancel()) c->SetCancel(true);
            };
            c->OnPassOver = [this](archives::TZipCommon& sender, const std::string& fileName,
                                   archives::TPassOverReason reason) {
                if (!context) return;
                // A member the phase would not have searched is no loss to
                // the result, and the notice would say what is not so; but
                // where the walk ended, the members after it are lost too.
                if (!archives::EndsWalk(reason) && memberSearched &&
                    !memberSearched(fileName, ModifiedTime(sender.PassOverDate())))
                    return;
                if (reason == archives::TPassOverReason::poWriteFailed) context->WriteFailed(sender.PassOverError());
                else context->PassedOver(PassedOverReasonOf(reason));
            };
        }
        unZip1.CreateStoredDirs = true;
        unZip1.PasswordAttempts = 1;
        unZip1.Notifier = this;
        unZip1.OnGetPassword = [this](archives::TZipCommon& sender, const std::string& fileName, std::string& password,
                                      bool& tryAgain) {
            AskPassword(ZipPasswordPrompt(fileName, sender.ArchiveFile()), password, tryAgain);
        };
        unZip1.OnError = [this](archives::TZipCommon&, const std::string&, const std::string&, const std::string&,
                                int code) {
            if (code == archives::E_INVALID_PASSWORD) ReportBadPassword();
        };
        unRar1.OnGetPassword = [this](archives::TZipCommon& sender, const std::string&, std::string& password,
                                      bool& tryAgain) {
            AskPassword(RarPasswordPrompt(sender.ArchiveFile()), password, tryAgain);
        };
        // No RAR password is ever tried (the RAR layer deciphers nothing), so
        // the RAR component's damaged-data code always means damaged data:
        // like the cabinet component, it has no error handler and shows
        // nothing.
    }
};

ArchiveComponents::ArchiveComponents() : s_(std::make_unique<State>()) {}
ArchiveComponents::~ArchiveComponents() = default;

void ArchiveComponents::Extract(const app::search::ArchiveJob& job, app::search::SearchHost& host) {
    archives::TUnBase* component = nullptr;
    switch (job.kind) {
        case app::search::ArchiveKind::Zip: component = &s_->unZip1; break;
        case app::search::ArchiveKind::Rar: component = &s_->unRar1; break;
        case app::search::ArchiveKind::Cab: component = &s_->unCab1; break;
        case app::search::ArchiveKind::None: break;
    }
    if (!component) return;
    s_->host = &host;
    s_->context = job.context;
    s_->memberSearched = job.memberSearched;
    s_->damageBoxShown = false;
    s_->passwordBoxShown = false;
    s_->promptCancelled = false;
    component->Budget.shareBytes = job.roomShare;
    component->Budget.roomAt = job.roomAt ? job.roomAt : archives::TRoomQuery(platform::RoomAboveReserve);
    try {
        component->SetArchiveFile(job.archivePath);
        component->SetExtractDir(job.extractDir);
        component->Extract();
    } catch (...) {
        // The components report through their events only.
    }
    s_->host = nullptr;
    s_->context = nullptr;
    s_->memberSearched = nullptr;
}

namespace {

std::string ExecutableFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    const std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

std::function<void(const app::search::ArchiveJob&, app::search::SearchHost&)> MakeArchiveExtractor() {
    // The program loads its layers at start-up; a caller that did not (a
    // command-line tool) gets them from the program's folder here.
    if (!archives::RarLibraryLoaded()) archives::LoadRarLibrary(ExecutableFolder());
    if (!archives::CabLibraryLoaded()) archives::LoadCabLibrary(ExecutableFolder());
    auto components = std::make_shared<ArchiveComponents>();
    return [components](const app::search::ArchiveJob& job, app::search::SearchHost& host) {
        components->Extract(job, host);
    };
}

}  // namespace lorvane::app::adapters
