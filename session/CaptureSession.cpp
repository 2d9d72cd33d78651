/*
 * Runs one capture for its caller: it finds and holds the controller link, starts and stops the
 * runs, and gives readers the display window under the session's lock. A link comes from the
 * background search's result or from a search made here, and Adopt makes it the session's together
 * with its board and the shared link stop. A collection reads on a worker thread and Acquire on
 * the caller's; both announce the run to the sinks before the first code. The link stop is cleared
 * before a new wait and requested to end one, so where it is cleared matters.
 */
#include "session/CaptureSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "acquisition/CodeBatcher.h"
#include "acquisition/CollectionWorker.h"
#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "acquisition/HostClock.h"
#include "acquisition/PartCoding.h"
#include "acquisition/StartGatePass.h"
#include "datafiles/DataFileHints.h"
#include "platform/usb/PollingUsbDriver.h"

namespace tz4870 {

namespace {

// A driver that already is of the wanted type is used as it is, so what it remembers of failed
// devices stays shared with whoever else holds it.
std::shared_ptr<PollingUsbDriver> Polling(std::shared_ptr<UsbDriver> driver) {
    if (auto polling = std::dynamic_pointer_cast<PollingUsbDriver>(driver)) return polling;
    return std::make_shared<PollingUsbDriver>(std::move(driver));
}

// Call this only inside WithDisplay, so that the values belong to one moment. The stamps stay
// empty here; TimedSnapshot adds them.
DisplaySnapshot SnapshotOf(const SampleWindow& window) {
    DisplaySnapshot snapshot;
    snapshot.count = window.Count();
    snapshot.mean = window.Mean();
    snapshot.rmsNoise = window.RmsNoise();
    snapshot.samples = window.CopySamples();
    snapshot.added = window.Added();
    snapshot.capacity = window.Capacity();
    return snapshot;
}

}  // namespace

void CaptureSession::WorkerState::ReportWorkerError(const WorkerError& error) noexcept {
    // Both notes are made before the sink hears of the error. StartCollection's worker reads
    // `collectionFailure` once CollectionWorker::Run has returned, to choose how the run ends.
    if (error.worker == WorkerError::Worker::Logging) run.KeepFailure(error);
    if (error.worker == WorkerError::Worker::Collection) collectionFailure = error.text;
    errors.OnWorkerError(error);
}

CaptureSession::CaptureSession(std::shared_ptr<UsbDriver> usbDriver, WorkerErrorSink& errors)
    : driver(Polling(std::move(usbDriver))), state(errors, logRun), logRun(state, sinks) {}

CaptureSession::~CaptureSession() {
    try {
        Stop();
    } catch (...) {
        // A logging run whose rest could not be written keeps what it has.
    }
    // The check's thread works on this object, so it must end before the members go. The request
    // cuts short a wait on a silent board that would otherwise hold up the join.
    state.LinkStopper().Request();
    JoinLinkCheck();
}

std::unique_ptr<DataCapture> CaptureSession::NewLink(bool fullSearch) {
    // A stop still standing from earlier would end the new search as well.
    state.LinkStopper().Clear();
    return SearchLink(fullSearch);
}

std::unique_ptr<DataCapture> CaptureSession::SearchLink(bool fullSearch) {
    // Take gives null while a search runs, so the wait must come first. A link the idle search
    // found is used even when a full search was asked for, and the failed devices are then not
    // probed again.
    search.Wait();
    if (auto found = search.Take()) return found;
    return BackgroundSearch::Search(driver, fullSearch, &state.LinkStopper());
}

void CaptureSession::CheckLinkBeside(bool sameBoardOnly, std::function<void(std::exception_ptr)> done) {
    // Assigning to a std::thread that is still joinable ends the process, so even a check that
    // finished long ago is joined first.
    JoinLinkCheck();
    // Cleared here, on the caller's thread, so that a stop the caller asks
    // for later (closing the window) ends the check.
    state.LinkStopper().Clear();
    auto check = [this, sameBoardOnly, done = std::move(done)] {
        std::exception_ptr failure;
        try {
            if (sameBoardOnly) DropLinkUnlessSameBoard();
            // SearchLink and not OpenLink, which would clear the stop again and lose one requested
            // since the check began. With `sameBoardOnly` false, a link already open is kept
            // without being asked.
            if (!HasLink()) Adopt(SearchLink(true));
        } catch (...) {
            failure = std::current_exception();
        }
        // An exception leaving a thread's function ends the process: what the check throws is
        // handed over as a pointer, and `done` itself, called outside the try, must not throw.
        done(failure);
    };
    try {
        linkCheck = std::thread(check);
    } catch (const std::system_error&) {
        // The thread was to get a copy of `check`, so it is still whole here. It now runs on the
        // caller's thread, and `done` is called before this function returns.
        check();
    }
}

void CaptureSession::JoinLinkCheck() {
    if (linkCheck.joinable()) linkCheck.join();
}

BoardInfo CaptureSession::Board() const {
    std::lock_guard guard(boardMutex);
    return board;
}

void CaptureSession::ShowRecording(const BoardInfo& recorded) {
    std::lock_guard guard(boardMutex);
    board = recorded;
}

void CaptureSession::StartSearch() {
    if (!HasLink()) search.Start();
}

void CaptureSession::PollSearch(bool deviceArrived) {
    // An arrival cancels the empty listing and goes straight on to a search. Otherwise, after a
    // search that found nothing listed, polls 100 and 200 ms later return here and one at 300 ms
    // searches again.
    if (deviceArrived) {
        search.DeviceArrived();
    } else if (search.NothingListedRecently()) {
        return;
    }
    StartSearch();
}

std::unique_ptr<DataCapture> CaptureSession::TakeFoundLink() {
    return search.Take();
}

Recording Recording::FromHeader(const std::filesystem::path& path) {
    const DataFileHints hints = DataFileHints::Read(path);
    // Each value falls back by itself: a header giving 16 bits but no span keeps the 16 and takes
    // the span from its part's coding. With neither header values nor a known part, the result is
    // 12 bits, a span of 1 and 4.096 V.
    const auto coding = PartCoding::For(hints.partName, L"");
    Recording recording;
    if (!hints.partName.empty()) recording.board.partName = hints.partName;
    recording.board.partCode = coding ? coding->partCode : recording.board.partCode;
    recording.board.resolutionBits = hints.bits.value_or(coding ? coding->resolutionBits : 12);
    recording.board.spanFactor = hints.spanFactor.value_or(coding ? coding->spanFactor : 1.0);
    recording.refVoltage = hints.refVoltage.value_or(4.096);
    return recording;
}

void CaptureSession::OpenLink(bool fullSearch) {
    // When the search throws, Adopt is not reached, and the session's link and board stay as they
    // were.
    Adopt(NewLink(fullSearch));
}

void CaptureSession::Adopt(std::unique_ptr<DataCapture> link) {
    // The board is read first because `link` is null after the move below. The stop is attached
    // before the hand-over, so that the session's link can be interrupted from the start.
    ShowRecording(
        BoardInfo{link->GetPartName(), link->PartCode(), link->ResolutionBits(), link->SpanFactor()});
    link->SetStop(&state.LinkStopper());
    state.AdoptLink(std::move(link));
}

void CaptureSession::CloseLink() {
    state.ReleaseLink();
}

std::string CaptureSession::SerialNumber() const {
    return state.LinkSerialNumber();
}

void CaptureSession::DropLinkUnlessSameBoard() {
    if (!HasLink()) return;
    bool sameBoard = false;
    try {
        // Board() may be that of a loaded recording (ShowRecording), and the link is then held
        // against that part's name. A HardwareException counts as another board; other exceptions
        // pass to the caller and leave the link open.
        sameBoard = state.Link()->Identify().first == Board().partName;
    } catch (const HardwareException&) {
    }
    if (!sameBoard) CloseLink();
}

void CaptureSession::DropLinkUnlessPresent() {
    if (!HasLink()) return;
    bool present = false;
    try {
        // A failed identification closes the link's device; a closed link
        // would stop the poll from ever taking up a board again.
        present = !state.Link()->Identify().first.empty();
    } catch (const HardwareException&) {
    }
    if (!present) CloseLink();
}

void CaptureSession::SetInterruptCheck(std::function<bool()> check) {
    state.LinkStopper().SetPoll(std::move(check));
}

void CaptureSession::SetReadAhead(int commands) {
    state.SetReadAhead(std::clamp(commands, 1, DataCapture::kMaxReadAhead));
}

std::int32_t CaptureSession::DisplayCapacity() const {
    return state.WithDisplay([](const SampleWindow& window) { return window.Capacity(); });
}

void CaptureSession::SetDisplayCapacity(std::int32_t capacity) {
    state.WithDisplay([capacity](SampleWindow& window) { window.SetCapacity(capacity); });
}

std::int32_t CaptureSession::RmsCount() const {
    return state.WithDisplay([](const SampleWindow& window) { return window.RmsCount(); });
}

void CaptureSession::SetRmsCount(std::int32_t count) {
    state.WithDisplay([count](SampleWindow& window) { window.SetRmsCount(count); });
}

void CaptureSession::ClearDisplay() {
    state.WithDisplay([](SampleWindow& window) { window.Clear(); });
}

DisplaySnapshot CaptureSession::Snapshot() const {
    return state.WithDisplay([](const SampleWindow& window) { return SnapshotOf(window); });
}

DisplaySnapshot CaptureSession::TimedSnapshot() const {
    return state.WithDisplay([](const SampleWindow& window) {
        DisplaySnapshot snapshot = SnapshotOf(window);
        snapshot.stamps = window.CopyStamps();
        return snapshot;
    });
}

// `reader` must not keep the reference: once it returns the lock is given up, and a worker may
// change the window.
void CaptureSession::ReadDisplay(const std::function<void(const SampleWindow&)>& reader) const {
    state.WithDisplay([&reader](const SampleWindow& window) { reader(window); });
}

void CaptureSession::FillDisplay(const std::function<void(SampleWindow&)>& filler) {
    state.WithDisplay([&filler](SampleWindow& window) { filler(window); });
}

RunInfo CaptureSession::NewRun(RunInfo::Kind kind, std::int64_t announced, double refVoltage) const {
    RunInfo run;
    const auto now = std::chrono::system_clock::now();
    run.startUtcNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char id[64];
    // Seconds and milliseconds come from the same `now`, so the id agrees with startUtcNs:
    // 1'234'567'890 ns is 1234 ms, which gives the fraction .234.
    const auto millis = run.startUtcNs / 1'000'000 % 1000;
    std::snprintf(id, sizeof id, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    run.id = id;
    run.kind = kind;
    run.serial = SerialNumber();
    const BoardInfo known = Board();
    run.part = ToFileText(known.partName);
    run.bits = known.resolutionBits;
    run.spanFactor = known.spanFactor;
    run.refVoltage = refVoltage;
    run.announced = announced;
    return run;
}

void CaptureSession::StartCollection() {
    state.collectionFailure.clear();
    // Announced before the worker starts, so that the sinks get the run's start ahead of its first
    // batch.
    sinks.StartRun(
        NewRun(RunInfo::Kind::Collection, 0, referenceVolts.value_or(Board().DefaultRefVoltage())));
    try {
        state.StartWorker(false, [this] {
            CollectionWorker::Run(state, sinks);
            RunEnd end;
            if (!state.collectionFailure.empty()) {
                end.kind = RunEnd::Kind::Failed;
                end.message = state.collectionFailure;
            }
            sinks.EndRun(end);
        });
    } catch (...) {
        // The run has already been announced, so it must be ended here, as no worker will do it.
        // Withdrawing keeps the other boards at the gate from waiting for this one.
        sinks.EndRun({RunEnd::Kind::Failed, 0, "no thread could be started"});
        WithdrawFromStartGate();
        throw;
    }
}

void CaptureSession::SetStartGate(std::shared_ptr<StartGate> gate) {
    state.SetStartGate(std::move(gate));
}

void CaptureSession::WithdrawFromStartGate() {
    if (const auto gate = state.TakeStartGate()) gate->Withdraw();
}

void CaptureSession::StopCollection() {
    state.StopWorker(false);
}

void CaptureSession::WaitForWorker() {
    state.JoinWorker();
}

void CaptureSession::StartLog(const std::filesystem::path& path, const DataFileHeader& header,
                              std::int32_t periodMs) {
    // NewRun is inside the try too, so that a failure to describe the run also gives the gate
    // back.
    try {
        logRun.Start(path, header, periodMs, NewRun(RunInfo::Kind::Log, header.count, header.refVoltage));
    } catch (...) {
        WithdrawFromStartGate();
        throw;
    }
}

void CaptureSession::StartLog(const std::filesystem::path& path, const RecordInfo& info,
                              std::int32_t periodMs, Rotation rotation) {
    try {
        logRun.Start(path, info, periodMs, rotation,
                     NewRun(RunInfo::Kind::Log, info.announced, info.refVoltage));
    } catch (...) {
        WithdrawFromStartGate();
        throw;
    }
}

void CaptureSession::Stop() {
    // A logging run's worker is stopped by the run, which must know first
    // that no END is wanted.
    if (logRun.Active()) {
        logRun.Cancel();
    } else {
        state.StopWorker(false);
    }
}

AcquiredCodes CaptureSession::Acquire(std::int32_t count) {
    AcquiredCodes acquired;
    acquired.codes.reserve(static_cast<std::size_t>(std::max(count, 0)));
    acquired.stampsNs.reserve(acquired.codes.capacity());
    // With the whole count as block size the codes arrive in one call: 10000 codes come as one
    // block, not as three. After a hardware error the exception discards `acquired`, including the
    // codes handed over before it.
    Acquire(
        count,
        [&acquired](const std::vector<std::int32_t>& codes, const std::vector<std::int64_t>& stamps) {
            acquired.codes.insert(acquired.codes.end(), codes.begin(), codes.end());
            acquired.stampsNs.insert(acquired.stampsNs.end(), stamps.begin(), stamps.end());
            return true;
        },
        static_cast<std::size_t>(std::max(count, 1)));
    return acquired;
}

std::int64_t CaptureSession::Acquire(std::int64_t count, const CodeBlock& block, std::size_t blockSize) {
    if (WorkerRunning()) throw std::logic_error("a worker is running");
    // A worker that has finished still leaves its thread to be joined.
    state.JoinWorker();
    StartGatePass gate(state);
    if (!HasLink()) OpenLink(true);
    // A link that was already open has not passed through NewLink, so an old stop is cleared here.
    state.LinkStopper().Clear();
    DataCapture& link = *state.Link();
    blockSize = std::max<std::size_t>(blockSize, 1);
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> stamps;
    codes.reserve(
        static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(blockSize))));
    stamps.reserve(codes.capacity());
    std::int64_t read = 0;
    sinks.StartRun(
        NewRun(RunInfo::Kind::Capture, count, referenceVolts.value_or(Board().DefaultRefVoltage())));
    CodeBatcher batcher(sinks);
    RunEnd end;
    try {
        // A collection run always resynchronises before its first sample.
        link.Reset();
        gate.Arrive();
        link.SetReadAhead(state.ReadAhead());
        while (read < count) {
            // The link is told how many codes are still wanted, this one included: 3 when 7 of 10
            // are read.
            codes.push_back(link.ReadSample(count - read));
            stamps.push_back(HostNowNs());
            batcher.Add(codes.back(), stamps.back());
            ++read;
            // A block goes out when it is full or the count is reached: 10000 codes in blocks of
            // 4096 come as 4096, 4096 and 1808.
            if (codes.size() < blockSize && read < count) continue;
            const bool more = block(codes, stamps);
            codes.clear();
            stamps.clear();
            if (!more) {
                end.kind = RunEnd::Kind::Cancelled;
                // Replies still on their way would greet the next command.
                link.DiscardReadAhead();
                break;
            }
        }
    } catch (const HardwareException& error) {
        batcher.Flush();
        sinks.EndRun({RunEnd::Kind::Failed, 0, error.what()});
        // Only codes since the last full block are left: a failure after 5000 codes, in blocks of
        // 4096, hands over 904. The answer no longer matters, as the run is over.
        if (!codes.empty()) block(codes, stamps);
        // `link` refers to the object released here and must not be used afterwards.
        CloseLink();
        throw;
    }
    // Flushed before EndRun, which reports the number of codes delivered so far.
    batcher.Flush();
    sinks.EndRun(end);
    return read;
}

}  // namespace tz4870
