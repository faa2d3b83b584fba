/*
 * Finds a schema under the reference folder and runs xmllint on a file as a child process. An
 * empty path from referenceSchema is turned by schemaErrors into an error text, since an empty
 * result means the file passed. The child writes to a temporary file, which is read back and
 * removed before the exit status decides the result.
 */
#include "schemacheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tempfolder.h"

extern char** environ;

std::filesystem::path referenceSchema(const std::string& relative) {
    const std::filesystem::path reference = referenceFolder();
    if (reference.empty())
        return {};
    const std::filesystem::path schema = reference / "schemas" / relative;
    std::error_code ec;
    return std::filesystem::is_regular_file(schema, ec) ? schema : std::filesystem::path();
}

std::string schemaErrors(const std::filesystem::path& schema, const std::string& file) {
    if (schema.empty())
        return "no schema to check against";
    char output[] = "/tmp/qor-xmllint.XXXXXX";
    const int fd = mkstemp(output);
    if (fd < 0)
        return "could not make the file for xmllint's output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams share one descriptor, so messages keep the order they were written in. A
    // file, unlike a pipe, needs no reader while the parent waits.
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    const std::string schemaText = schema.string();
    std::vector<char*> argv = {const_cast<char*>("xmllint"), const_cast<char*>("--noout"),
                               const_cast<char*>("--nonet"),  const_cast<char*>("--schema"),
                               const_cast<char*>(schemaText.c_str()), const_cast<char*>(file.c_str()),
                               nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xmllint", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    int status = 0;
    // With no child started there is nothing to wait for. A signal can interrupt waitpid, so EINTR
    // waits again.
    if (spawned == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    std::ifstream in(output);
    std::stringstream said;
    said << in.rdbuf();
    unlink(output);
    if (spawned != 0)
        return "xmllint could not be started (libxml2-utils is installed by scripts/install-deps)";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::string();
    // A child ended by a signal has no exit code and is reported as -1.
    return "xmllint exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " + said.str();
}
