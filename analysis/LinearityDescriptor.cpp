/*
 * Defines the linearity analysis: what the user is shown, which parameters it takes, and the
 * function that runs it. The run turns arguments into code-density options, streams the record's
 * codes into a histogram, analyses that and hands the outcome on to be laid out as a result. The
 * descriptor is built once and shared, and the option parsing is a separate function so that other
 * callers can use it without a run.
 */
#include "analysis/LinearityDescriptor.h"

#include "analysis/CodeHistogram.h"
#include "analysis/LinearityResult.h"
#include "rules/RequestRules.h"

namespace tz4870 {

namespace {

// Goes from arguments to options, then codes to histogram, then histogram to figures. The range is
// filled in last because it depends on whether a window was asked for.
AnalysisResult Run(const AnalysisRecord& record, const AnalysisArguments& arguments) {
    CodeDensityOptions options = LinearityOptions(arguments);
    CodeHistogram histogram;
    // The codes arrive in blocks and only the histogram is kept for the analysis, so the order of
    // the samples plays no part in the result.
    VisitCodes(record, [&](std::span<const std::int32_t> block) { histogram.Add(block); });
    // The whole range must be overdriven; a window of codes need only lie
    // inside the codes hit.
    if (!options.window)
        options.range = ConverterCodeRange(static_cast<int>(arguments.Number("bits").value_or(record.bits)));
    // The histogram must be complete by here, as the analysis reads cumulative counts from it.
    return LinearityResult(AnalyseCodeDensity(histogram, options));
}

// Fills the descriptor field by field. The keys named in the description are those LinearityResult
// writes, so a key renamed there must be renamed in this text too.
AnalysisDescriptor Describe() {
    AnalysisDescriptor analysis;
    analysis.name = "linearity";
    analysis.title = "Linearity";
    analysis.menuText = "Lin&earity";
    analysis.objectName = "linearity";
    analysis.placementKey = "window/linearityPanelOpen";
    analysis.summary = "DNL and INL of a data file by the code-density (histogram) test";
    analysis.description =
        "Reads every code of the record, taken with a sine or a ramp (triangle) at\n"
        "the input that overdrives both ends of the converter's range, and finds each\n"
        "code's transition levels from the cumulative histogram (the arcsine\n"
        "distribution of a sine, the flat one of a ramp). The first and last codes\n"
        "hit take the input's tails and are left out. Gives, key by key:\n\n"
        "  input, line, samples   the input, the INL's line, the samples\n"
        "  codes                the first and last code analysed\n"
        "  dnl_min, dnl_max     differential nonlinearity, LSB: each code's width\n"
        "                       over the mean width, less 1 (-1: a missing code)\n"
        "  inl_min, inl_max     integral nonlinearity, LSB: each transition away\n"
        "                       from the line, every code's lower one and the top\n"
        "                       one (below code hi + 1); best-fit: the least-squares\n"
        "                       line through them all (IEEE 1241's independently\n"
        "                       based INL), end-point: through the first and last\n"
        "  missing_codes        the codes never hit (in text the first 20, and how\n"
        "                       many)\n"
        "  hits_per_code        the mean hits of the codes analysed\n"
        "  beta_lsb_99          the DNL's 99 % confidence half-width the record gives\n"
        "                       where the input hits codes least\n";
    analysis.refusals =
        "too few codes hit, the range not overdriven, the codes outside the codes hit or a single code";
    analysis.jsonNote = ", adding \"dnl\" and \"inl\" as [code, lsb] pairs";
    analysis.input = AnalysisDescriptor::Input::Codes;
    // The names here are the ones Run and LinearityOptions look up as plain strings; a name
    // changed on one side only would break the link. A "bits" argument takes effect only when no
    // "codes" window is given.
    analysis.parameters = {
        {"input", "input", AnalysisParameter::Type::Choice, nullptr, &rules::kInput, "",
         "what fed the converter (default sine)", std::nullopt, "Input", ""},
        {"line", "line", AnalysisParameter::Type::Choice, nullptr, &rules::kLine, "",
         "the INL's line: least squares through every transition (default), or through the first and last",
         std::nullopt, "INL line", ""},
        {"codes", "codes", AnalysisParameter::Type::CodeRange, nullptr, nullptr, "LO:HI",
         "analyse only these codes, e.g. around mid-scale; they must lie inside the codes hit, and the "
         "input need not then overdrive the range",
         std::nullopt, "Codes", ""},
        {"bits", "bits", AnalysisParameter::Type::Number, &rules::kBits, nullptr, "B",
         "the converter whose range must be overdriven, 12 to 20 (default: the record's own; a data file "
         "without it: 12)",
         std::nullopt, "", ""},
    };
    analysis.run = Run;
    return analysis;
}

}  // namespace

// The descriptor is built on the first call, which the language makes safe across threads, and
// later calls return the same object, so references to it stay valid until the program ends.
const AnalysisDescriptor& LinearityDescriptor() {
    static const AnalysisDescriptor analysis = Describe();
    return analysis;
}

CodeDensityOptions LinearityOptions(const AnalysisArguments& arguments) {
    CodeDensityOptions options;
    // Choices are matched by position: index 1 must stay the ramp in the rule's list, and any
    // other outcome selects the sine. The line below works the same way, with the end-point line
    // at index 1 and best-fit otherwise.
    options.input = arguments.ChoiceIndex("input") == 1 ? CodeDensityOptions::Input::Ramp
                                                        : CodeDensityOptions::Input::Sine;
    options.line = arguments.ChoiceIndex("line") == 1 ? CodeDensityOptions::Line::EndPoint
                                                      : CodeDensityOptions::Line::BestFit;
    // An absent argument leaves the window empty, which is what makes Run demand the converter's
    // whole range.
    options.window = arguments.CodeRange("codes");
    return options;
}

}  // namespace tz4870
