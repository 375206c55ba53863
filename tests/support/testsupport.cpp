/*
 * Implements the shared test helpers. They cover a timed thread runner that can free FIFO waits,
 * forked-child runners, a self-removing scratch folder, a scoped environment variable, whole-file
 * reads and writes, and fixture paths that environment variables can override. TempDir, WriteFile
 * and ReadFile underpin the rest: RunUnderFileSizeLimit's child writes its report into a TempDir,
 * and the parent reads it back after the child exits.
 */
#include "tests/support/testsupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace lorvane::testsupport {

bool FinishesWithoutBlocking(const std::string& fifo, std::function<void()> step, std::chrono::seconds limit) {
    // The promise is shared with the worker so it outlives this function when the worker is
    // detached below.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([step = std::move(step), done] {
        try {
            step();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    if (finished.wait_for(limit) == std::future_status::ready) {
        worker.join();
        // get() rethrows whatever the step threw, as stored by set_exception.
        finished.get();
        return true;
    }
    // Opening each end nonblocking gives a step blocked in open() on the FIFO its partner; the
    // descriptor is closed at once, and a failed open is ignored.
    for (const int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
        const int fd = ::open(fifo.c_str(), flags | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    // A step that is still not free is left behind rather than waited for.
    if (finished.wait_for(limit) == std::future_status::ready) {
        worker.join();
    } else {
        worker.detach();
    }
    return false;
}

int ChildStatus(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A body that returns ends the child with status 0; a crash or an exit of its own shows in
        // the status instead.
        body();
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

std::optional<std::string> RunUnderFileSizeLimit(uint64_t limitBytes, const std::function<void()>& start,
                                                 const std::function<std::string()>& body) {
    const TempDir out;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // start runs before the limit is lowered, so only body's writes are held to limitBytes.
        start();
        struct rlimit limit {};
        // Exit code 3 marks a failed limit call, which the parent reports as a non-zero status.
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        limit.rlim_cur = limitBytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const std::string report = body();
        // The report itself must fit under the limit.
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        WriteFile(out / "report", report);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "no child process";
        return std::nullopt;
    }
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "ended with status " << status;
        return std::nullopt;
    }
    return ReadFile(out / "report");
}

TempDir::TempDir() {
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp rewrites the six X's in place, so it needs a
    // writable NUL-terminated copy.
    std::string templ = std::string(t != nullptr && *t != '\0' ? t : "/tmp") + "/lvtest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = std::string(buf.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make read-only folders writable again so everything can go.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Linked folders are skipped so nothing outside the tree gets its permissions changed;
        // errors land in ec, so the destructor never throws.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
    const std::string p = path_ + std::string(relative);
    fs::create_directories(fs::path(p).parent_path());
    WriteFile(p, bytes);
    return p;
}

std::string TempDir::MakeDir(std::string_view relative) const {
    const std::string p = path_ + std::string(relative);
    fs::create_directories(p);
    return p;
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The earlier value is saved first so the destructor can restore it, or unset the variable
    // when there was none.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[16384];
    // Reads 16 KiB blocks until sgetn returns 0; a file that cannot be opened yields an empty
    // string.
    for (std::streamsize n; (n = in.rdbuf()->sgetn(block, sizeof block)) > 0;)
        bytes.append(block, static_cast<size_t>(n));
    return bytes;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after the write, so a failed open or write throws.
    if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

std::string Setting(const char* variable, const char* builtIn) {
    const char* value = std::getenv(variable);
    // An empty variable falls back to builtIn, just like an unset one.
    return std::string(value != nullptr && *value != '\0' ? value : builtIn);
}

}  // namespace

std::string SharedFixture(std::string_view relative) {
    const std::string p = Setting("LORVANE_FIXTURES", LORVANE_DEFAULT_FIXTURES) + "/" + std::string(relative);
    std::error_code ec;
    // Yields an empty string for a missing path, which REQUIRE_SHARED_FIXTURE takes as its cue to
    // skip.
    return fs::exists(p, ec) ? p : std::string();
}

std::string TestData(std::string_view relative) {
    return Setting("LORVANE_TESTDATA", LORVANE_DEFAULT_TESTDATA) + "/" + std::string(relative);
}

std::string BinDir() { return Setting("LORVANE_BIN_DIR", LORVANE_DEFAULT_BIN_DIR) + "/"; }

}  // namespace lorvane::testsupport
