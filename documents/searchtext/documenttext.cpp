/*
 * Reads the lines of a document with the reader for its kind and joins them into one ANSI text,
 * returning true when the reader ran through.
 */
#include "searchtext/documenttext.h"

#include <exception>

#include "readers/docxreader.h"
#include "readers/epubreader.h"
#include "readers/odtreader.h"

namespace documents {

bool ReadDocumentText(const std::string& path, search::DocumentKind kind, std::string& text) {
    // Cleared first, so a failed read never leaves the caller's old content.
    text.clear();
    try {
        switch (kind) {
            case search::DocumentKind::Docx: {
                TMSWordXDocument reader;
                reader.SetFileName(path);
                reader.Execute();
                text = reader.Lines.GetAnsiText();
                return true;
            }
            case search::DocumentKind::Odt: {
                TOpenOfficeTextDocument reader;
                reader.SetFileName(path);
                reader.Execute();
                text = reader.Lines.GetAnsiText();
                return true;
            }
            case search::DocumentKind::Epub: {
                TLVWEPub reader;
                reader.SetFileName(path);
                reader.Execute();
                text = reader.Lines.GetAnsiText();
                return true;
            }
        }
    } catch (const std::exception&) {
        // An unreadable document is searched as an empty text.
    }
    // Reached when a reader throws a std::exception or the kind matches no case; both leave text
    // empty and return false.
    text.clear();
    return false;
}

}  // namespace documents
