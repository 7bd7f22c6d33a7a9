// The committed pictures and sounds of the sample novel are exactly what its
// generator makes: a change to a picture is a change to the script.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged for the comparison. A file that cannot be opened reads as
// an empty string.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Looks through PATH for an executable file without starting it; empty entries in PATH are
// skipped.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Runs a program with arguments (no shell), its output going to a log file;
// returns the exit status.
int run(const std::vector<std::string>& argv, const fs::path& log) {
    // These are pointers into the caller's strings, which must stay unchanged until the spawn;
    // posix_spawn needs the list to end in a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env{"PYTHONDONTWRITEBYTECODE=1"};  // no caches in the source tree
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, because a growing vector would move its
    // strings.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open, so that stderr joins stdout in the log file rather than going to the
    // old output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument has to be the program's path.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1, so 0 means a normal, successful
    // end.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lists files by their path relative to root, with forward slashes, so that sets from two
// different trees can be compared.
std::set<std::string> filesUnder(const fs::path& root, bool generatedKindsOnly) {
    std::set<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        // Only a folder named tools directly under root is skipped; a deeper one has a longer
        // relative path.
        if (it->is_directory() && rel == "tools") {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const std::string ext = it->path().extension().string();
        if (!generatedKindsOnly || ext == ".webp" || ext == ".m4a") out.insert(rel);
    }
    return out;
}

TEST(PackageGenerator, RegeneratesEveryCommittedPictureAndSoundByteForByte) {
    for (const char* program : {"sox", "ffmpeg"}) {
        ASSERT_TRUE(onPath(program)) << program << " is missing: ./setup.sh deps installs the generator's tools";
    }
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "/usr/bin/python3 is missing: ./setup.sh deps";

    std::string pattern = (fs::temp_directory_path() / "ebrin-package-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so pattern must be read only after this
    // call.
    ASSERT_TRUE(mkdtemp(pattern.data())) << "cannot make a temporary folder";
    const fs::path tmp = pattern, out = tmp / "package", log = tmp / "generate.log";

    const fs::path package = EBRIN_PACKAGE_DIR;
    const int status = run({"/usr/bin/python3", (package / "tools" / "generate.py").string(), "--out", out.string()}, log);
    ASSERT_EQ(status, 0) << "the generator failed:\n" << slurp(log);

    std::vector<std::string> problems;
    const auto generated = filesUnder(out, false);
    for (const auto& rel : generated) {
        if (!fs::exists(package / rel)) {
            problems.push_back(rel + ": generated but not committed");
        } else if (slurp(out / rel) != slurp(package / rel)) {
            problems.push_back(rel + ": differs from the committed file");
        }
    }
    // The other direction of the comparison: here only pictures and sounds count, as the package
    // also holds files that are not generated.
    for (const auto& rel : filesUnder(package, true)) {
        if (!generated.count(rel)) problems.push_back(rel + ": committed but no longer generated");
    }
    EXPECT_GT(generated.size(), 200u);
    std::string list;
    for (const auto& p : problems) list += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << "regenerate with /usr/bin/python3 package/tools/generate.py and commit:" << list;

    // Reached only if no ASSERT failed, so after a failed generator run the folder and its log are
    // still there.
    fs::remove_all(tmp);
}

}  // namespace
