/*
 * Finds the controller, reads which board it carries and prints the result as text lines or as one
 * JSON object. Identify() parses the options, has MakeCliDriver() make the driver, and builds a
 * DataCapture on it that answers for the board. A HardwareException from building or reading the
 * capture becomes the exit status through ReportHardwareError().
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <ostream>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliDriver.h"
#include "tools/cli/CliOptions.h"
#include "tools/cli/CommonOptions.h"

namespace tz4870 {

namespace {

// Keeps the low byte of each character, which is exact for ASCII. The JSON branch converts the
// wide name with Qt instead and needs no narrowing.
std::string Narrow(const std::wstring& wide) {
    std::string text;
    for (const wchar_t c : wide) text.push_back(static_cast<char>(c));
    return text;
}

int Identify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> device;
    bool json = false;
    // NameUnknownOptions() is not called, so a mistyped "--jsn" is an "unexpected argument". A
    // --device without its value still gets its own message, which goes before the rule chosen
    // here.
    CliOptions options("identify", "", CliOptions::MissingValue::Unexpected);
    AddDeviceOption(options, device);
    options.Flag("--json", json);
    if (!options.Parse(args, err)) return kExitUsage;
    // Made outside the try block because the handler below still needs the driver to report the
    // error.
    const auto driver = MakeCliDriver(err, device);
    if (!driver) return kExitUsage;
    try {
        const DataCapture capture(driver);
        if (json) {
            // The same keys as the text; JSON escapes what a device sent.
            const QJsonObject board{
                {"serial", QString::fromStdString(capture.SerialNumber())},
                {"part", QString::fromStdWString(capture.GetPartName())},
                {"code", capture.PartCode()},
                {"bits", capture.ResolutionBits()},
                {"hexdigits", capture.HexDigits()},
                {"span", capture.SpanFactor()},
                {"command", QString::fromStdString(capture.ReadCommand())},
            };
            // Compact puts the object on one line. QJsonObject keeps its keys sorted, so they come
            // out from "bits" to "span" and not in the order of the text lines.
            out << QJsonDocument(board).toJson(QJsonDocument::Compact).toStdString() << '\n';
            return kExitOk;
        }
        out << "serial: " << Printable(capture.SerialNumber()) << '\n'
            << "part: " << Printable(Narrow(capture.GetPartName())) << '\n'
            << "code: " << capture.PartCode() << '\n'
            << "bits: " << capture.ResolutionBits() << '\n'
            << "hexdigits: " << capture.HexDigits() << '\n'
            << "span: " << capture.SpanFactor() << '\n'
            << "command: " << capture.ReadCommand() << '\n';
    } catch (const HardwareException& error) {
        return ReportHardwareError(error, *driver, err);
    }
    return kExitOk;
}

// The keys named in this help are those of both output forms; a new one belongs in the JSON
// object, the text and here.
const CliRegistration registration({
    "identify",
    "find the controller and print the demo board it carries",
    "usage: tz4870-cli identify [--device SERIAL] [--json]\n\n"
    "Finds the HX814 controller as the program does and prints, one 'key: value'\n"
    "line each: serial, part, code, bits, hexdigits, span, command (with --json,\n"
    "one JSON object with these keys).\n\n"
    "The controller is found among the USB serial devices of vendor 0403 and the\n"
    "ports named in TZ4870_PORTS (colon-separated); TZ4870_SIMULATE selects the\n"
    "simulated one. --device SERIAL (default TZ4870_DEVICE) looks only at the\n"
    "device listed under that serial number (see tz4870-cli list).\n"
    "Exit status: 0 found; 2 usage; 3 no controller; 4 no supported board;\n"
    "5 cannot open; 7 reset failed.\n",
    Identify,
});

}  // namespace

}  // namespace tz4870
