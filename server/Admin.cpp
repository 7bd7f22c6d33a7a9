/*
 * Builds the command line's administration subcommands and runs the one that was given against the
 * store. The constructor ties each option to a member and each subcommand to a function; parsing
 * fills the members, and run then calls the function, which reads them. The order is therefore
 * construct, parse, ask chosen, then run. Both the options and the functions point into this
 * object, so it must stay at the same address from construction until run has returned. Tables and
 * results go to out, failures to err, and the functions return the exit status.
 */
#include "server/Admin.h"

#include "server/PostgresDatabase.h"
#include "server/Store.h"
#include "server/Text.h"

namespace ebrin::server {

namespace {

// Tabs and line breaks inside a cell would break the table's columns.
std::string cell(const std::string& text) {
    // Each such byte becomes one space, so the length stays the same: "a\r\nb" comes out as "a",
    // two spaces, "b". None of the three values occurs inside a multi-byte UTF-8 character, so
    // other text passes through unchanged.
    std::string out;
    for (char c : text) {
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

// Shared ending of the delete commands. The caller has already run the deletion and passes its
// result as changed; false means that nothing had that id, which is reported on err with exit
// status 1.
int done(std::ostream& out, std::ostream& err, bool changed, const std::string& what, std::int64_t id) {
    if (!changed) {
        err << "no " << what << " with id " << id << "\n";
        return 1;
    }
    out << what << " " << id << " deleted\n";
    return 0;
}

}  // namespace

AdminCommands::AdminCommands(CLI::App& app) {
    // A group does nothing by itself: require_subcommand(1) makes the parser refuse "present"
    // without exactly one of add, list or delete after it.
    auto group = [&app](const char* name, const char* description) {
        CLI::App* sub = app.add_subcommand(name, description);
        sub->require_subcommand(1);
        return sub;
    };
    // Creates the subcommand and records its function in commands_, where chosen and run look for
    // it; a subcommand added to the parser directly would be parsed but never run. The new
    // CLI::App is returned so that the caller can attach options to it.
    auto add = [this](CLI::App* parent, const char* name, const char* description,
                      std::function<int(Store&, std::ostream&, std::ostream&)> run) {
        CLI::App* sub = parent->add_subcommand(name, description);
        commands_.push_back({sub, std::move(run)});
        return sub;
    };

    CLI::App* present = group("present", "Jewel presents handed out once to every reader at start");
    // The lambda runs only after parsing, so point_ and note_ hold the given values by then,
    // already checked against the range below.
    add(present, "add", "Add a present", [this](Store& s, std::ostream& out, std::ostream&) {
        out << "present " << s.addPresent(point_, note_) << " added\n";
        return 0;
    })->add_option("--point", point_, "Jewels it gives")->required()->check(CLI::Range(1, 1000000));
    // The chain above ends in an option, not in the subcommand, so "present add" is fetched back
    // as the last command recorded. This line must stay ahead of the next add, or --note would
    // land on another command.
    commands_.back().app->add_option("--note", note_, "A note for the operators");
    add(present, "list", "List the presents", [](Store& s, std::ostream& out, std::ostream&) {
        out << "id\tpoint\tnote\n";
        for (const Present& p : s.presents()) {
            out << p.id << "\t" << p.point << "\t" << cell(p.note) << "\n";
        }
        return 0;
    });
    add(present, "delete", "Delete a present", [this](Store& s, std::ostream& out, std::ostream& err) {
        // id_ is shared by all the delete commands and by "comment restore". That works because
        // run carries out a single command; id is required, so the initial 0 is not used by
        // accident.
        return done(out, err, s.deletePresent(id_), "present", id_);
    })->add_option("id", id_, "Present id")->required();

    CLI::App* lineup = group("lineup", "The other titles shown in the lineup gallery");
    // The subcommand is kept in a variable because several options are attached to it below.
    CLI::App* lineupAdd = add(lineup, "add", "Add a title", [this](Store& s, std::ostream& out, std::ostream&) {
        LineupEntry e;
        e.title = title_;
        e.icon = icon_;
        e.store = store_;
        e.badge = badge_;
        e.star = star_;
        e.count = count_;
        e.soon = soon_;
        out << "lineup " << s.addLineup(e) << " added\n";
        return 0;
    });
    lineupAdd->add_option("--icon", icon_, "An http(s) address, or a path under the static folder")->required();
    lineupAdd->add_option("--store", store_, "Address of the store page")->required();
    lineupAdd->add_option("--title", title_, "Title, for the operators");
    lineupAdd->add_option("--badge", badge_, "1: new, 2: hot, 0: none")->check(CLI::Range(0, 2));
    // Counted in halves: 7 stands for three and a half stars, and 10 for five. Without the option
    // star_ stays 0.
    lineupAdd->add_option("--star", star_, "Rating in half stars")->check(CLI::Range(0, 10));
    lineupAdd->add_option("--count", count_, "Number shown under the rating")->check(CLI::NonNegativeNumber);
    lineupAdd->add_flag("--soon", soon_, "Not out yet");
    add(lineup, "list", "List the titles", [](Store& s, std::ostream& out, std::ostream&) {
        out << "id\ttitle\ticon\tstore\tbadge\tstar\tcount\tsoon\n";
        for (const LineupEntry& e : s.lineupEntries()) {
            out << e.id << "\t" << cell(e.title) << "\t" << cell(e.icon) << "\t" << cell(e.store) << "\t" << e.badge
                << "\t" << e.star << "\t" << e.count << "\t" << (e.soon ? 1 : 0) << "\n";
        }
        return 0;
    });
    add(lineup, "delete", "Delete a title", [this](Store& s, std::ostream& out, std::ostream& err) {
        return done(out, err, s.deleteLineup(id_), "lineup", id_);
    })->add_option("id", id_, "Lineup id")->required();

    CLI::App* comment = group("comment", "Readers' comments");
    CLI::App* commentList =
        add(comment, "list", "List comments, newest first", [this](Store& s, std::ostream& out, std::ostream&) {
            out << "id\tchapter\tscenario_id\tlanguage\treports\thidden\tposted\tbody\n";
            // The braces fill the filter by position, so their order must match its fields.
            // chapter_ is an optional, which tells "no --chapter given" apart from chapter 0.
            for (const Comment& c : s.comments({chapter_, hidden_, limit_})) {
                out << c.id << "\t" << c.chapter << "\t" << c.scenarioId << "\t" << cell(c.language) << "\t"
                    << c.reports << "\t" << (c.hidden ? 1 : 0) << "\t" << utcTimestamp(c.createdMs) << "\t"
                    << cell(c.body) << "\n";
            }
            return 0;
        });
    commentList->add_option("--chapter", chapter_, "Only this chapter");
    commentList->add_flag("--hidden", hidden_, "Only comments hidden by reports");
    // limit_ is shared with "contact list" and starts at 100, so both lists stop at 100 rows
    // unless told otherwise.
    commentList->add_option("--limit", limit_, "At most this many")->check(CLI::PositiveNumber);
    add(comment, "delete", "Delete a comment and its reports", [this](Store& s, std::ostream& out, std::ostream& err) {
        return done(out, err, s.deleteComment(id_), "comment", id_);
    })->add_option("id", id_, "Comment id")->required();
    add(comment, "restore", "List a hidden comment again and forget its reports",
        [this](Store& s, std::ostream& out, std::ostream& err) {
            // The check is written out here because done would report the comment as "deleted".
            if (!s.restoreComment(id_)) {
                err << "no comment with id " << id_ << "\n";
                return 1;
            }
            out << "comment " << id_ << " restored\n";
            return 0;
        })
        ->add_option("id", id_, "Comment id")
        ->required();

    CLI::App* report = group("report", "Readers' reports of comments");
    add(report, "list", "List reports, oldest first", [this](Store& s, std::ostream& out, std::ostream&) {
        out << "comment_id\treporter\tchapter\tscenario_id\treported\n";
        // Without --comment the optional stays empty, so no comment id is passed on, not even 0.
        for (const Report& r : s.reports(comment_)) {
            out << r.commentId << "\t" << r.reporter << "\t" << r.chapter << "\t" << r.scenarioId << "\t"
                << utcTimestamp(r.createdMs) << "\n";
        }
        return 0;
    })->add_option("--comment", comment_, "Only reports of this comment");

    CLI::App* credit = group("credit", "Lines of the credits page");
    CLI::App* creditAdd = add(credit, "add", "Add a line", [this](Store& s, std::ostream& out, std::ostream&) {
        // The 0 only fills the first field of the new line; the id printed is the one addCredit
        // returns.
        out << "credit " << s.addCredit({0, language_, role_, names_}) << " added\n";
        return 0;
    });
    creditAdd->add_option("--language", language_, "Locale code: en, ja, ko, zh-CN, zh-TW")->required();
    creditAdd->add_option("--role", role_, "What was done")->required();
    creditAdd->add_option("--names", names_, "Who did it")->required();
    add(credit, "list", "List the lines", [](Store& s, std::ostream& out, std::ostream&) {
        out << "id\tlanguage\trole\tnames\n";
        for (const Credit& c : s.allCredits()) {
            out << c.id << "\t" << cell(c.language) << "\t" << cell(c.role) << "\t" << cell(c.names) << "\n";
        }
        return 0;
    });
    add(credit, "delete", "Delete a line", [this](Store& s, std::ostream& out, std::ostream& err) {
        return done(out, err, s.deleteCredit(id_), "credit", id_);
    })->add_option("id", id_, "Credit id")->required();

    add(&app, "copy-to", "Copy the whole database (readers, comments, reports, presents, the hash key...) into a new,"
                         " empty one: a SQLite file or a postgresql:// URL",
        [this](Store& s, std::ostream& out, std::ostream&) {
            // copyTo returns pairs of a table and its row count, printed one per line, so the
            // operator can compare them with the source.
            for (const auto& [table, rows] : s.copyTo(target_)) {
                out << table << "\t" << rows << "\n";
            }
            out << "copied " << s.database().name() << " into " << redactPassword(target_) << "\n";
            return 0;
        })
        ->add_option("target", target_, "The database to fill; it must be empty")
        ->required();

    CLI::App* contact = group("contact", "Messages sent from the contact page");
    add(contact, "list", "List messages, newest first", [this](Store& s, std::ostream& out, std::ostream&) {
        out << "id\tlanguage\tsent\temail\tmessage\n";
        for (const ContactMessage& m : s.contactMessages(limit_)) {
            out << m.id << "\t" << cell(m.language) << "\t" << utcTimestamp(m.createdMs) << "\t" << cell(m.email) << "\t"
                << cell(m.message) << "\n";
        }
        return 0;
    })->add_option("--limit", limit_, "At most this many")->check(CLI::PositiveNumber);
}

// Meaningful only after the application has parsed its arguments. Only the subcommands recorded by
// add are asked, not the groups above them.
bool AdminCommands::chosen() const {
    for (const Command& command : commands_) {
        if (command.app->parsed()) {
            return true;
        }
    }
    return false;
}

// Runs the first parsed command in the order they were added, and no other. The status is the
// command's own: 0 when done, 1 when the id was not found. 2 means that no administration command
// was given, which a caller avoids by asking chosen first.
int AdminCommands::run(Store& store, std::ostream& out, std::ostream& err) const {
    for (const Command& command : commands_) {
        if (command.app->parsed()) {
            return command.run(store, out, err);
        }
    }
    return 2;
}

}  // namespace ebrin::server
