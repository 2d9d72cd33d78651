#include "app/WindowPlacement.h"

#include <QSettings>
#include <QString>

namespace tz4870 {

namespace {

constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kNoisePanelKey = "window/noisePanelOpen";
constexpr const char* kLinearityPanelKey = "window/linearityPanelOpen";
constexpr const char* kSinePanelKey = "window/sinePanelOpen";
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
    placement.noisePanelOpen = settings.value(kNoisePanelKey, false).toBool();
    placement.linearityPanelOpen = settings.value(kLinearityPanelKey, false).toBool();
    placement.sinePanelOpen = settings.value(kSinePanelKey, false).toBool();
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
    settings.setValue(kNoisePanelKey, noisePanelOpen);
    settings.setValue(kLinearityPanelKey, linearityPanelOpen);
    settings.setValue(kSinePanelKey, sinePanelOpen);
    settings.setValue(kAnalysisWidthKey, analysisWidth);
    settings.setValue(kAnalysisHeightKey, analysisHeight);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace tz4870
