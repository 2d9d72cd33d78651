#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tz4870 {

// The options of one tz4870-cli command. CLI11 splits the line (-nN, -n N,
// --opt V, --opt=V, flags, the positional argument); the values are then
// checked in the order they were given, each by its command's own words, so
// that the first mistake on the line is reported as --help describes it.
// "--" ends the options: every word after it is an argument.
// CLI11 stays inside CliOptions.cpp: the commands see only this class.
class CliOptions {
  public:
    // Gives the message for a bad value, or nothing after storing the value.
    using Check = std::function<std::optional<std::string>(const std::string& value)>;

    // What a command says of an option that ends the line without its value.
    enum class MissingValue {
        Unexpected,  // "unexpected argument '-n'", as of any stray word
        NeedsValue,  // "--period needs a value"
        Check,       // the option's own message, as for an empty value
    };

    // Messages read "tz4870-cli COMMAND: ..."; `hint` ends those about stray
    // words, missing values and Fail() (" (see --help)", or nothing).
    CliOptions(std::string command, std::string hint, MissingValue missing);

    // `names` as CLI11 takes them, e.g. "-f,--force".
    void Flag(const std::string& names, bool& on);
    // `missing`, when given, is said instead of the command's rule above.
    void Value(const std::string& names, Check check, std::optional<std::string> missing = std::nullopt);
    // The one positional argument (a second one is a stray word).
    void Positional(std::string& value);
    // Any number of positional arguments (several files), in order.
    void Positionals(std::vector<std::string>& values);
    // Stray words beginning with '-' are then an "unknown option" rather than
    // an "unexpected argument".
    void NameUnknownOptions();

    // False after telling `err` the first mistake.
    bool Parse(const std::vector<std::string>& args, std::ostream& err) const;
    // For the mistakes a command finds after parsing: tells `err` and gives
    // false, as Parse() does.
    bool Fail(const std::string& message, std::ostream& err) const;

    // A check's usual ending: stores `parsed` in `target`, or gives `problem`.
    template <typename T, typename V>
    static std::optional<std::string> Store(T& target, const std::optional<V>& parsed, std::string problem) {
        if (!parsed) return problem;
        target = *parsed;
        return std::nullopt;
    }

  private:
    struct Option {
        std::string names;
        bool* flag = nullptr;
        Check check;
        std::optional<std::string> missing;
    };

    // Where the first "--" that is not an option's value stands in `line`,
    // or its size.
    std::size_t EndOfOptions(const std::vector<std::string>& line) const;
    std::optional<std::string> Missing(const Option& option, const std::string& word) const;
    void Say(const std::string& message, std::ostream& err) const;

    std::string command;
    std::string hint;
    MissingValue missingValue;
    std::vector<Option> options;
    std::string* positional = nullptr;
    std::vector<std::string>* positionals = nullptr;
    bool unknownOptions = false;
};

}  // namespace tz4870
