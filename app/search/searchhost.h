// What a search asks of the window (or of a test or the benchmark): message
// pumping, the status line, message boxes, password prompts and the rows.
// Every method has a do-nothing default.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/search/resultrow.h"

namespace lorvane::app::search {

struct SearchRequest;

enum class MessageKind {
    Error,        // error icon, OK
    Information,  // information icon, OK
};

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // Handle pending window events (the Stop button acts only here).
    virtual void PumpMessages() {}
    // Show a status-line text and redraw it at once.
    virtual void ShowStatus(const std::string& /*text*/) {}
    // A modal message box.
    virtual void ShowMessage(MessageKind /*kind*/, const std::string& /*caption*/, const std::string& /*text*/) {}
    // The search passed validation and starts: show Stop over Search, the
    // hourglass, add the text to the history, clear both lists.
    virtual void SearchStarting(const SearchRequest& /*request*/) {}
    // A row was appended to the results (index = its position).
    virtual void RowAdded(const TResultRow& /*row*/, size_t /*index*/) {}
    // All walks are done and the summary is on the status line: hide Stop,
    // normal cursor. The end-of-search message box (if any) follows.
    virtual void SearchEnding() {}
    // An input box; nullopt for Cancel.
    virtual std::optional<std::string> AskPassword(const std::string& /*caption*/, const std::string& /*prompt*/,
                                                   const std::string& /*initial*/) {
        return std::nullopt;
    }
};

}  // namespace lorvane::app::search
