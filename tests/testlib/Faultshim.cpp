// Test-only faults, loaded with LD_PRELOAD:
// - while VUZUR_FAIL_COMMIT is set, the client library's commit ends the transaction
//   without storing it and reports the lost connection, as a server killed between
//   statement and commit does;
// - while VUZUR_LOSE_COMMIT_ANSWER is set, the commit of a transaction that ran an
//   INSERT, UPDATE or DELETE is stored and then reported as
//   lost, as when the server's answer never arrives; when VUZUR_KILL_AT_COMMIT holds a
//   process id, that process (the test's server) is killed first, so that nobody can
//   be asked afterwards;
// - while VUZUR_DISK_FULL is set, the engine's page writes fail as on a full disk;
// - while VUZUR_FILES_DISK_FULL is set, plain writes to regular files (a backup's) do;
// - while VUZUR_SLOW_BACKUP_WRITES holds milliseconds, each write to a backup being
//   made (a file named *.fbk.part) waits that long first, as on a slow disk.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <ibase.h>
#include <initializer_list>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The driver loads the client library privately (RTLD_LOCAL), out of RTLD_NEXT's reach.
template <typename F> F real(const char* name)
{
    if (void* next = dlsym(RTLD_NEXT, name))
        return reinterpret_cast<F>(next);
    static void* const client = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    return reinterpret_cast<F>(client ? dlsym(client, name) : nullptr);
}

bool running(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return false;
    int read = 0;
    char state = 'X';
    read = std::fscanf(file, "%*d %*s %c", &state);
    std::fclose(file);
    return read == 1 && state != 'Z' && state != 'X';
}

// Statements that change rows, and the transactions that ran one; the driver's
// handles are small numbers, a few alive at a time.
constexpr int slots = 256;
isc_stmt_handle changing[slots];
isc_tr_handle wrote[slots];

bool changes(const char* sql, unsigned short length)
{
    const char* end = sql + (length ? length : std::strlen(sql));
    while (sql < end && std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    for (const char* verb : {"INSERT", "UPDATE", "DELETE"}) {
        const size_t n = std::strlen(verb);
        if (size_t(end - sql) >= n && strncasecmp(sql, verb, n) == 0)
            return true;
    }
    return false;
}

void remember(auto* list, auto handle, bool keep)
{
    for (int i = 0; i < slots; ++i) {
        if (list[i] == handle)
            list[i] = 0;
    }
    for (int i = 0; keep && handle && i < slots; ++i) {
        if (!list[i]) {
            list[i] = handle;
            return;
        }
    }
}

bool contains(const auto* list, auto handle)
{
    for (int i = 0; handle && i < slots; ++i) {
        if (list[i] == handle)
            return true;
    }
    return false;
}

} // namespace

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* transaction,
                                                  isc_stmt_handle* statement, unsigned short length,
                                                  const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* sqlda)
{
    using Prepare = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                                   const ISC_SCHAR*, unsigned short, XSQLDA*);
    static const Prepare prepare = real<Prepare>("isc_dsql_prepare");
    const ISC_STATUS result = prepare(status, transaction, statement, length, sql, dialect, sqlda);
    if (!result)
        remember(changing, *statement, changes(sql, length));
    return result;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* transaction,
                                                  isc_stmt_handle* statement, unsigned short dialect,
                                                  const XSQLDA* sqlda)
{
    using Execute =
        ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*);
    static const Execute execute = real<Execute>("isc_dsql_execute");
    const ISC_STATUS result = execute(status, transaction, statement, dialect, sqlda);
    if (!result && contains(changing, *statement) && !contains(wrote, *transaction))
        remember(wrote, *transaction, true);
    return result;
}

extern "C" ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* transaction,
                                                   isc_stmt_handle* statement, unsigned short dialect,
                                                   const XSQLDA* in, const XSQLDA* out)
{
    using Execute = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                                   const XSQLDA*, const XSQLDA*);
    static const Execute execute = real<Execute>("isc_dsql_execute2");
    const ISC_STATUS result = execute(status, transaction, statement, dialect, in, out);
    if (!result && contains(changing, *statement) && !contains(wrote, *transaction))
        remember(wrote, *transaction, true);
    return result;
}

extern "C" ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* transaction)
{
    using Commit = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
    static const Commit commit = real<Commit>("isc_commit_transaction");
    static const Commit rollback = real<Commit>("isc_rollback_transaction");
    const isc_tr_handle handle = *transaction;
    const bool changed = contains(wrote, handle);
    remember(wrote, handle, false);
    if (changed && std::getenv("VUZUR_LOSE_COMMIT_ANSWER")) {
        const ISC_STATUS stored = commit(status, transaction);
        if (stored)
            return stored;
        const char* kill = std::getenv("VUZUR_KILL_AT_COMMIT");
        if (const pid_t server = kill ? pid_t(std::atol(kill)) : 0; server > 1) {
            ::kill(server, SIGKILL);
            // Gone for good before the answer is reported; another process's child stays
            // a zombie (its sockets closed) until that process reaps it.
            for (int waited = 0; waited < 5000 && running(server); ++waited)
                ::usleep(1000);
        }
        status[0] = isc_arg_gds;
        status[1] = isc_net_read_err;
        status[2] = isc_arg_end;
        return status[1];
    }
    if (!std::getenv("VUZUR_FAIL_COMMIT"))
        return commit(status, transaction);
    rollback(status, transaction);
    status[0] = isc_arg_gds;
    status[1] = isc_net_write_err;
    status[2] = isc_arg_end;
    return status[1];
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    using Write = ssize_t (*)(int, const void*, size_t, off64_t);
    static const Write write = real<Write>("pwrite64");
    if (std::getenv("VUZUR_DISK_FULL")) {
        errno = ENOSPC;
        return -1;
    }
    return write(fd, buffer, count, offset);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write real_write = real<Write>("write");
    struct stat about;
    if (std::getenv("VUZUR_FILES_DISK_FULL") && fstat(fd, &about) == 0 && S_ISREG(about.st_mode)) {
        errno = ENOSPC;
        return -1;
    }
    if (const char* slow = std::getenv("VUZUR_SLOW_BACKUP_WRITES")) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 9 && std::strncmp(target + n - 9, ".fbk.part", 9) == 0)
            usleep(useconds_t(std::atoi(slow)) * 1000);
    }
    return real_write(fd, buffer, count);
}
