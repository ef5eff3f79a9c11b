// System calls that misbehave, for the tests of processes (LD_PRELOAD). Each
// acts only on files named like the save's temporary files ("~tsr..."), and
// only when its variable is set in the environment:
//   TSR_SHIM_WRITE_ZERO=1    write() takes nothing and says so (returns 0)
//   TSR_SHIM_NOTES=PATH      fsync() and unlink() append "fsync" / "unlink"
//                            lines to PATH before they act
//   TSR_SHIM_FSYNC_WAIT_MS=N fsync() first sleeps N ms (a signal cuts it short)
//   TSR_SHIM_UNLINK_WAIT_MS=N unlink() first sleeps N ms, whatever comes
// The environment and the real calls are looked up once, at load, so that
// what runs later is async-signal-safe: unlink() is called by an interrupt
// handler.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

bool IsTemporaryName(const char* path) {
  const char* slash = strrchr(path, '/');
  return strncmp(slash != nullptr ? slash + 1 : path, "~tsr", 4) == 0;
}

bool IsTemporaryFd(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return IsTemporaryName(target);
}

long Number(const char* name) {
  const char* v = getenv(name);
  return v != nullptr ? strtol(v, nullptr, 10) : 0;
}

ssize_t (*gWrite)(int, const void*, size_t);
int (*gFsync)(int);
int (*gUnlink)(const char*);
bool gWriteZero;
const char* gNotes;
long gFsyncWaitMs, gUnlinkWaitMs;

__attribute__((constructor)) void Load() {
  gWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
  gFsync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  gUnlink = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
  gWriteZero = getenv("TSR_SHIM_WRITE_ZERO") != nullptr;
  gNotes = getenv("TSR_SHIM_NOTES");
  gFsyncWaitMs = Number("TSR_SHIM_FSYNC_WAIT_MS");
  gUnlinkWaitMs = Number("TSR_SHIM_UNLINK_WAIT_MS");
}

void Note(const char* what) {
  if (gNotes == nullptr) return;
  const int fd = open(gNotes, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const size_t n = strlen(what);
  if (gWrite(fd, what, n) != static_cast<ssize_t>(n) || gWrite(fd, "\n", 1) != 1) {
    // nothing to be done about a note that could not be written
  }
  close(fd);
}

// Sleeps ms; when whole, a signal does not cut it short.
void Wait(long ms, bool whole) {
  timespec left{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR && whole) {
  }
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  if (n > 0 && gWriteZero && IsTemporaryFd(fd)) return 0;
  return gWrite(fd, buf, n);
}

int fsync(int fd) {
  if (IsTemporaryFd(fd)) {
    Note("fsync");
    if (gFsyncWaitMs > 0) Wait(gFsyncWaitMs, false);
  }
  return gFsync(fd);
}

int unlink(const char* path) {
  if (IsTemporaryName(path)) {
    Note("unlink");
    if (gUnlinkWaitMs > 0) Wait(gUnlinkWaitMs, true);
  }
  return gUnlink(path);
}

}  // extern "C"
