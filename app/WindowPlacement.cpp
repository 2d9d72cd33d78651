#include "app/WindowPlacement.h"

#include <QSettings>
#include <QString>

#include "analysis/AnalysisRegistry.h"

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

bool WindowPlacement::Save(const std::filesystem::path& file) const {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // QSettings writes through a file beside the target and renames it over.
    QSettings settings(FileName(file), QSettings::IniFormat);
    settings.setValue(kGeometryKey, geometry);
    for (const AnalysisDescriptor* analysis : Analyses())
        settings.setValue(QString::fromStdString(analysis->placementKey),
                          openPanels.count(analysis->name) > 0);
    settings.setValue(kAnalysisWidthKey, analysisWidth);
    settings.setValue(kAnalysisHeightKey, analysisHeight);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace tz4870
