/*
 * Owns the controller link and the life of the threads that use it. A link comes from a direct
 * search or from the background one, which leaves it in foundLink; Adopt then makes it the
 * session's link and records its board. The search thread is joined before foundLink is read or
 * replaced. Collection and logging are steered by flags, and stopping means clearing a flag and
 * polling until workerRunning drops. Display readers copy what they need under captureMutex.
 */
#include "session/CaptureSession.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "acquisition/CollectionWorker.h"
#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "acquisition/PartCoding.h"
#include "datafiles/DataFileHints.h"
#include "platform/usb/PollingUsbDriver.h"

namespace tz4870 {

namespace {

std::shared_ptr<PollingUsbDriver> Polling(std::shared_ptr<UsbDriver> driver) {
    // A driver that already polls is used as it is, so it is not wrapped twice.
    if (auto polling = std::dynamic_pointer_cast<PollingUsbDriver>(driver)) return polling;
    return std::make_shared<PollingUsbDriver>(std::move(driver));
}

}  // namespace

CaptureSession::CaptureSession(std::shared_ptr<UsbDriver> usbDriver, WorkerErrorSink& errors)
    : driver(Polling(std::move(usbDriver))), errors(errors) {}

CaptureSession::~CaptureSession() {
    // The worker uses this object, so it has to finish before the members go. The search thread is
    // joined as well, because destroying a joinable std::thread terminates the process.
    collecting = false;
    logging = false;
    while (workerRunning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WaitForSearch();
}

std::unique_ptr<DataCapture> CaptureSession::NewLink(bool fullSearch) {
    WaitForSearch();
    // A link the background search left behind is handed over without probing again, whatever
    // fullSearch says.
    if (foundLink) return std::move(foundLink);
    return Search(fullSearch);
}

void CaptureSession::StartSearch() {
    if (searching || dataCapture) return;
    // A finished thread stays joinable until joined, and assigning a new thread over a joinable
    // one terminates the process.
    WaitForSearch();
    if (foundLink) return;
    // Set before the thread starts; set afterwards, it could overwrite the thread's own clearing
    // and leave the session searching forever.
    searching = true;
    try {
        searchThread = std::thread([this] {
            try {
                foundLink = Search(false);
            } catch (...) {
                // No controller answered; the next search tries again.
            }
            searching = false;
        });
    } catch (const std::system_error&) {
        searching = false;
    }
}

std::unique_ptr<DataCapture> CaptureSession::TakeFoundLink() {
    // Returns at once while the search runs. After that the join is brief, as clearing the flag is
    // the thread's last step.
    if (searching) return nullptr;
    WaitForSearch();
    return std::move(foundLink);
}

void CaptureSession::WaitForSearch() {
    if (searchThread.joinable()) searchThread.join();
}

std::unique_ptr<DataCapture> CaptureSession::Search(bool fullSearch) {
    if (fullSearch) driver->ForgetFailures();
    driver->BeginSearch();
    try {
        // EndSearch is called on both outcomes to match BeginSearch, and the exception still
        // reaches the caller.
        auto link = std::make_unique<DataCapture>(driver);
        driver->EndSearch(true);
        return link;
    } catch (...) {
        driver->EndSearch(false);
        throw;
    }
}

Recording Recording::FromHeader(const std::filesystem::path& path) {
    const DataFileHints hints = DataFileHints::Read(path);
    const auto coding = PartCoding::For(hints.partName, L"");
    Recording recording;
    if (!hints.partName.empty()) recording.board.partName = hints.partName;
    recording.board.partCode = coding ? coding->partCode : recording.board.partCode;
    // The header's own figure comes first, then the one known for the part name, then the default.
    // A header without bits, for a part without a known coding, gives 12.
    recording.board.resolutionBits = hints.bits.value_or(coding ? coding->resolutionBits : 12);
    recording.board.spanFactor = hints.spanFactor.value_or(coding ? coding->spanFactor : 1.0);
    recording.refVoltage = hints.refVoltage.value_or(4.096);
    return recording;
}

void CaptureSession::OpenLink(bool fullSearch) {
    Adopt(NewLink(fullSearch));
}

void CaptureSession::Adopt(std::unique_ptr<DataCapture> link) {
    // Read before the move, which leaves link null. The lock covers just the exchange of the
    // session's link.
    board = BoardInfo{link->GetPartName(), link->PartCode(), link->ResolutionBits(), link->SpanFactor()};
    std::lock_guard lock(linkMutex);
    dataCapture = std::move(link);
}

void CaptureSession::DropLinkUnlessSameBoard() {
    if (!dataCapture) return;
    bool sameBoard = false;
    try {
        // A failed identification leaves sameBoard false, so the link is dropped. Boards are told
        // apart by part name alone.
        sameBoard = dataCapture->Identify().first == board.partName;
    } catch (const HardwareException&) {
    }
    if (!sameBoard) ReleaseLink();
}

void CaptureSession::DropLinkUnlessPresent() {
    if (!dataCapture) return;
    bool present = false;
    try {
        // A failed identification closes the link's device; a closed link
        // would stop the poll from ever taking up a board again.
        present = !dataCapture->Identify().first.empty();
    } catch (const HardwareException&) {
    }
    if (!present) ReleaseLink();
}

void CaptureSession::ClearDisplay() {
    std::lock_guard lock(captureMutex);
    displayWindow.Clear();
}

DisplaySnapshot CaptureSession::Snapshot() const {
    std::lock_guard lock(captureMutex);
    DisplaySnapshot snapshot;
    snapshot.count = displayWindow.Count();
    snapshot.mean = displayWindow.Mean();
    snapshot.rmsNoise = displayWindow.RmsNoise();
    snapshot.samples = displayWindow.CopySamples();
    snapshot.added = displayWindow.Added();
    snapshot.capacity = displayWindow.Capacity();
    return snapshot;
}

DisplaySnapshot CaptureSession::TimedSnapshot() const {
    // Held across Snapshot, which locks captureMutex again on this thread, so the mutex has to be
    // recursive. The outer hold keeps the stamps in step with the samples, as no sample can be
    // added between the two copies.
    std::lock_guard lock(captureMutex);
    DisplaySnapshot snapshot = Snapshot();
    snapshot.stamps = displayWindow.CopyStamps();
    return snapshot;
}

void CaptureSession::StartCollection() {
    // Both flags are set before the worker starts, so it finds collecting on and a WaitForWorker
    // straight after does not return too early.
    collecting = true;
    workerRunning = true;
    CollectionWorker::Start(*this);
}

// Clears no flag itself; Stop clears collecting before calling it.
void CaptureSession::WaitForWorker(std::chrono::milliseconds poll) const {
    while (workerRunning) std::this_thread::sleep_for(poll);
}

void CaptureSession::StartLog(const std::filesystem::path& path, const DataFileHeader& header,
                              std::int32_t periodMs) {
    logRun.Start(path, header, periodMs);
}

void CaptureSession::Stop(std::chrono::milliseconds poll) {
    collecting = false;
    WaitForWorker(poll);
    if (logRun.Active()) logRun.Cancel(poll);
}

}  // namespace tz4870
