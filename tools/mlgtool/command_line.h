// How a command puts itself on mlgtool's command line: its name, what it
// does, its options and the function that runs it. Each command module has
// one Wire function that says all of that (commands/build.cpp is the model):
//
//   void WireBuild(CommandLine &line) {
//       BuildOptions &o = line.Command<BuildOptions>("build", "Make an MLG file ...", RunBuild);
//       line.Option("SOURCE", o.source, "CSV source, UTF-8, RFC 4180").Required().Type("CSV");
//       line.Option("-o,--output", o.output, "MLG file to write").Required().Type("MLG");
//       line.Ini(o.ini, "match the language columns to the NAMEs of this INI file");
//   }
//
// and main.cpp lists the Wire functions. The options go to the command
// added last. A name without a leading '-' is a positional argument. CLI11
// parses the line (command_line.cpp); the commands never see it, so that
// only one file of the tool compiles its header.
#ifndef MLGTOOL_COMMAND_LINE_H
#define MLGTOOL_COMMAND_LINE_H

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "diag.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace mlgtool {

// One option of a command, to say more about it.
class OptionSpec {
  public:
    explicit OptionSpec(CLI::Option *option) : option_(option) {}
    OptionSpec &Required();
    // The word for its value in --help ("FILE", "POSITION").
    OptionSpec &Type(const char *name);
    // A number from `low` to `high`.
    OptionSpec &Range(long low, long high);
    // One of these words.
    OptionSpec &OneOf(std::initializer_list<const char *> words);
    // A list: "--lang 1,2" as "--lang 1 --lang 2".
    OptionSpec &CommaList();

  private:
    CLI::Option *option_;
};

class CommandLine {
  public:
    // The command to run, once the line is parsed; empty when none was named.
    using Run = std::function<int(Diagnostics &)>;

    explicit CommandLine(CLI::App &app) : app_(app) {}

    // Adds command `name`; the options that follow fill the Options this
    // returns, and when the line names the command, `run` gets them.
    template <typename Options>
    Options &Command(const char *name, const char *description, int (*run)(const Options &, Diagnostics &)) {
        auto options = std::make_shared<Options>();
        Options &filled = *options;
        AddCommand(name, description, [options, run](Diagnostics &d) { return run(*options, d); });
        owned_.push_back(std::move(options));
        return filled;
    }

    OptionSpec Option(const char *names, std::string &value, const char *help);
    OptionSpec Option(const char *names, long &value, const char *help);
    OptionSpec Option(const char *names, unsigned long &value, const char *help);
    OptionSpec Option(const char *names, std::vector<int> &values, const char *help);
    OptionSpec Option(const char *names, std::vector<std::string> &values, const char *help);
    // An option without a value: true when given.
    void Flag(const char *names, bool &value, const char *help);
    // "--ini FILE", which most commands take.
    void Ini(std::string &ini, const char *help);

    // The run of the command the line named (after parsing).
    const Run &Chosen() const { return chosen_; }

  private:
    void AddCommand(const char *name, const char *description, Run run);

    CLI::App &app_;
    CLI::App *current_ = nullptr;
    Run chosen_;
    std::vector<std::shared_ptr<void>> owned_;
};

// Each command's Wire function (the commands' headers declare their own).
using Wiring = void (*)(CommandLine &line);

}  // namespace mlgtool

#endif
