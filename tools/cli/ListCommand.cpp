/*
 * Lists the devices and what answers on each, as tab-separated lines or as one JSON array. List
 * reads its flags, then hands DeviceManager a callback: text is written as each device is
 * reported, while JSON objects gather in an array printed once at the end. Messages go to stderr,
 * so stdout holds nothing but the listing. The registration object hands List to the command
 * framework during static initialisation.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "session/DeviceManager.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"

namespace tz4870 {

namespace {

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    CliOptions options("list", "", CliOptions::MissingValue::Unexpected);
    options.Flag("--json", json);
    if (!options.Parse(args, err)) return kExitUsage;
    // Every device, whatever TZ4870_DEVICE selects: this is where the user
    // finds the serial numbers to select by.
    QJsonArray listed;
    const auto show = [&](const ListedDevice& device) {
        const std::string& serial = device.serialNumber;
        if (json) {
            // The serial goes in unfiltered, an empty one included, since the JSON writer does its
            // own escaping.
            listed.append(QJsonObject{{"serial", QString::fromStdString(serial)},
                                      {"description", QString::fromStdString(device.description)},
                                      {"answers", QString::fromStdString(Printable(device.answers))}});
            return;
        }
        // An unknown serial shows as "?", so that the first column is never blank.
        out << (serial.empty() ? "?" : Printable(serial)) << '\t' << Printable(device.description) << '\t'
            << Printable(device.answers) << '\n';
        // Flushed line by line: a silent device holds the listing up for about three seconds, and
        // those already found should show meanwhile.
        out.flush();
    };
    std::vector<ListedDevice> devices;
    try {
        devices = DeviceManager::ForEnvironment()->List(show);
    } catch (const std::invalid_argument& error) {
        // An environment setting that cannot be used counts as a usage error.
        err << error.what() << '\n';
        return kExitUsage;
    }
    if (devices.empty()) {
        // A script reading the listing gets an empty one, not nothing.
        if (json) out << "[]\n";
        err << "No device detected\n";
        return ExitStatusOf(FailureKind::NoDevice);
    }
    if (json) out << QJsonDocument(listed).toJson(QJsonDocument::Compact).toStdString() << '\n';
    return kExitOk;
}

const CliRegistration registration({
    "list",
    "list the devices and what answers on each",
    "usage: tz4870-cli list [--json]\n\n"
    "Prints one tab-separated line per device the driver lists (USB serial devices\n"
    "of vendor 0403 and the ports in TZ4870_PORTS; TZ4870_DEVICE is ignored): its\n"
    "serial number, its description, and what answers there: 'controller with\n"
    "PART', 'controller without a supported board', 'no controller' or 'cannot be\n"
    "opened: REASON' (for example permission denied, or busy in another program,\n"
    "named with its process id when it is a tz4870 program).\n"
    "The serial number is what --device selects in identify, capture and log.\n"
    "With --json, one JSON array instead: an object per device with the keys\n"
    "serial, description and answers ([] when there is no device).\n"
    "A device where nothing answers takes about three seconds to give up on.\n\n"
    "Exit status: 0 listed; 2 usage; 3 no device at all.\n",
    List,
});

}  // namespace

}  // namespace tz4870
