/*
 * Keeps settings in an INI file through QSettings, each value stored as text carrying a type
 * prefix under the group "Dunmarsh". Readers check the prefix and return nullopt for a missing
 * value, a prefix of another type or an unparsable number, so callers fall back to their defaults.
 * Writes stay pending in QSettings until Flush or the destructor syncs them to disk.
 */
#include "platform/settings/settingsstore.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>

#include "platform/text/cp1252.h"

namespace lorvane::platform {
namespace {

// Value texts: "dword:<decimal>", "sz:<utf-8 text>", "sx:<hex bytes>".
const QString kDword = QStringLiteral("dword:");
const QString kText = QStringLiteral("sz:");
const QString kBytes = QStringLiteral("sx:");

QString Key(const std::string& name) {
    // QSettings treats '/' and '\' as group separators; value names here are
    // flat, so keep them literal.
    QString k = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // "a/b\c" becomes "Dunmarsh/a_b_c", so "a/b" and "a_b" name the same value.
    k.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("Dunmarsh/") + k;
}

}  // namespace

SettingsStore::SettingsStore(const std::string& path)
    : path_(path), settings_(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat)) {}

// Errors of this last sync go unreported; Flush is the way to learn whether the file was written.
SettingsStore::~SettingsStore() { settings_->sync(); }

std::string SettingsStore::DefaultPath() {
    const char* dir = std::getenv("LORVANE_CONFIG_DIR");
    QString base;
    // An empty variable counts as unset.
    if (dir != nullptr && *dir != '\0') {
        base = QString::fromLocal8Bit(dir);
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Used when Qt reports no configuration location.
        if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    }
    return (base + QStringLiteral("/Dunmarsh.ini")).toStdString();
}

std::optional<int32_t> SettingsStore::ReadInteger(const std::string& name) const {
    const QVariant v = settings_->value(Key(name));
    if (!v.isValid()) return std::nullopt;
    const QString s = v.toString();
    // A value written by WriteString ("sz:" or "sx:") reads as missing here.
    if (!s.startsWith(kDword)) return std::nullopt;
    bool ok = false;
    const qlonglong n = s.mid(kDword.size()).toLongLong(&ok);
    // Values that parse but exceed 32 bits, such as "dword:4294967296", read as missing rather
    // than being truncated.
    if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(n);
}

std::optional<std::string> SettingsStore::ReadString(const std::string& name) const {
    const QVariant v = settings_->value(Key(name));
    if (!v.isValid()) return std::nullopt;
    const QString s = v.toString();
    if (s.startsWith(kText)) return s.mid(kText.size()).toStdString();
    if (s.startsWith(kBytes)) {
        // The hex digits go back to the exact bytes WriteString stored, so Windows-1252 text
        // returns unchanged.
        const QByteArray bytes = QByteArray::fromHex(s.mid(kBytes.size()).toLatin1());
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return std::nullopt;
}

std::optional<bool> SettingsStore::ReadBool(const std::string& name) const {
    const auto n = ReadInteger(name);
    if (!n) return std::nullopt;
    // Any non-zero integer, such as "dword:2", reads as true.
    return *n != 0;
}

void SettingsStore::WriteInteger(const std::string& name, int32_t value) {
    settings_->setValue(Key(name), kDword + QString::number(value));
}

void SettingsStore::WriteString(const std::string& name, const std::string& value) {
    // Invalid UTF-8 such as the single byte 0xE9 is stored as "sx:e9".
    if (IsValidUtf8(value)) {
        settings_->setValue(Key(name), kText + QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    } else {
        const QByteArray raw(value.data(), static_cast<qsizetype>(value.size()));
        settings_->setValue(Key(name), kBytes + QString::fromLatin1(raw.toHex()));
    }
}

void SettingsStore::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

// True for a value of any type, even one the Read methods would reject as missing.
bool SettingsStore::ValueExists(const std::string& name) const { return settings_->contains(Key(name)); }

void SettingsStore::DeleteValue(const std::string& name) { settings_->remove(Key(name)); }

bool SettingsStore::Flush() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace lorvane::platform
