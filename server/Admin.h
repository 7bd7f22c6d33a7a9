// The administration subcommands of ebrin-server, so that nobody has to
// write SQL against a live database:
//
//   present add --point N [--note TEXT] | present list | present delete ID
//   lineup add --icon PATH|URL --store URL [--title T --badge N --star N --count N --soon]
//   lineup list | lineup delete ID
//   comment list [--chapter N] [--hidden] [--limit N] | comment delete ID | comment restore ID
//   report list [--comment ID]
//   credit add --language L --role R --names N | credit list | credit delete ID
//   contact list [--limit N]
//   copy-to TARGET (a new SQLite file or an empty PostgreSQL database)
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ebrin::server {

class Store;

class AdminCommands {
public:
    // Adds the subcommands to the application's command line.
    explicit AdminCommands(CLI::App& app);

    // A subcommand was given on the command line.
    bool chosen() const;

    // Runs it; prints a table (or what was done) to out. Returns the exit status.
    int run(Store& store, std::ostream& out, std::ostream& err) const;

private:
    struct Command {
        CLI::App* app;
        std::function<int(Store&, std::ostream&, std::ostream&)> run;
    };

    std::vector<Command> commands_;

    std::int64_t id_ = 0;
    std::int64_t point_ = 0;
    std::string note_;
    std::string icon_;
    std::string store_;
    std::string title_;
    int badge_ = 0;
    int star_ = 0;
    int count_ = 0;
    bool soon_ = false;
    std::optional<std::int64_t> chapter_;
    std::optional<std::int64_t> comment_;
    bool hidden_ = false;
    int limit_ = 100;
    std::string language_;
    std::string role_;
    std::string names_;
    std::string target_;
};

}  // namespace ebrin::server
