/*
 * Answers every shell request from queues filled beforehand, without showing anything, and records
 * what was asked. A test queues answers, runs the program code, then reads the records. Each kind
 * of request has its own queue, used first in, first out, so order matters within a kind but not
 * between kinds. An empty queue gives a refusal or cancellation, or Ok where a box offers nothing
 * else. One mutex guards queues, records and hooks; hooks and queued dialog functions are called
 * after it is released.
 */
#include "platform/shell/ScriptedShell.h"

#include <utility>

namespace tz4870 {

namespace {

// Gives the answer that agrees to the least: No where there is no Cancel button, Ok only where it
// is the sole button.
ShellAnswer NonCommittalAnswer(ShellButtons buttons) {
    switch (buttons) {
        case ShellButtons::Ok:
            return ShellAnswer::Ok;
        case ShellButtons::YesNo:
            return ShellAnswer::No;
        case ShellButtons::OkCancel:
        case ShellButtons::YesNoCancel:
        case ShellButtons::RetryCancel:
            break;
    }
    return ShellAnswer::Cancel;
}

// The caller must hold the mutex. For the queues of optionals, a queued empty value is not the
// same as an empty queue: it uses up one turn, so a cancellation can be placed between two real
// answers.
template <typename T>
T PopOr(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace

// Width and height stay those of upright A4 even for landscape, the same convention
// PrintSettingsOf follows; the flag alone turns the page.
PrintSettings ScriptedShell::PdfPrinter(const std::string& path, bool landscape) {
    PrintSettings settings;
    settings.outputFile = path;
    settings.landscape = landscape;
    settings.pageSizeId = "A4";
    settings.paperWidthMm = 210;
    settings.paperHeightMm = 297;
    settings.resolution = 300;
    return settings;
}

void ScriptedShell::QueueAnswer(ShellAnswer answer) {
    std::lock_guard lock(mutex);
    answers.push_back(answer);
}

void ScriptedShell::QueueSavePath(std::optional<std::string> path) {
    std::lock_guard lock(mutex);
    savePaths.push_back(std::move(path));
}

void ScriptedShell::QueueOpenPath(std::optional<std::string> path) {
    std::lock_guard lock(mutex);
    openPaths.push_back(std::move(path));
}

void ScriptedShell::QueuePrint(std::optional<PrintSettings> settings) {
    std::lock_guard lock(mutex);
    prints.push_back(std::move(settings));
}

void ScriptedShell::QueueColor(std::optional<std::uint32_t> color) {
    std::lock_guard lock(mutex);
    colors.push_back(color);
}

// The function plays the user of one modal dialog: RunModal calls it in place of the dialog and
// returns its result.
void ScriptedShell::QueueDialog(std::function<DialogResult()> user) {
    std::lock_guard lock(mutex);
    dialogs.push_back(std::move(user));
}

// Takes no lock itself, since the overload it calls does.
void ScriptedShell::QueueDialog(DialogResult result) {
    QueueDialog([result] { return result; });
}

// Unlike the queued answers this is not used up: it holds for each later OpenUrl until set again.
void ScriptedShell::SetOpenUrlResult(bool opened) {
    std::lock_guard lock(mutex);
    openUrlResult = opened;
}

// Replaces the earlier hook; an empty function switches it off.
void ScriptedShell::OnMessageBox(std::function<void(const ShownBox&)> hook) {
    std::lock_guard lock(mutex);
    boxHook = std::move(hook);
}

void ScriptedShell::OnSleep(std::function<void(std::chrono::milliseconds)> hook) {
    std::lock_guard lock(mutex);
    sleepHook = std::move(hook);
}

ShellAnswer ScriptedShell::ShowMessageBox(const MessageBoxRequest& request) {
    ShownBox shown;
    std::function<void(const ShownBox&)> hook;
    {
        std::lock_guard lock(mutex);
        // The answer is settled before the hook runs, so an answer queued by the hook serves the
        // next box, not this one.
        shown = ShownBox{request, PopOr(answers, NonCommittalAnswer(request.buttons))};
        boxes.push_back(shown);
        hook = boxHook;
    }
    // Called on a copy and outside the lock, so the hook may itself use the shell, for example to
    // queue answers or read Boxes, which already includes this box.
    if (hook) hook(shown);
    return shown.answer;
}

std::optional<std::string> ScriptedShell::SaveFileDialog(const FileDialogRequest& request) {
    std::lock_guard lock(mutex);
    fileDialogs.push_back({FileDialogKind::Save, request});
    return PopOr(savePaths, std::optional<std::string>());
}

std::optional<std::string> ScriptedShell::OpenFileDialog(const FileDialogRequest& request) {
    std::lock_guard lock(mutex);
    fileDialogs.push_back({FileDialogKind::Open, request});
    return PopOr(openPaths, std::optional<std::string>());
}

std::optional<PrintSettings> ScriptedShell::PrintDialog(const PrintRequest& request) {
    std::lock_guard lock(mutex);
    printRequests.push_back(request);
    return PopOr(prints, std::optional<PrintSettings>());
}

// The initial colour is recorded but not used as a fallback: with nothing queued the picker counts
// as cancelled.
std::optional<std::uint32_t> ScriptedShell::PickColor(ShellOwner owner, std::uint32_t initial) {
    std::lock_guard lock(mutex);
    colorPickers.push_back({owner, initial});
    return PopOr(colors, std::optional<std::uint32_t>());
}

// The real dialog function is ignored, so nothing it would do happens; only the name is kept.
DialogResult ScriptedShell::RunModal(std::string_view name, const std::function<DialogResult()>&) {
    std::function<DialogResult()> user;
    {
        std::lock_guard lock(mutex);
        modalDialogs.emplace_back(name);
        user = PopOr(dialogs, std::function<DialogResult()>());
    }
    return user ? user() : DialogResult::Cancel;
}

// The address is recorded whatever the result, so a refused opening can be checked too.
bool ScriptedShell::OpenUrl(const std::string& url) {
    std::lock_guard lock(mutex);
    openedUrls.push_back(url);
    return openUrlResult;
}

// Returns without waiting. The hook gets the duration and can act as if that time had passed.
void ScriptedShell::Sleep(std::chrono::milliseconds duration) {
    std::function<void(std::chrono::milliseconds)> hook;
    {
        std::lock_guard lock(mutex);
        sleeps.push_back(duration);
        hook = sleepHook;
    }
    if (hook) hook(duration);
}

// This and the other record readers return copies made under the lock, so a result stays unchanged
// while the program goes on.
std::vector<ScriptedShell::ShownBox> ScriptedShell::Boxes() const {
    std::lock_guard lock(mutex);
    return boxes;
}

std::vector<ScriptedShell::ShownFileDialog> ScriptedShell::FileDialogs() const {
    std::lock_guard lock(mutex);
    return fileDialogs;
}

std::vector<PrintRequest> ScriptedShell::PrintRequests() const {
    std::lock_guard lock(mutex);
    return printRequests;
}

std::vector<ScriptedShell::ShownColorPicker> ScriptedShell::ColorPickers() const {
    std::lock_guard lock(mutex);
    return colorPickers;
}

std::vector<std::string> ScriptedShell::ModalDialogs() const {
    std::lock_guard lock(mutex);
    return modalDialogs;
}

std::vector<std::string> ScriptedShell::OpenedUrls() const {
    std::lock_guard lock(mutex);
    return openedUrls;
}

std::vector<std::chrono::milliseconds> ScriptedShell::Sleeps() const {
    std::lock_guard lock(mutex);
    return sleeps;
}

// Adds up the requested durations since the last ClearRecords: sleeps of 100 and 250 ms give 350
// ms.
std::chrono::milliseconds ScriptedShell::TotalSlept() const {
    std::lock_guard lock(mutex);
    std::chrono::milliseconds total{0};
    for (auto s : sleeps) total += s;
    return total;
}

// Counts what is left in all six queues; zero after a run shows that the whole script was used.
std::size_t ScriptedShell::PendingAnswers() const {
    std::lock_guard lock(mutex);
    return answers.size() + savePaths.size() + openPaths.size() + prints.size() + colors.size() +
           dialogs.size();
}

// Empties the records only. Queued answers, hooks and the OpenUrl result stay in force, so a test
// can clear between steps without losing its script.
void ScriptedShell::ClearRecords() {
    std::lock_guard lock(mutex);
    boxes.clear();
    fileDialogs.clear();
    printRequests.clear();
    colorPickers.clear();
    modalDialogs.clear();
    openedUrls.clear();
    sleeps.clear();
}

}  // namespace tz4870
