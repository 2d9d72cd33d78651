/*
 * Each command puts up a file dialog, then moves samples between the session's display and a file
 * on disk. Saving and loading pass the answer through TakeDataPath, which updates the window's
 * path by reference so that the next dialog starts there; the CSV export starts in that folder but
 * leaves the path alone. Samples are copied out of the session only after the dialog closes.
 * Failures from the data file code arrive as exceptions and end in a message box, while a
 * cancelled dialog ends the command quietly.
 */
#include "app/DataFileCommands.h"

#include <QString>
#include <sstream>

#include "analysis/SamplesCsv.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/DataFileWriter.h"
#include "datafiles/NextFreeName.h"
#include "platform/files/Files.h"
#include "platform/text/Utf8.h"
#include "platform/files/WholeFile.h"
#include "platform/shell/Shell.h"
#include "prefs/PreferenceTable.h"

namespace tz4870 {

namespace {

constexpr const char* kDataFilter = "ADC Files (*.adc)|*.adc|All Files (*.*)|*.*||";

std::wstring FromDialog(const std::string& utf8) {
    return QString::fromStdString(utf8).toStdWString();
}

}  // namespace

// Takes the request by value, so the owner and overwrite question set here never reach the
// caller's copy. Callers take an empty result as a cancelled dialog and do nothing.
std::optional<std::string> DataFileCommands::Ask(FileDialogRequest request, bool saving) {
    request.owner = ShellOwner{&window};
    request.confirmOverwrite = saving;
    return saving ? shell.SaveFileDialog(request) : shell.OpenFileDialog(request);
}

// Returns the path even when the preferences refuse it: the current save or load goes ahead, and
// only dataPath keeps its old value. The path is made absolute before it is stored, because a
// relative one would depend on the working folder of the next start.
std::wstring DataFileCommands::TakeDataPath(const std::string& chosen) {
    const std::wstring path = Files::AbsolutePath(FromDialog(chosen));
    if (const auto problem = PreferenceTable::PathProblem(&Preferences::dataPath, path)) {
        shell.ShowMessageBox(
            {ShellOwner{&window}, "Data Files",
             "The path of this file will not be remembered for the next start: " + *problem + ".",
             ShellButtons::Ok, ShellIcon::Information});
    } else {
        dataPath = path;
    }
    return path;
}

void DataFileCommands::ShowError(const char* caption, const std::string& text) {
    shell.ShowMessageBox({ShellOwner{&window}, caption, text, ShellButtons::Ok, ShellIcon::Error});
}

// The chosen path is remembered before anything is written, so it stays remembered even if the
// write then fails.
void DataFileCommands::OnSaveData(double refVoltage) {
    const std::filesystem::path current = Files::NativePath(dataPath);
    FileDialogRequest request;
    request.defaultExtension = "adc";
    // Proposes a name derived from the last file rather than that file itself, whereas loading
    // proposes the remembered file.
    request.initialName = NextFreeName(current).string();
    request.initialFolder = Files::DialogFolder(current);
    request.filter = kDataFilter;
    const auto chosen = Ask(request, true);
    if (!chosen) return;
    const std::wstring path = TakeDataPath(*chosen);

    // The count and the copy agree while a collection adds samples.
    const DisplaySnapshot snapshot = session.Snapshot();
    const BoardInfo& board = session.Board();
    const DataFileHeader header = DataFileHeader::ForSave(board.partName, board.resolutionBits, refVoltage,
                                                          board.spanFactor, snapshot.count);
    try {
        WriteDataFile(Files::NativePath(path), header, snapshot.samples);
    } catch (const DataFileError& error) {
        ShowError("Error saving data", error.what());
    }
}

std::optional<LoadedData> DataFileCommands::OnLoadData() {
    FileDialogRequest request;
    request.defaultExtension = "adc";
    request.initialName = Files::NativePath(dataPath).string();
    request.initialFolder = Files::DialogFolder(Files::NativePath(dataPath));
    request.filter = kDataFilter;
    const auto chosen = Ask(request, false);
    if (!chosen) return std::nullopt;
    return LoadData(*chosen);
}

// The data path is updated before the file is opened, so a file that fails to load is still
// remembered.
std::optional<LoadedData> DataFileCommands::LoadData(const std::string& chosen) {
    // A name that is not UTF-8 (made on a system in another encoding) is
    // opened by its bytes, shown with U+FFFD, and not remembered: the
    // preferences file keeps Unicode text only.
    const bool unicode = Utf8FromWide(WideFromUtf8(chosen)) == chosen;
    // For a name such as "caf" followed by the lone byte E9, the round trip yields EF BF BD in
    // place of E9, the comparison fails and the raw bytes are used. The error_code overload keeps
    // absolute from throwing.
    std::error_code ignored;
    const std::filesystem::path path =
        unicode ? Files::NativePath(TakeDataPath(chosen)) : std::filesystem::absolute(chosen, ignored);
    // Declared outside the try block because its counts go into the result after the codes are on
    // display.
    LoadedCodes loaded;
    try {
        // Read before the display is taken: a run adds its samples to the
        // display meanwhile and must not wait for the file.
        loaded = LoadDataFile(path, session.DisplayCapacity());
        session.FillDisplay([&](SampleWindow& window) {
            window.SetCapacity(loaded.capacity);
            for (const std::int32_t code : loaded.codes) window.AddSample(code);
        });
    } catch (const DataFileFormatError& error) {
        // A format error gets a box without an icon, unlike the other file errors below.
        shell.ShowMessageBox(
            {ShellOwner{&window}, "Error reading data", error.what(), ShellButtons::Ok, ShellIcon::None});
        return std::nullopt;
    } catch (const DataFileError& error) {
        ShowError("Error reading data", error.what());
        return std::nullopt;
    }
    return LoadedData{Recording::FromHeader(path), path.filename().string(), loaded.counts};
}

// The samples and their times come from one snapshot, so they belong together even while a run is
// adding more. The whole text is built in memory before the file is touched.
void DataFileCommands::OnExportCsv(DisplayUnits units, double scale) {
    FileDialogRequest request;
    request.defaultExtension = "csv";
    request.initialName = "samples.csv";
    request.initialFolder = Files::NativePath(dataPath).parent_path().string();
    request.filter = "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";
    const auto chosen = Ask(request, true);
    if (!chosen) return;

    const DisplaySnapshot snapshot = session.TimedSnapshot();
    std::ostringstream csv;
    WriteSamplesCsv(csv, snapshot.samples, snapshot.stamps, scale, UnitOption(units));
    // This writer reports failure through its returned text, empty on success, so no exception
    // handler is needed for it here.
    const std::string problem = WriteWholeFile(Files::NativePath(FromDialog(*chosen)), csv.str());
    if (!problem.empty())
        ShowError("Export CSV", "The samples could not be written to " + *chosen + ": " + problem + ".");
}

}  // namespace tz4870
