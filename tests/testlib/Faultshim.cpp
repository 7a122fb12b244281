// Test-only faults, loaded with LD_PRELOAD:
// - while VUZUR_FAIL_COMMIT is set, the client library's commit ends the transaction
//   without storing it and reports the lost connection, as a server killed between
//   statement and commit does;
// - while VUZUR_DISK_FULL is set, the engine's page writes fail as on a full disk;
// - while VUZUR_FILES_DISK_FULL is set, plain writes to regular files (a backup's) do.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <ibase.h>
#include <sys/stat.h>
#include <sys/types.h>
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

} // namespace

extern "C" ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* transaction)
{
    using Commit = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
    static const Commit commit = real<Commit>("isc_commit_transaction");
    static const Commit rollback = real<Commit>("isc_rollback_transaction");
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
    return real_write(fd, buffer, count);
}
