/*
 * Turns the declarations of the Wire functions into CLI11 subcommands and options. AddCommand sets
 * the subcommand that later Option and Flag calls extend, and parsing then writes the values into
 * the caller's variables and stores the chosen run for Chosen.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

namespace mlgtool {

OptionSpec &OptionSpec::Required() {
    option_->required();
    return *this;
}

OptionSpec &OptionSpec::Type(const char *name) {
    option_->type_name(name);
    return *this;
}

// Both ends are allowed: with Range(1, 5), 1 and 5 pass and 6 is a parse error.
OptionSpec &OptionSpec::Range(long low, long high) {
    option_->check(CLI::Range(low, high));
    return *this;
}

OptionSpec &OptionSpec::OneOf(std::initializer_list<const char *> words) {
    option_->check(CLI::IsMember(std::vector<std::string>(words.begin(), words.end())));
    return *this;
}

OptionSpec &OptionSpec::CommaList() {
    option_->delimiter(',');
    return *this;
}

void CommandLine::AddCommand(const char *name, const char *description, Run run) {
    current_ = app_.add_subcommand(name, description);
    // Parsing only stores the run, so the caller decides when it executes. The callback holds
    // `this`, so this object must stay in place until parsing ends.
    current_->callback([this, run = std::move(run)] { chosen_ = run; });
}

// CLI11 keeps a reference to `value` and writes it during parsing, so it must live until then.
OptionSpec CommandLine::Option(const char *names, std::string &value, const char *help) {
    return OptionSpec(current_->add_option(names, value, help));
}

OptionSpec CommandLine::Option(const char *names, long &value, const char *help) {
    return OptionSpec(current_->add_option(names, value, help));
}

OptionSpec CommandLine::Option(const char *names, unsigned long &value, const char *help) {
    return OptionSpec(current_->add_option(names, value, help));
}

OptionSpec CommandLine::Option(const char *names, std::vector<int> &values, const char *help) {
    return OptionSpec(current_->add_option(names, values, help));
}

OptionSpec CommandLine::Option(const char *names, std::vector<std::string> &values, const char *help) {
    return OptionSpec(current_->add_option(names, values, help));
}

void CommandLine::Flag(const char *names, bool &value, const char *help) { current_->add_flag(names, value, help); }

void CommandLine::Ini(std::string &ini, const char *help) { Option("--ini", ini, help).Type("FILE"); }

}  // namespace mlgtool
