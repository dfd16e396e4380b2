/*
 * Wraps SQLite's default VFS, its layer for file access, in one that passes calls on and makes two
 * kinds of them return I/O errors on demand. SQLite allocates one block for each open file, which
 * holds a `File` and right behind it the real VFS's own file object, whose method table the
 * functions here call. `openFile` marks the logs, and `syncFile` and `shmLock` ask `failing`
 * whether to fail, which reads the flags through `current`. The constructor makes the wrapper the
 * default VFS, and the destructor gives that place back to the real one.
 */
#include "server/support/failing_files.h"

#include <new>
#include <stdexcept>

#include <sqlite3.h>

namespace server::testing {
namespace {

/// The one that lives; its faults are read by every file it opened.
FailingFiles* current = nullptr;

/// What SQLite holds of a file: the methods below, then the system's own file.
struct File {
    // Has to stay the first member: SQLite knows the block only as a `sqlite3_file*`, and the
    // casts below turn that pointer into a `File*`.
    sqlite3_file base;
    /// A write-ahead log.
    bool log = false;

    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real(); }
const sqlite3_io_methods& methodsOf(sqlite3_file* file) { return *realOf(file)->pMethods; }
sqlite3_vfs* realOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// Counts the failure as it grants it, so callers test their own condition first and ask this last.
// Asked first, it would count syncs of files that are no log.
bool failing(const std::atomic<bool> FailingFiles::*fault) {
    if (!current || !(current->*fault)) return false;
    ++current->failed;
    return true;
}

int closeFile(sqlite3_file* file) { return methodsOf(file).xClose(realOf(file)); }
int readFile(sqlite3_file* file, void* bytes, int count, sqlite3_int64 offset) {
    return methodsOf(file).xRead(realOf(file), bytes, count, offset);
}
int writeFile(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
    return methodsOf(file).xWrite(realOf(file), bytes, count, offset);
}
int truncateFile(sqlite3_file* file, sqlite3_int64 size) { return methodsOf(file).xTruncate(realOf(file), size); }
int syncFile(sqlite3_file* file, int flags) {
    // What was written stays written, as after a sync that the disk failed.
    if (reinterpret_cast<File*>(file)->log && failing(&FailingFiles::failLogSyncs)) return SQLITE_IOERR_FSYNC;
    return methodsOf(file).xSync(realOf(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) { return methodsOf(file).xFileSize(realOf(file), size); }
int lockFile(sqlite3_file* file, int level) { return methodsOf(file).xLock(realOf(file), level); }
int unlockFile(sqlite3_file* file, int level) { return methodsOf(file).xUnlock(realOf(file), level); }
int checkReservedLock(sqlite3_file* file, int* out) { return methodsOf(file).xCheckReservedLock(realOf(file), out); }
int fileControl(sqlite3_file* file, int op, void* argument) {
    return methodsOf(file).xFileControl(realOf(file), op, argument);
}
int sectorSize(sqlite3_file* file) { return methodsOf(file).xSectorSize(realOf(file)); }
int deviceCharacteristics(sqlite3_file* file) { return methodsOf(file).xDeviceCharacteristics(realOf(file)); }
int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    return methodsOf(file).xShmMap(realOf(file), region, size, extend, memory);
}
// An unlock of lock 0 carries `SQLITE_SHM_UNLOCK` in place of `SQLITE_SHM_LOCK` and passes, so a
// write lock held when the fault is set can still be released. Shared locks and the other offsets
// pass too.
int shmLock(sqlite3_file* file, int offset, int count, int flags) {
    // Lock 0 of the shared memory is the log's write lock, which a write transaction takes before anything else.
    const bool writeLock = offset == 0 && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE);
    if (writeLock && failing(&FailingFiles::failWriteLocks)) return SQLITE_IOERR_SHMLOCK;
    return methodsOf(file).xShmLock(realOf(file), offset, count, flags);
}
void shmBarrier(sqlite3_file* file) { methodsOf(file).xShmBarrier(realOf(file)); }
int shmUnmap(sqlite3_file* file, int deleteFlag) { return methodsOf(file).xShmUnmap(realOf(file), deleteFlag); }
int fetch(sqlite3_file* file, sqlite3_int64 offset, int count, void** out) {
    return methodsOf(file).xFetch(realOf(file), offset, count, out);
}
int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* at) {
    return methodsOf(file).xUnfetch(realOf(file), offset, at);
}

// The entries go by position, so they keep the order in which SQLite declares them. Version 3
// promises the shared memory methods and the last two, `fetch` and `unfetch`.
constexpr sqlite3_io_methods methods = {3,
                                        closeFile,
                                        readFile,
                                        writeFile,
                                        truncateFile,
                                        syncFile,
                                        fileSize,
                                        lockFile,
                                        unlockFile,
                                        checkReservedLock,
                                        fileControl,
                                        sectorSize,
                                        deviceCharacteristics,
                                        shmMap,
                                        shmLock,
                                        shmBarrier,
                                        shmUnmap,
                                        fetch,
                                        unfetch};

int openFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* opened, int flags, int* outFlags) {
    // SQLite hands over raw memory, so the `File` is built in place. That also leaves
    // `base.pMethods` null, which tells SQLite after a failed open that there is nothing to close.
    File* file = new (opened) File{};
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int result = realOf(vfs)->xOpen(realOf(vfs), name, file->real(), flags, outFlags);
    // A failed open may still leave methods, whose close SQLite then calls.
    if (!file->real()->pMethods) return result;
    // The wrapper's table promises version 3, so a real file with an older one would have no
    // method for some calls to go to: one of version 2 has no `xFetch`. It is closed here because
    // `base.pMethods` is still null, and SQLite will not close it.
    if (file->real()->pMethods->iVersion < methods.iVersion) {
        file->real()->pMethods->xClose(file->real());
        return SQLITE_CANTOPEN;
    }
    file->base.pMethods = &methods;
    return result;
}
int removeFile(sqlite3_vfs* vfs, const char* name, int syncFolder) {
    return realOf(vfs)->xDelete(realOf(vfs), name, syncFolder);
}
int accessFile(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return realOf(vfs)->xAccess(realOf(vfs), name, flags, out);
}
int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return realOf(vfs)->xFullPathname(realOf(vfs), name, size, out);
}
void* dlOpen(sqlite3_vfs* vfs, const char* name) { return realOf(vfs)->xDlOpen(realOf(vfs), name); }
void dlError(sqlite3_vfs* vfs, int size, char* out) { realOf(vfs)->xDlError(realOf(vfs), size, out); }
void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))() {
    return realOf(vfs)->xDlSym(realOf(vfs), library, symbol);
}
void dlClose(sqlite3_vfs* vfs, void* library) { realOf(vfs)->xDlClose(realOf(vfs), library); }
int randomness(sqlite3_vfs* vfs, int size, char* out) { return realOf(vfs)->xRandomness(realOf(vfs), size, out); }
int sleepFor(sqlite3_vfs* vfs, int microseconds) { return realOf(vfs)->xSleep(realOf(vfs), microseconds); }
int currentTime(sqlite3_vfs* vfs, double* out) { return realOf(vfs)->xCurrentTime(realOf(vfs), out); }
int lastError(sqlite3_vfs* vfs, int size, char* out) { return realOf(vfs)->xGetLastError(realOf(vfs), size, out); }
int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return realOf(vfs)->xCurrentTimeInt64(realOf(vfs), out); }

} // namespace

// SQLite keeps the pointer to a registered VFS and links it into its list, so the struct needs an
// address that holds until it is unregistered.
struct FailingFiles::State {
    sqlite3_vfs vfs{};
};

FailingFiles::FailingFiles() : state_(std::make_unique<State>()) {
    // Throws before anything is registered or set. No destructor runs for an object whose
    // constructor threw, so the one that lives keeps its place.
    if (current) throw std::logic_error("failing files are already set");
    if (sqlite3_initialize() != SQLITE_OK) throw std::runtime_error("SQLite does not start");
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    // Version 2 brought `xCurrentTimeInt64`, which `currentTimeInt64` calls without a check.
    if (!real || real->iVersion < 2) throw std::runtime_error("the system's files are older");
    sqlite3_vfs& vfs = state_->vfs;
    // The size given is that of both parts of the block: with a `File` of 16 bytes and a real file
    // of 120, SQLite allocates 136, and `real()` points at byte 16. The real VFS goes into
    // `pAppData`, where `realOf` finds it.
    vfs = {2,
           int(sizeof(File)) + real->szOsFile,
           real->mxPathname,
           nullptr,
           "failing-files",
           real,
           openFile,
           removeFile,
           accessFile,
           fullPathname,
           dlOpen,
           dlError,
           dlSym,
           dlClose,
           randomness,
           sleepFor,
           currentTime,
           lastError,
           currentTimeInt64};
    // Set before the VFS becomes the default, so that the first file opened through it already
    // finds its faults. A failed registration takes it back, as the destructor will not run.
    current = this;
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) {
        current = nullptr;
        throw std::runtime_error("the failing files are not taken");
    }
}

FailingFiles::~FailingFiles() {
    sqlite3_vfs* real = realOf(&state_->vfs);
    // When the default VFS is unregistered, SQLite picks any other as the default. Registering the
    // real one again with 1 makes sure that it is the one.
    sqlite3_vfs_unregister(&state_->vfs);
    sqlite3_vfs_register(real, 1);
    current = nullptr;
}

} // namespace server::testing
