/*
 * Reads and writes the window's remembered state as an INI file, falling back to defaults for what
 * is missing or out of range. Load and Save share the key names and the registry's list of
 * analyses, so a key changed for one changes for both. Board serials become group names through
 * GroupOf and come back through SerialOf, which must stay exact inverses. Save lets QSettings
 * write a scratch file first and then passes its bytes to WriteWholeFile.
 */
#include "app/WindowPlacement.h"

#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <cmath>
#include <optional>
#include <string_view>

#include "analysis/AnalysisRegistry.h"
#include "platform/files/WholeFile.h"

namespace tz4870 {

namespace {

constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kAnalysisWidthKey = "window/analysisWidth";
constexpr const char* kAnalysisHeightKey = "window/analysisHeight";
constexpr const char* kBoardsGroup = "boards";
constexpr const char* kRefVoltageKey = "refVoltage";
constexpr const char* kBinWidthKey = "binWidth";
constexpr const char* kPublishOnKey = "publishing/on";
constexpr const char* kPublishAddressKey = "publishing/address";
constexpr const char* kPublishCaFileKey = "publishing/caFile";
constexpr const char* kPublishPasswordFileKey = "publishing/passwordFile";

// Compares ASCII ranges rather than asking the locale, so a byte of a multi-byte UTF-8 character
// is escaped wherever the program runs. '%' must stay out of this set, because it starts an
// escape.
bool IsSafe(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// A serial "AB/1" gives "AB%2F1": '/' is 0x2F, and left bare it would split the group in two.
QString GroupOf(const std::string& serial) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string group;
    for (const char c : serial) {
        if (IsSafe(c)) {
            group += c;
            continue;
        }
        // Made unsigned first, as a char above 0x7F may be negative and would then index outside
        // kHex.
        const auto byte = static_cast<unsigned char>(c);
        group += '%';
        group += kHex[byte >> 4];
        group += kHex[byte & 0xF];
    }
    return QString::fromStdString(group);
}

// Takes upper case only, as GroupOf writes it. "%2f" is therefore refused, and "%2F" stays the one
// spelling of '/'.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// None for a group no serial gives (one edited by hand).
std::optional<std::string> SerialOf(const QString& group) {
    const std::string text = group.toStdString();
    std::string serial;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsSafe(text[i])) {
            serial += text[i];
            continue;
        }
        // An escape needs three characters from the '%' on: "AB%2" has two left at that point and
        // gives no serial.
        if (text[i] != '%' || text.size() - i < 3) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char byte = static_cast<char>(high * 16 + low);
        // A safe character is never escaped: each serial has one group.
        if (IsSafe(byte)) return std::nullopt;
        serial += byte;
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    if (serial.empty()) return std::nullopt;
    return serial;
}

QString FileName(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

}  // namespace

WindowPlacement WindowPlacement::Load(const std::filesystem::path& file) {
    WindowPlacement placement;
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreachable file also gives the defaults.
    if (!std::filesystem::is_regular_file(file, error)) return placement;
    QSettings settings(FileName(file), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return placement;
    placement.geometry = settings.value(kGeometryKey).toByteArray();
    for (const AnalysisDescriptor* analysis : Analyses()) {
        if (settings.value(QString::fromStdString(analysis->placementKey), false).toBool())
            placement.openPanels.insert(analysis->name);
    }
    placement.analysisWidth = settings.value(kAnalysisWidthKey, 0).toInt();
    placement.analysisHeight = settings.value(kAnalysisHeightKey, 0).toInt();
    settings.beginGroup(kBoardsGroup);
    for (const QString& board : settings.childGroups()) {
        const auto serial = SerialOf(board);
        if (!serial) continue;
        BoardSettings kept;
        bool ok = false;
        // A missing or non-numeric value clears ok, and refVoltage keeps its default. The finite
        // test and both limits guard against a hand-edited number.
        const double reference = settings.value(board + '/' + kRefVoltageKey).toDouble(&ok);
        if (ok && std::isfinite(reference) && reference >= BoardSettings::kLeastRefVoltage &&
            reference <= BoardSettings::kMostRefVoltage)
            kept.refVoltage = reference;
        // A missing width reads as 1; 0, a negative number or text leaves the default in place.
        const int width = settings.value(board + '/' + kBinWidthKey, 1).toInt(&ok);
        if (ok && width >= 1) kept.binWidth = width;
        // The board is entered even when both of its values were refused, then with default
        // settings.
        placement.boards[*serial] = kept;
    }
    settings.endGroup();
    placement.publishOn = settings.value(kPublishOnKey, false).toBool();
    placement.publishing.url = settings.value(kPublishAddressKey).toString().toStdString();
    placement.publishing.caFile = settings.value(kPublishCaFileKey).toString().toStdString();
    placement.publishing.passwordFile = settings.value(kPublishPasswordFileKey).toString().toStdString();
    return placement;
}

std::string WindowPlacement::Save(const std::filesystem::path& file) const {
    std::error_code error;
    // A failure here is not reported on its own: without the folder the scratch file cannot be
    // opened, and that error is returned.
    std::filesystem::create_directories(file.parent_path(), error);
    // QSettings spells the keys and values as earlier versions read them,
    // but where it cannot make a file beside its target (a nearly full disk)
    // it writes over the target in place and empties it. So it writes a
    // scratch file, and the bytes then replace window.ini whole or not at all.
    QTemporaryFile scratch(QString::fromStdString((file.parent_path() / ".window.ini.XXXXXX").string()));
    // QTemporaryFile removes the scratch file when it is destroyed, so each return below cleans up
    // after itself.
    if (!scratch.open()) return scratch.errorString().toStdString();
    QByteArray bytes;
    {
        // The block ends the life of this QSettings before the file is read back, so nothing of it
        // is still waiting to be written.
        QSettings settings(scratch.fileName(), QSettings::IniFormat);
        settings.setValue(kGeometryKey, geometry);
        for (const AnalysisDescriptor* analysis : Analyses())
            settings.setValue(QString::fromStdString(analysis->placementKey),
                              openPanels.count(analysis->name) > 0);
        settings.setValue(kAnalysisWidthKey, analysisWidth);
        settings.setValue(kAnalysisHeightKey, analysisHeight);
        settings.beginGroup(kBoardsGroup);
        for (const auto& [serial, kept] : boards) {
            // SerialOf never yields an empty serial, so such an entry could not be loaded again.
            if (serial.empty()) continue;
            settings.beginGroup(GroupOf(serial));
            // An unset reference writes no key, which Load reads back as unset.
            if (kept.refVoltage) settings.setValue(kRefVoltageKey, *kept.refVoltage);
            settings.setValue(kBinWidthKey, kept.binWidth);
            settings.endGroup();
        }
        settings.endGroup();
        settings.setValue(kPublishOnKey, publishOn);
        settings.setValue(kPublishAddressKey, QString::fromStdString(publishing.url));
        settings.setValue(kPublishCaFileKey, QString::fromStdString(publishing.caFile));
        settings.setValue(kPublishPasswordFileKey, QString::fromStdString(publishing.passwordFile));
        // Forces the write now, since status can tell of a write error only once it has been
        // tried.
        settings.sync();
        if (settings.status() != QSettings::NoError) return "the settings could not be written";
    }
    // Opened afresh by name, because QSettings may have put a new file in place of the one scratch
    // still holds open.
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly)) return written.errorString().toStdString();
    bytes = written.readAll();
    // The keys above are always set, so an empty file means that the write failed, and it must not
    // replace the old settings.
    if (bytes.isEmpty()) return "the settings could not be written";
    return WriteWholeFile(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tz4870
