#include "app/WindowPlacement.h"

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryFile>
#include <string_view>

#include "analysis/AnalysisRegistry.h"
#include "platform/files/WholeFile.h"

namespace tz4870 {

namespace {

constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kAnalysisWidthKey = "window/analysisWidth";
constexpr const char* kAnalysisHeightKey = "window/analysisHeight";

QString FileName(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

}  // namespace

WindowPlacement WindowPlacement::Load(const std::filesystem::path& file) {
    WindowPlacement placement;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return placement;
    const QSettings settings(FileName(file), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return placement;
    placement.geometry = settings.value(kGeometryKey).toByteArray();
    for (const AnalysisDescriptor* analysis : Analyses()) {
        if (settings.value(QString::fromStdString(analysis->placementKey), false).toBool())
            placement.openPanels.insert(analysis->name);
    }
    placement.analysisWidth = settings.value(kAnalysisWidthKey, 0).toInt();
    placement.analysisHeight = settings.value(kAnalysisHeightKey, 0).toInt();
    return placement;
}

std::string WindowPlacement::Save(const std::filesystem::path& file) const {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // QSettings spells the keys and values as earlier versions read them,
    // but where it cannot make a file beside its target (a nearly full disk)
    // it writes over the target in place and empties it. So it writes a
    // scratch file, and the bytes then replace window.ini whole or not at all.
    QTemporaryFile scratch(QString::fromStdString((file.parent_path() / ".window.ini.XXXXXX").string()));
    if (!scratch.open()) return scratch.errorString().toStdString();
    QByteArray bytes;
    {
        QSettings settings(scratch.fileName(), QSettings::IniFormat);
        settings.setValue(kGeometryKey, geometry);
        for (const AnalysisDescriptor* analysis : Analyses())
            settings.setValue(QString::fromStdString(analysis->placementKey),
                              openPanels.count(analysis->name) > 0);
        settings.setValue(kAnalysisWidthKey, analysisWidth);
        settings.setValue(kAnalysisHeightKey, analysisHeight);
        settings.sync();
        if (settings.status() != QSettings::NoError) return "the settings could not be written";
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly)) return written.errorString().toStdString();
    bytes = written.readAll();
    if (bytes.isEmpty()) return "the settings could not be written";
    return WriteWholeFile(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tz4870
