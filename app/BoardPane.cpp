/*
 * Runs one board's capture session and shows it in two plots and a line of text. Tick carries the
 * work forward: it advances a logging run, adopts a link the search has found, and feeds a
 * snapshot to the plots while a worker runs or `emptied` asks for a drawing. Collect and StartLog
 * keep one order: turn back if busy, wait for the old worker, make sure of the link, then hand the
 * gate to the session. Turning back before that withdraws from the gate, so the other boards need
 * not wait for this one.
 */
#include "app/BoardPane.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <system_error>
#include <utility>

#include "acquisition/Exceptions.h"
#include "acquisition/StartGate.h"
#include "app/StatusLine.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileHeader.h"
#include "platform/usb/SelectedDeviceUsbDriver.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

constexpr int kTitleHeight = 20;
constexpr int kMargin = 6;

}  // namespace

// `serial` is declared before `session` in the class and so is initialised first; the session's
// driver is narrowed with the member, since the parameter has been moved from by then. The search
// starts last, when the labels and plots it may lead to updating exist.
BoardPane::BoardPane(std::shared_ptr<UsbDriver> driver, std::string serialNumber, QWidget* parent)
    : QFrame(parent),
      serial(std::move(serialNumber)),
      session(std::make_shared<SelectedDeviceUsbDriver>(std::move(driver), serial), *this) {
    setObjectName(QString::fromStdString("pane-" + serial));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("paneTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("paneStatus"));
    error = new QLabel(this);
    error->setObjectName(QStringLiteral("paneError"));
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    error->setPalette(red);
    error->hide();
    linePlot.xTitle = "Samples";
    linePlot.yTitle = "Volts";
    histogramPlot.xTitle = "ADC Counts";
    histogramPlot.yTitle = "Samples";
    linePlot.dirty = histogramPlot.dirty = true;
    linePanel = new PlotPanel(&linePlot, this);
    histogramPanel = new PlotPanel(&histogramPlot, this);
    // A click on a plot chooses the pane, as a click beside them does.
    linePanel->installEventFilter(this);
    histogramPanel->installEventFilter(this);
    ShowBoard();
    session.StartSearch();
}

BoardPane::~BoardPane() {
    try {
        // Stopped while the pane's other members still exist. An exception leaving a destructor
        // would end the program, so it is caught here.
        session.Stop();
    } catch (const std::exception&) {
        // A log whose rest could not be written keeps what it has.
    }
}

QString BoardPane::TitleText() const {
    return title->text();
}

QString BoardPane::StatusText() const {
    return status->text();
}

QString BoardPane::ErrorText() const {
    // isHidden follows the label's own flag, so the message is returned even while the window
    // around it is not on screen, when isVisible would be false.
    return error->isHidden() ? QString() : error->text();
}

void BoardPane::SetSelected(bool selected) {
    setLineWidth(selected ? 3 : 1);
}

void BoardPane::SetColors(const Color& back, const Color& axes, const Color& plot, const Color& print) {
    linePanel->SetColors(back, axes, plot, print);
    histogramPanel->SetColors(back, axes, plot, print);
}

void BoardPane::SetShown(bool linePlotShown, bool histogramShown) {
    showLinePlot = linePlotShown;
    showHistogram = histogramShown;
    // Lays the plots out again without a real resize; resizeEvent takes null for this and then
    // skips the base class.
    resizeEvent(nullptr);
}

void BoardPane::SetSettings(BoardSettings chosen) {
    if (chosen == settings) return;
    settings = chosen;
    // An idle pane has no worker to make Tick draw, so the flag is what brings the new reference
    // or bin width onto the screen.
    emptied = true;
}

double BoardPane::RefVoltage() const {
    // Without a reference of its own the pane follows the session's board, so the value can change
    // when a link is adopted.
    return settings.refVoltage.value_or(session.Board().DefaultRefVoltage());
}

int BoardPane::ResolutionBits() const {
    return session.Board().resolutionBits;
}

void BoardPane::ShowBoard() {
    const BoardInfo& board = session.Board();
    const QString part = session.HasLink() ? QString::fromStdWString(board.partName) : QStringLiteral("NoDevice");
    title->setText(part + QStringLiteral("  (") + QString::fromStdString(serial) + QStringLiteral(")"));
}

void BoardPane::ShowError(const QString& text) {
    error->setText(text);
    error->setVisible(!text.isEmpty());
    resizeEvent(nullptr);
}

DisplayModel BoardPane::Model(DisplayUnits units) const {
    const BoardInfo& board = session.Board();
    return {units, RefVoltage(), board.resolutionBits, board.spanFactor};
}

// A link already found by the search is used before a new one is opened. On failure the reason is
// shown here, so callers just turn back; on success the title is renewed, since the part name is
// known from the link.
bool BoardPane::EnsureLink() {
    if (session.HasLink()) return true;
    try {
        if (auto found = session.TakeFoundLink()) {
            session.Adopt(std::move(found));
        } else {
            session.OpenLink(true);
        }
    } catch (const HardwareException& failure) {
        ShowError(QString::fromUtf8(failure.what()));
        return false;
    }
    ShowBoard();
    return true;
}

void BoardPane::Collect(const std::shared_ptr<StartGate>& gate) {
    if (session.Collecting()) {
        if (gate) gate->Withdraw();
        return;
    }
    // The previous worker is waited for before the link and the display are touched again.
    session.WaitForWorker();
    if (!EnsureLink()) {
        if (gate) gate->Withdraw();
        return;
    }
    ShowError({});
    session.ClearDisplay();
    emptied = true;
    if (gate) session.SetStartGate(gate);
    try {
        session.StartCollection();
    } catch (const std::system_error&) {
        ShowError(QStringLiteral("No thread could be started for this board."));
    }
}

void BoardPane::Pause() {
    // Logging is tested first because a logging run is cancelled through its own call, which can
    // fail on the file; the plain stop below is for a collection.
    if (Logging()) {
        try {
            session.CancelLog();
            ShowError(QStringLiteral("Logging cancelled: ") +
                      QString::fromStdString(session.CurrentLogRun().WrittenText()) + QStringLiteral(" (no END line)"));
        } catch (const DataFileError& failure) {
            ShowError(QString::fromUtf8(failure.what()));
        }
        return;
    }
    if (session.Collecting()) session.StopCollection();
}

bool BoardPane::StartLog(const std::filesystem::path& path, std::int32_t points, std::int32_t periodMs,
                         const std::shared_ptr<StartGate>& gate) {
    if (session.Collecting() || Logging()) {
        if (gate) gate->Withdraw();
        ShowError(QStringLiteral("Data Logging: this board is busy; pause it first."));
        return false;
    }
    session.WaitForWorker();
    if (!EnsureLink()) {
        if (gate) gate->Withdraw();
        return false;
    }
    ShowError({});
    const BoardInfo& board = session.Board();
    // Built after EnsureLink, because the part name, resolution and span come from the board that
    // is linked now.
    const auto header =
        DataFileHeader::ForLog(board.partName, board.resolutionBits, RefVoltage(), board.spanFactor, points);
    if (gate) session.SetStartGate(gate);
    try {
        session.StartLog(path, header, periodMs);
    } catch (const DataFileError& failure) {
        ShowError(QString::fromUtf8(failure.what()) + QStringLiteral(" The logging run was not started."));
        return false;
    } catch (const std::system_error&) {
        ShowError(QStringLiteral("The logging run could not be started."));
        return false;
    }
    emptied = true;
    return true;
}

QString BoardPane::NoticeText() const {
    return ErrorText();
}

void BoardPane::FollowLog() {
    // A reference, so the text and failure read below are those after AdvanceLog has moved the run
    // on.
    const LogRun& run = session.CurrentLogRun();
    try {
        if (session.AdvanceLog() != LogRun::Tick::Ended) return;
    } catch (const DataFileError& failure) {
        ShowError(QString::fromUtf8(failure.what()) + QStringLiteral(" Logging stopped: ") +
                  QString::fromStdString(run.WrittenText()));
        return;
    }
    // A run that has ended may have ended early. The worker's failure is looked at before
    // completion is reported, and this is where it reaches the user, as OnWorkerError passes over
    // logging failures.
    if (const auto failure = run.Failure()) {
        ShowError(QString::fromStdString(failure->caption + ": " + failure->text + " Logging ended early: " +
                                         run.WrittenText()));
        return;
    }
    ShowError(QStringLiteral("Logging complete: ") + QString::fromStdString(run.WrittenText()));
}

void BoardPane::Reset() {
    session.ClearDisplay();
    emptied = true;
}

void BoardPane::Tick(DisplayUnits units, bool fullscale) {
    if (Logging()) FollowLog();
    if (!session.WorkerRunning() && !session.HasLink() && !Logging()) {
        // Idle without its board (not found yet, or unplugged): look for it
        // beside the window, as the window does for its own.
        if (auto found = session.TakeFoundLink()) {
            session.Adopt(std::move(found));
            ShowBoard();
            ShowError({});
        } else {
            session.PollSearch(false);
        }
    }
    // While idle, one drawing after a change is enough: `emptied` lets a tick through and is
    // cleared at its end.
    if (!session.WorkerRunning() && !emptied) return;
    const DisplayModel model = Model(units);
    DisplaySnapshot snapshot = session.Snapshot();
    const std::int32_t dc = DisplayModel::DcCode(snapshot.mean);
    linePlot.yTitle = model.UnitName();
    linePlot.volts = model.InVolts();
    linePlot.scale = model.Scale();
    // An empty snapshot may have no capacity yet; the plots still get a window of at least one
    // sample.
    linePlot.windowLength = histogramPlot.windowLength = std::max(snapshot.capacity, 1);
    histogramPlot.binWidth = settings.binWidth;
    if (snapshot.count > 0) {
        status->setText(QString::fromStdWString(StatusLine(units, dc, model.Scale(), snapshot.rmsNoise)) +
                        QStringLiteral("   Samples: ") + QString::number(snapshot.count));
    }
    // The snapshot is moved into the feed, so its mean, capacity, count and noise have to be read
    // above this line.
    feed.Show(std::move(snapshot), fullscale ? 0 : dc, dc);
    linePanel->update();
    histogramPanel->update();
    emptied = false;
}

void BoardPane::OnWorkerError(const WorkerError& failure) noexcept {
    // A logging run shows its worker's failure when its file has ended.
    if (failure.worker == WorkerError::Worker::Logging) return;
    const QString text = QString::fromStdString(failure.caption + ": " + failure.text);
    // Runs later on the pane's thread, where labels may be changed and the worker can be waited
    // for; the worker could not wait for itself. The text is captured by value because `failure`
    // belongs to the caller, and Qt drops the call if the pane is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            session.WaitForWorker();
            ShowError(text);
        },
        Qt::QueuedConnection);
}

bool BoardPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) emit Chosen();
    // The press is noted but passed on, so the plot still handles its own clicks.
    return QFrame::eventFilter(watched, event);
}

void BoardPane::mousePressEvent(QMouseEvent* event) {
    emit Chosen();
    QFrame::mousePressEvent(event);
}

void BoardPane::resizeEvent(QResizeEvent* event) {
    if (event != nullptr) QFrame::resizeEvent(event);
    const int w = width();
    const int h = height();
    title->setGeometry(kMargin, 2, w / 2, kTitleHeight);
    status->setGeometry(w / 2, 2, w / 2 - kMargin, kTitleHeight);
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Plots start at 24 pixels, or at 44 when the error line takes its row; this is why ShowError
    // lays the pane out again.
    int top = kTitleHeight + 4;
    if (!error->isHidden()) {
        error->setGeometry(kMargin, top, w - 2 * kMargin, kTitleHeight);
        top += kTitleHeight;
    }
    const int plotHeight = std::max(h - top - kMargin, 10);
    linePanel->setVisible(showLinePlot);
    histogramPanel->setVisible(showHistogram);
    if (showLinePlot && showHistogram) {
        // Three margins: left, between and right. At a width of 600 each plot gets (600 - 18) / 2
        // = 291, the second starts at 303 and ends at 594, 6 short of the edge.
        const int half = (w - 3 * kMargin) / 2;
        linePanel->setGeometry(kMargin, top, half, plotHeight);
        histogramPanel->setGeometry(2 * kMargin + half, top, half, plotHeight);
    } else if (showLinePlot) {
        linePanel->setGeometry(kMargin, top, w - 2 * kMargin, plotHeight);
    } else if (showHistogram) {
        histogramPanel->setGeometry(kMargin, top, w - 2 * kMargin, plotHeight);
    }
}

}  // namespace tz4870
