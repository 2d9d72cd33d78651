#include "tools/cli/CliOptions.h"

#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <ostream>

namespace tz4870 {

namespace {

// What CLI11 records for a flag given without "=VALUE".
const std::string kFlagGiven = "true";

// The name in a word that names an option: "--device" of "--device=X".
std::string OptionName(const std::string& word) {
    return word.rfind("--", 0) == 0 ? word.substr(0, word.find('=')) : word;
}

}  // namespace

CliOptions::CliOptions(std::string command, std::string hint, MissingValue missing)
    : command(std::move(command)), hint(std::move(hint)), missingValue(missing) {}

void CliOptions::Flag(const std::string& names, bool& on) {
    options.push_back(Option{names, &on, nullptr, std::nullopt});
}

void CliOptions::Value(const std::string& names, Check check, std::optional<std::string> missing) {
    options.push_back(Option{names, nullptr, std::move(check), std::move(missing)});
}

void CliOptions::Positional(std::string& value) {
    positional = &value;
}

void CliOptions::Positionals(std::vector<std::string>& values) {
    positionals = &values;
}

void CliOptions::NameUnknownOptions() {
    unknownOptions = true;
}

bool CliOptions::Parse(const std::vector<std::string>& args, std::ostream& err) const {
    // CLI11 reads "--opt=" as "--opt" awaiting the next word; here it gives
    // the empty value it says.
    std::vector<std::string> line;
    for (const std::string& word : args) {
        const bool emptyValue =
            word.size() > 3 && word.rfind("--", 0) == 0 && word.find('=') == word.size() - 1;
        line.push_back(emptyValue ? word.substr(0, word.size() - 1) : word);
        if (emptyValue) line.emplace_back();
    }
    // "--" ends the options, as everywhere on the command line: what follows
    // is the file, whatever it begins with ("-x.adc").
    std::vector<std::string> afterOptions;
    if (const auto end = EndOfOptions(line); end < line.size()) {
        afterOptions.assign(line.begin() + static_cast<std::ptrdiff_t>(end) + 1, line.end());
        line.resize(end);
    }
    std::optional<std::string> lastWithoutValue;
    std::unique_ptr<CLI::App> app;
    std::map<const CLI::Option*, const Option*> declared;
    const CLI::Option* file = nullptr;
    // CLI11 only splits the line: no help of its own, stray words kept for
    // the command's message, every occurrence of an option kept so that
    // each is checked and the last one wins.
    auto parse = [&] {
        app = std::make_unique<CLI::App>();
        app->set_help_flag();
        app->allow_extras();
        declared.clear();
        for (const Option& option : options) {
            CLI::Option* added = option.flag ? app->add_flag(option.names) : app->add_option(option.names);
            added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            declared[added] = &option;
        }
        file = positionals  ? app->add_option("FILE", *positionals)
               : positional ? app->add_option("FILE")
                            : nullptr;
        std::vector<std::string> reversed(line.rbegin(), line.rend());
        app->parse(reversed);
    };
    try {
        try {
            parse();
        } catch (const CLI::ArgumentMismatch&) {
            // Only the last word can lack its value. The line is read again
            // without it, so that a mistake before it is reported first.
            lastWithoutValue = line.back();
            line.pop_back();
            parse();
        }
    } catch (const CLI::ParseError& error) {
        Say(error.what() + hint, err);
        return false;
    }

    if (const auto strays = app->remaining(); !strays.empty()) {
        const std::string& word = strays.front();
        const bool dashed = !word.empty() && word[0] == '-';
        Say((unknownOptions && dashed ? "unknown option '" : "unexpected argument '") + word + "'" + hint,
            err);
        return false;
    }
    std::map<const CLI::Option*, std::size_t> seen;
    bool positionalGiven = false;
    for (const CLI::Option* given : app->parse_order()) {
        const std::string& value = given->results()[seen[given]++];
        if (given == file) {
            if (positional) *positional = value;
            positionalGiven = true;
            continue;
        }
        const Option& option = *declared.at(given);
        if (option.flag && value != kFlagGiven) {
            Say(given->get_name() + " takes no value" + hint, err);
            return false;
        }
        if (option.flag) {
            *option.flag = true;
        } else if (const auto problem = option.check(value)) {
            Say(*problem, err);
            return false;
        }
    }
    if (positionals && file) *positionals = file->results();
    for (const std::string& word : afterOptions) {
        if (positionals) {
            positionals->push_back(word);
            continue;
        }
        if (!positional || positionalGiven) {
            Say("unexpected argument '" + word + "'" + hint, err);
            return false;
        }
        *positional = word;
        positionalGiven = true;
    }
    if (lastWithoutValue) {
        // A word such as "-fo" (a flag and an option) names no option itself.
        const CLI::Option* given = app->get_option_no_throw(OptionName(*lastWithoutValue));
        const auto message = given ? Missing(*declared.at(given), *lastWithoutValue) : std::nullopt;
        Say(message.value_or(*lastWithoutValue + " needs a value" + hint), err);
        return false;
    }
    return true;
}

std::size_t CliOptions::EndOfOptions(const std::vector<std::string>& line) const {
    const auto takesValue = [this](const std::string& word) {
        for (const Option& option : options) {
            if (option.flag) continue;
            std::size_t begin = 0;
            while (begin <= option.names.size()) {
                const std::size_t end = std::min(option.names.find(',', begin), option.names.size());
                if (option.names.compare(begin, end - begin, word) == 0) return true;
                begin = end + 1;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == "--") return i;
        // "-o --" gives -o the value "--", as getopt does.
        if (takesValue(line[i])) ++i;
    }
    return line.size();
}

bool CliOptions::Fail(const std::string& message, std::ostream& err) const {
    Say(message + hint, err);
    return false;
}

std::optional<std::string> CliOptions::Missing(const Option& option, const std::string& word) const {
    if (option.missing) return option.missing;
    switch (missingValue) {
        case MissingValue::Unexpected:
            return "unexpected argument '" + word + "'" + hint;
        case MissingValue::NeedsValue:
            return std::nullopt;
        case MissingValue::Check:
            return option.check("");
    }
    return std::nullopt;
}

void CliOptions::Say(const std::string& message, std::ostream& err) const {
    err << "tz4870-cli " << command << ": " << message << '\n';
}

}  // namespace tz4870
