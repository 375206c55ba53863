/*
 * Keeps a report's records in memory as rows of field values, one value per field, in the order of
 * the field definitions. A record is built in `edit_`: Append fills it with empty values, SetField
 * and SetRichField cut each value to its field's size, and Post moves it into `records_` or Cancel
 * drops it. So calls run Open, then Append, the Set calls and Post or Cancel for each record.
 * Close and Empty also drop a record that is still being built.
 */
#include "platform/report/memtable.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace lorvane::platform::report {
namespace {

// Room is taken a thousand records at a time.
constexpr size_t kGrowBy = 1000;

}  // namespace

// A negative size counts as 0. With size 3 and "ab" plus a surrogate pair, the cut at 3 would land
// after the high surrogate, so it moves back to 2 and leaves "ab". A run at offset 1 of length 5
// then shrinks to length 1, and a run at offset 2 is dropped.
TFieldValue CutToSize(QString text, std::vector<TRichRun> runs, int size) {
    const int limit = std::max(size, 0);
    if (text.size() > limit) {
        int cut = limit;
        if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
        text.truncate(cut);
    }
    const int len = static_cast<int>(text.size());
    std::vector<TRichRun> kept;
    for (TRichRun r : runs) {
        // Runs with a negative offset, no length, or a start at or past the end are dropped.
        if (r.offset < 0 || r.length <= 0 || r.offset >= len) continue;
        r.length = std::min(r.length, len - r.offset);
        kept.push_back(r);
    }
    return TFieldValue{std::move(text), std::move(kept)};
}

TMemTable::TMemTable(std::string name, std::vector<TFieldDef> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {}

int TMemTable::FieldIndex(const std::string& field) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name == field) return static_cast<int>(i);
    }
    // Names are matched exactly, and when two fields share a name the first one wins.
    throw std::out_of_range(name_ + ": field '" + field + "' not found");
}

void TMemTable::Open() { active_ = true; }

void TMemTable::Close() {
    active_ = false;
    editing_ = false;
    edit_.clear();
}

void TMemTable::Empty() {
    records_.clear();
    records_.shrink_to_fit();
    editing_ = false;
    edit_.clear();
}

void TMemTable::Append() {
    if (!active_) throw std::logic_error(name_ + ": cannot append to a closed table");
    // There is one empty value per field, so the indices from FieldIndex address the record
    // directly.
    edit_.assign(fields_.size(), TFieldValue{});
    editing_ = true;
}

std::vector<TFieldValue>& TMemTable::Editing(const char* what) {
    if (!active_) throw std::logic_error(name_ + ": cannot " + what + " on a closed table");
    if (!editing_) throw std::logic_error(name_ + ": cannot " + what + " without Append");
    return edit_;
}

void TMemTable::SetField(const std::string& field, const QString& value) {
    std::vector<TFieldValue>& rec = Editing("set a field");
    const int i = FieldIndex(field);
    rec[static_cast<size_t>(i)] = CutToSize(value, {}, fields_[static_cast<size_t>(i)].size);
}

void TMemTable::SetRichField(const std::string& field, const QString& text, std::vector<TRichRun> runs) {
    std::vector<TFieldValue>& rec = Editing("set a field");
    const int i = FieldIndex(field);
    const TFieldDef& def = fields_[static_cast<size_t>(i)];
    // Runs given for a plain String field are discarded.
    if (def.kind != TFieldKind::RichText) runs.clear();
    rec[static_cast<size_t>(i)] = CutToSize(text, std::move(runs), def.size);
}

void TMemTable::Post() {
    std::vector<TFieldValue>& rec = Editing("post");
    // When the vector is full, room for kGrowBy more records is reserved before the push.
    if (records_.size() == records_.capacity()) records_.reserve(records_.size() + kGrowBy);
    records_.push_back(std::move(rec));
    edit_.clear();
    editing_ = false;
}

void TMemTable::Cancel() {
    edit_.clear();
    editing_ = false;
}

const TFieldValue& TMemTable::Value(size_t record, const std::string& field) const {
    // at() throws std::out_of_range for a record number past RecordCount.
    return records_.at(record).at(static_cast<size_t>(FieldIndex(field)));
}

}  // namespace lorvane::platform::report
