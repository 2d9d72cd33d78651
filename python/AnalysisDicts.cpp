/*
 * Lets Python list the analyses and run one, handing results over as dicts, lists and arrays.
 * BindAnalyses registers two functions: one turns the registry's descriptors into dicts, the other
 * checks a script's keywords against the same descriptors, points a record at the caller's arrays
 * and runs the analysis with the interpreter lock released. Its result goes through ResultDict,
 * which rounds curves by way of their decimal text and merges them with the figures in order.
 * Python objects are built or read only while the lock is held, so the numeric work sits in
 * separate blocks.
 */
#include "python/AnalysisDicts.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "analysis/AnalysisRegistry.h"
#include "analysis/AnalysisResult.h"
#include "python/ArgumentChecks.h"
#include "python/Arrays.h"
#include "python/Errors.h"
#include "rules/RuleFailure.h"

namespace py = pybind11;
using namespace py::literals;

namespace tz4870::python {

namespace {

using Codes = py::array_t<std::int32_t, py::array::c_style>;
using Times = py::array_t<std::int64_t, py::array::c_style>;

// from_chars ignores the locale, so a decimal point is read the same everywhere. Text it cannot
// parse leaves the value at 0.0.
double ReadBack(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The number as JSON's reader would give it: an int for a whole number
// printed without a point or an exponent.
py::object Quoted(double value, int digits) {
    // The choice is made on the printed text, not on the value: "12" becomes an int, while "12.5"
    // and "1e+06" contain other characters and become floats. The int is parsed by Python from the
    // text, so its size is not bound by a C++ integer type.
    const std::string text = FigureText(value, digits);
    if (text.find_first_not_of("-0123456789") == std::string::npos) return py::int_(py::str(text));
    return py::float_(ReadBack(text));
}

py::object FigureValue(const AnalysisFigure& figure) {
    switch (figure.kind) {
        case AnalysisFigure::Kind::Number:
            // A figure without a value becomes None, so its key still appears in the dict.
            return figure.value ? Quoted(*figure.value, figure.digits) : py::object(py::none());
        case AnalysisFigure::Kind::Text:
            return py::str(figure.text);
        case AnalysisFigure::Kind::Numbers: {
            py::list numbers;
            for (const double number : figure.numbers) numbers.append(Quoted(number, figure.digits));
            return numbers;
        }
        case AnalysisFigure::Kind::Texts: {
            py::list texts;
            for (const std::string& text : figure.texts) texts.append(py::str(text));
            return texts;
        }
    }
    return py::none();
}

// A curve's numbers as its printer quotes them, so that the array and the
// JSON agree.
void QuoteColumns(AnalysisCurve& curve) {
    // Values lie row after row, so column c is found at c, c + columns, c + 2 * columns: with 3
    // columns, column 1 is at 1, 4, 7. Columns beyond the end of digits, or with digits of 0 or
    // less, keep their full precision. With no columns the loop never starts, so the step is never
    // 0.
    const std::size_t columns = curve.columns.size();
    for (std::size_t column = 0; column < std::min(columns, curve.digits.size()); ++column) {
        if (curve.digits[column] <= 0) continue;
        char text[64];
        // Printing and parsing back in place does the rounding: with 4 digits 0.123456 becomes
        // "0.1235" and then the double nearest to that. The buffer has room for sign, point,
        // exponent and up to 57 significant digits.
        for (std::size_t i = column; i < curve.values.size(); i += columns) {
            const auto end = std::to_chars(text, text + sizeof text, curve.values[i],
                                           std::chars_format::general, curve.digits[column])
                                 .ptr;
            std::from_chars(text, end, curve.values[i]);
        }
    }
}

const char* TypeName(AnalysisParameter::Type type) {
    switch (type) {
        case AnalysisParameter::Type::Number:
            return "number";
        case AnalysisParameter::Type::Choice:
            return "choice";
        case AnalysisParameter::Type::CodeRange:
            return "code_range";
    }
    return "";
}

py::list Describe() {
    py::list analyses;
    for (const AnalysisDescriptor* analysis : Analyses()) {
        py::list parameters;
        for (const AnalysisParameter& parameter : analysis->parameters) {
            py::dict entry("name"_a = parameter.pythonName, "option"_a = "--" + parameter.cliName,
                           "type"_a = TypeName(parameter.type), "help"_a = parameter.help);
            // None tells the script that the parameter has no default. A choice defaults to the
            // first of its names, so that list must not be empty; a parameter with a default
            // number must also carry its number rule, which decides between int and float.
            py::object defaultValue = py::none();
            if (parameter.type == AnalysisParameter::Type::Choice) {
                py::list choices;
                for (const char* name : parameter.choice->names) choices.append(name);
                entry["choices"] = choices;
                defaultValue = py::str(parameter.choice->names.front());
            } else if (parameter.defaultNumber) {
                defaultValue = parameter.number->whole
                                   ? py::object(py::int_(static_cast<long long>(*parameter.defaultNumber)))
                                   : py::object(py::float_(*parameter.defaultNumber));
            }
            entry["default"] = defaultValue;
            parameters.append(entry);
        }
        analyses.append(
            py::dict("name"_a = analysis->name, "title"_a = analysis->title, "summary"_a = analysis->summary,
                     "description"_a = analysis->description, "refusals"_a = analysis->refusals,
                     "takes_times"_a = analysis->input == AnalysisDescriptor::Input::CodesWithTimes,
                     "record"_a = analysis->pythonRecord, "parameters"_a = parameters));
    }
    return analyses;
}

// For a value of a usable type that breaks the rule; WrongType is for one that cannot be
// interpreted at all. Scripts see ValueError and TypeError respectively.
[[noreturn]] void Refuse(const std::string& keyword, const std::string& needs, py::handle value) {
    throw py::value_error(keyword + " needs " + needs + ", not " + Shown(value));
}

[[noreturn]] void WrongType(const std::string& keyword, const std::string& needs, py::handle value) {
    throw py::type_error(keyword + " needs " + needs + ", not " + Shown(value) + " (" +
                         std::string(py::str(value.get_type().attr("__name__"))) + ")");
}

// A script's keywords checked by the parameters' rules, as strictly as the
// command line checks the options' texts.
void SetArguments(const AnalysisDescriptor& analysis, const py::dict& keywords,
                  AnalysisArguments& arguments) {
    // The loop follows the parameters, not the keywords, so a keyword the analysis does not know
    // is passed over here. None counts as not given and leaves the argument unset.
    for (const AnalysisParameter& parameter : analysis.parameters) {
        const std::string& keyword = parameter.pythonName;
        if (!keywords.contains(keyword)) continue;
        const py::handle value = keywords[py::str(keyword)];
        if (value.is_none()) continue;
        switch (parameter.type) {
            case AnalysisParameter::Type::Number: {
                const auto number = NumberOf(value);
                if (!number) WrongType(keyword, parameter.Needs(), value);
                // The setters return something that tests true when they refuse the value.
                if (arguments.SetNumber(keyword, *number)) Refuse(keyword, parameter.Needs(), value);
                break;
            }
            case AnalysisParameter::Type::Choice:
                if (!PyUnicode_Check(value.ptr())) WrongType(keyword, parameter.Needs(), value);
                if (arguments.SetChoice(keyword, value.cast<std::string>()))
                    Refuse(keyword, parameter.Needs(), value);
                break;
            case AnalysisParameter::Type::CodeRange: {
                const std::string needs = "(lo, hi), two whole codes with lo at most hi";
                // A str is a sequence too, so "ab" would otherwise pass as a pair. The length is
                // asked last because len raises its own error on an object that has none.
                if (!py::isinstance<py::sequence>(value) || PyUnicode_Check(value.ptr()) ||
                    py::len(value) != 2)
                    WrongType(keyword, needs, value);
                const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
                const auto lo = NumberOf(pair[0]);
                const auto hi = NumberOf(pair[1]);
                if (!lo || !hi) WrongType(keyword, needs, value);
                if (arguments.SetCodeRange(keyword, *lo, *hi)) Refuse(keyword, needs, value);
                break;
            }
        }
    }
}

// The analysis `name` of `codes` (with their host times, when given) from a
// converter of `recordBits` (None: the codes do not say; `bits` must then be
// given), read against `recordRef` volts and `recordSpan`: the dict of its
// figures and curves.
py::dict RunAnalysisFor(const std::string& name, const Codes& codes, const std::optional<Times>& times,
                         std::optional<std::int32_t> recordBits, double recordRef, double recordSpan,
                         std::optional<double> recordPeriodMs, const py::dict& keywords) {
    const AnalysisDescriptor* analysis = FindAnalysis(name);
    if (!analysis) throw py::value_error("no analysis '" + name + "'");
    if (codes.ndim() != 1) throw py::value_error("codes must be one-dimensional");
    AnalysisArguments arguments = analysis->Arguments();
    SetArguments(*analysis, keywords, arguments);
    // A Recording's own spacing stands in for a period not given, as the
    // command takes it from the record's host times (unless no period can
    // be that far apart).
    if (recordPeriodMs && arguments.Find("period") && !arguments.Given("period"))
        arguments.SetNumber("period", *recordPeriodMs);
    // Checked after the keywords are set, since Given depends on them. An analysis without a bits
    // argument runs even when the converter is unknown.
    if (arguments.Find("bits") && !arguments.Given("bits") && !recordBits) {
        throw py::value_error(
            "bits= is needed: an array of codes does not say which converter it came from (a Recording "
            "does)");
    }
    AnalysisRecord record;
    // Only a pointer and a length are passed. That is enough because the c_style array type
    // guarantees contiguous elements, and the caller's reference keeps the buffer alive during the
    // run.
    record.codes = {codes.data(), static_cast<std::size_t>(codes.size())};
    if (times) {
        if (times->ndim() != 1 || times->size() != codes.size())
            throw py::value_error("times_ns must hold one time for each code");
        record.timesNs = {times->data(), static_cast<std::size_t>(times->size())};
    }
    // The 12 is reached only when the analysis has no bits argument or the script gave one,
    // because the check above has stopped the remaining case.
    record.bits = recordBits.value_or(12);
    record.refVoltage = recordRef;
    record.span = recordSpan;
    // The failure is carried out of the block in a variable, so that the Python error is raised
    // with the interpreter lock held again. Nothing inside the block may touch a Python object.
    std::optional<RuleFailure> failure;
    AnalysisResult result;
    {
        py::gil_scoped_release release;
        try {
            result = RunAnalysis(*analysis, record, arguments);
        } catch (const RuleFailure& refused) {
            failure = refused;
        }
    }
    if (failure) {
        Raise(failure->Kind(),
              failure->Kind() == FailureKind::EmptyRecord ? "no codes to analyse" : failure->what());
    }
    return ResultDict(std::move(result));
}

}  // namespace

py::dict ResultDict(AnalysisResult&& result) {
    {
        py::gil_scoped_release release;
        for (AnalysisCurve& curve : result.curves) {
            if (curve.inJson) QuoteColumns(curve);
        }
    }
    py::dict figures;
    const std::size_t count = result.figures.size();
    // In the JSON's order: a curve before the figure its afterFigures names.
    for (std::size_t i = 0; i <= count; ++i) {
        for (AnalysisCurve& curve : result.curves) {
            if (!curve.inJson || std::min(curve.afterFigures, count) != i) continue;
            // The shape is taken before the values are moved into the array.
            const auto rows = static_cast<py::ssize_t>(curve.Rows());
            const auto columns = static_cast<py::ssize_t>(curve.columns.size());
            figures[py::str(curve.name)] = ToArray(std::move(curve.values), {rows, columns});
        }
        if (i < count) figures[py::str(result.figures[i].name)] = FigureValue(result.figures[i]);
    }
    return figures;
}

// No argument has a default here, so callers must pass all eight, with None for times, record_bits
// or record_period_ms when absent.
void BindAnalyses(py::module_& module) {
    module.def("analyses", &Describe);
    module.def("run_analysis", &RunAnalysisFor, "name"_a, "codes"_a, "times"_a, "record_bits"_a,
               "record_ref"_a, "record_span"_a, "record_period_ms"_a, "keywords"_a);
}

}  // namespace tz4870::python
