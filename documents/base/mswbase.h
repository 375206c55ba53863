// The base of every word-processing reader. Callers set FileName, call
// Execute and read Lines; a failed load raises EDocumentError (or another
// std::exception from a lower layer) and Execute lets it through.
//
// A reader is reused for many files: every parse begins with Clear, so a
// load that fails before the parse begins leaves Lines as the previous load
// left them, and one that fails during the parse leaves the lines added so
// far.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "documents/base/widestrings.h"

namespace lorvane::documents {

enum class TMSTextFormating { tfPlainText, tfRTF, tfHTML };

enum TLVWParseItem : uint8_t {
    wpiText = 1u << 0,
    wpiVBA = 1u << 1,
    wpiPictures = 1u << 2,
    wpiSummaryInformation = 1u << 3,
};
using TLVWParseItems = uint8_t;  // a set of TLVWParseItem bits

enum class TLVWordSysChar {
    scUnknown,
    scRowEnd,
    scColumnEnd,
    scParagraphEnd,
    scFieldBegin,
    scFieldMiddle,
    scFieldEnd,
    scTime,
    scDateTimePicture,
    scHyperlink,
    scTOC,
    scTOC_From_Range,
    scPage,
    scNumPages,
    scEmbed,
    scEditTime,
    scSpeicherdat,
    scDateIName,
    scTextField,
    scFieldAttributes,
    scIncludePicture,
    scEndOfPage,
};

class TMSWBaseDocument;

using TNotifyEvent = std::function<void(TMSWBaseDocument& sender)>;
using TMSWTextChange = std::function<void(TMSWBaseDocument& sender, std::u16string& text)>;
using TMSWordConvertSysCharEvent = std::function<void(TMSWBaseDocument& sender, TLVWordSysChar sysChar,
                                                      const std::u16string& value, std::u16string& result)>;

class TMSWBaseDocument {
public:
    TMSWBaseDocument() = default;
    virtual ~TMSWBaseDocument() = default;
    TMSWBaseDocument(const TMSWBaseDocument&) = delete;
    TMSWBaseDocument& operator=(const TMSWBaseDocument&) = delete;

    static constexpr const char* About = "1.40";

    // The path is kept as given (native bytes); it is never put through a
    // code page or cut.
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value);

    // OnBeforeExecute, LoadFromFile(FileName), OnAfterExecute. Nothing is
    // caught: on failure OnAfterExecute is not fired.
    void Execute();

    TWideStrings Lines;

    // The text one document yields (every list, each line with its CR LF)
    // stops at this many characters: a few kilobytes of compressed XML can
    // stand for gigabytes of text. What came before the bound is kept.
    static constexpr size_t kMaxTextChars = size_t{64} << 20;
    size_t MaxTextChars = kMaxTextChars;
    // A part of the container read whole stops at the lower of this and
    // the ZIP reader's own bound (lowered by tests).
    uint64_t MaxPartSize = UINT64_MAX;
    // Characters the text may still take.
    size_t TextRoom() const { return MaxTextChars - std::min(textChars_, MaxTextChars); }
    // The bound was reached: readers stop reading.
    bool TextFull() const { return textFull_; }

    TMSTextFormating TextFormating = TMSTextFormating::tfPlainText;
    int32_t MaxTextLength = 0;
    TLVWParseItems ParseItems = wpiText | wpiSummaryInformation;
    bool ConvertSysCharacters = true;

    TMSWordConvertSysCharEvent OnConvertSysChar;
    TNotifyEvent OnBeforeExecute;
    TNotifyEvent OnAfterExecute;
    TMSWTextChange OnBeforeText;
    TMSWTextChange OnAfterText;

    // Empties Lines and clears the text-limit flag and the count of text.
    virtual void Clear();
    // Appends `text` to `list` as one entry (also when empty), as far as
    // the text's room goes.
    virtual void AddText(const std::u16string& text, TWideStrings& list);
    // Parses an open container stream; the base only clears.
    virtual void ParseStream(std::istream& stream);
    // Raises EDocumentError "File %s is not found." when no such file
    // exists; the overrides then open the file and parse it.
    virtual void LoadFromFile(const std::string& fileName);
    virtual bool IsEncrypted() { return false; }

    // The texts placed before and after the document text: empty for plain
    // text, then offered to OnBeforeText / OnAfterText.
    std::u16string GetTextHeader();
    std::u16string GetTextFooter();

protected:
    bool HasParseItem(TLVWParseItem item) const { return (ParseItems & item) != 0; }

    bool textLimitReached_ = false;

private:
    size_t textChars_ = 0;
    bool textFull_ = false;
    std::string fileName_;
};

// True when `path` names an existing file that is not a folder.
bool DocumentFileExists(const std::string& path);

}  // namespace lorvane::documents
