// A small in-memory table of string records: the data a report runs over.
// Every field has a size in characters and a value longer than that is cut
// when it is stored, as the reports' data sets expect. A rich-text field
// also carries the formatted runs of its text; runs past the cut go with it.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace lorvane::platform::report {

// A formatted run of a rich-text value, in UTF-16 code units.
struct TRichRun {
    int offset = 0;
    int length = 0;
    bool bold = true;
    bool highlight = false;  // yellow background
};

struct TFieldValue {
    QString text;
    std::vector<TRichRun> runs;
};

enum class TFieldKind { String, RichText };

struct TFieldDef {
    std::string name;
    int size = 0;
    TFieldKind kind = TFieldKind::String;
};

class TMemTable {
public:
    TMemTable(std::string name, std::vector<TFieldDef> fields);

    const std::string& Name() const { return name_; }
    const std::vector<TFieldDef>& Fields() const { return fields_; }
    // Throws std::out_of_range for a field the table does not have.
    int FieldIndex(const std::string& field) const;

    // Opening an open table and closing a closed one do nothing. Closing
    // keeps the records; Empty removes them.
    void Open();
    void Close();
    bool Active() const { return active_; }
    void Empty();

    // Append starts a new record; the Set calls fill it and Post stores it.
    // Each throws std::logic_error when the table is closed or (Set, Post)
    // no record is being appended.
    void Append();
    void SetField(const std::string& field, const QString& value);
    void SetRichField(const std::string& field, const QString& text, std::vector<TRichRun> runs);
    void Post();
    void Cancel();

    size_t RecordCount() const { return records_.size(); }
    const TFieldValue& Value(size_t record, const std::string& field) const;
    QString Text(size_t record, const std::string& field) const { return Value(record, field).text; }

private:
    std::vector<TFieldValue>& Editing(const char* what);

    std::string name_;
    std::vector<TFieldDef> fields_;
    std::vector<std::vector<TFieldValue>> records_;
    std::vector<TFieldValue> edit_;
    bool editing_ = false;
    bool active_ = false;
};

// Cuts a value to `size` characters and drops or shortens the runs that
// reach past the end. A surrogate pair is never split.
TFieldValue CutToSize(QString text, std::vector<TRichRun> runs, int size);

}  // namespace lorvane::platform::report
