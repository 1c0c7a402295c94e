// SPDX-License-Identifier: Apache-2.0
#ifndef ZEB_TESTS_SUPPORT_PORTABLE_H
#define ZEB_TESTS_SUPPORT_PORTABLE_H

// What the tests need of the system, the same on POSIX and on Windows.

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
// Sockets first: windows.h would bring in the older sockets header.
#include <winsock2.h>

#include <aclapi.h>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#endif

namespace portable {

// Whether this is the Windows build: for expectations that differ, where a
// value rather than the code to run tells the builds apart.
#ifdef _WIN32
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// The code page of the program's narrow text on Windows (GetACP), whose
// characters a UTF-8 text file's lines become; 0 on POSIX, where the narrow
// text is the file's bytes.
inline unsigned ansiCodePage() {
#ifdef _WIN32
  return GetACP();
#else
  return 0;
#endif
}

// The local path separator, as the program uses it.
#ifdef _WIN32
const char separator = '\\';
#else
const char separator = '/';
#endif

// The device that reads as empty and swallows what is written.
#ifdef _WIN32
const char* const nullDevice = "NUL";
#else
const char* const nullDevice = "/dev/null";
#endif

// A path made of its parts joined by the separator.
inline std::string join(std::string path, const std::string& name) {
  path.push_back(separator);
  return path + name;
}

inline void setEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

inline void unsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// The process's environment, name to value. Windows' hidden entries of one
// current folder a drive ("=C:") are left out.
inline std::map<std::string, std::string> environment() {
#ifdef _WIN32
  char** entries = _environ;
#else
  char** entries = environ;
#endif
  std::map<std::string, std::string> result;
  for (char** entry = entries; entry != nullptr && *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr || equals == *entry) continue;
    result.emplace(std::string(*entry, static_cast<size_t>(equals - *entry)), std::string(equals + 1));
  }
  return result;
}

inline int changeDirectory(const char* path) {
#ifdef _WIN32
  return _chdir(path);
#else
  return ::chdir(path);
#endif
}

inline std::string currentDirectory() {
#ifdef _WIN32
  char* cwd = _getcwd(nullptr, 0);
#else
  char* cwd = ::getcwd(nullptr, 0);
#endif
  std::string result = cwd != nullptr ? cwd : "";
  std::free(cwd);
  return result;
}

// Ends the process with that number at once.
inline void killProcess(int pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (process != nullptr) {
    TerminateProcess(process, 1);
    CloseHandle(process);
  }
#else
  ::kill(pid, SIGKILL);
#endif
}

// The path as the system's own calls want it: on Windows a POSIX-style
// absolute path (as the build's folders are named) is on the current drive.
inline std::string nativePath(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  if (!path.empty() && path[0] == '\\') path.insert(0, currentDirectory().substr(0, 2));
#endif
  return path;
}

// This process's id.
inline int processId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

// The local time of a moment.
inline std::tm localTime(std::time_t moment) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &moment);
#else
  ::localtime_r(&moment, &local);
#endif
  return local;
}

// Whether files have POSIX permission bits (owner, group, others) that
// fileMode and setFileMode read and set; Windows has none.
constexpr bool hasFileModes = !windows;

// A file's permission bits, or -1 (a missing file, or Windows).
inline int fileMode(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return -1;
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 0777);
#endif
}

// Sets a file's permission bits; 0, or -1 (always on Windows).
inline int setFileMode(const std::string& path, int mode) {
#ifdef _WIN32
  (void)path;
  (void)mode;
  return -1;
#else
  return ::chmod(path.c_str(), static_cast<mode_t>(mode));
#endif
}

// True when the descriptor is open.
inline bool isOpen(int fd) {
#ifdef _WIN32
  return _get_osfhandle(fd) != -1;
#else
  return ::fcntl(fd, F_GETFD) != -1;
#endif
}

// True when the socket is open and no child can inherit it.
inline bool socketIsCloseOnExec(int socket) {
#ifdef _WIN32
  DWORD flags = 0;
  return GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(socket)), &flags) &&
         (flags & HANDLE_FLAG_INHERIT) == 0;
#else
  const int flags = ::fcntl(socket, F_GETFD);
  return flags != -1 && (flags & FD_CLOEXEC) != 0;
#endif
}

// True when the descriptor is open and no child can inherit it.
inline bool isCloseOnExec(int fd) {
#ifdef _WIN32
  DWORD flags = 0;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return h != INVALID_HANDLE_VALUE && GetHandleInformation(h, &flags) && (flags & HANDLE_FLAG_INHERIT) == 0;
#else
  int flags = ::fcntl(fd, F_GETFD);
  return flags != -1 && (flags & FD_CLOEXEC) != 0;
#endif
}

inline int writeDescriptor(int fd, const char* bytes, int count) {
#ifdef _WIN32
  return _write(fd, bytes, static_cast<unsigned>(count));
#else
  return static_cast<int>(::write(fd, bytes, static_cast<size_t>(count)));
#endif
}

// Makes a file read-only for its owner.
inline int makeReadOnly(const std::string& path) {
#ifdef _WIN32
  return _chmod(path.c_str(), _S_IREAD);
#else
  return ::chmod(path.c_str(), 0444);
#endif
}

// True when permissions do not bind this process: root on POSIX; on
// Windows, where a read-only file opens for writing all the same (Wine run
// by root).
inline bool permissionsDoNotBind() {
#ifdef _WIN32
  char folder[MAX_PATH];
  char probe[MAX_PATH];
  if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "zeb", 0, probe) == 0) return false;
  _chmod(probe, _S_IREAD);
  int fd = _open(probe, _O_WRONLY);
  if (fd >= 0) _close(fd);
  _chmod(probe, _S_IREAD | _S_IWRITE);
  _unlink(probe);
  return fd >= 0;
#else
  return ::geteuid() == 0;
#endif
}

// Whether only the current user may open the file: POSIX mode 0600; on
// Windows no entry of its access list allows anyone but that user (with full
// access), the system account (which Wine's view of a file's rights lists
// for every file, and which a private file grants as Windows keeps its own
// secrets) and the Administrators group.
inline bool onlyTheOwnerMayOpen(const std::string& path) {
#ifdef _WIN32
  HANDLE token = nullptr;
  std::vector<char> user;
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  (void)GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user.resize(size);
  const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!known) return false;
  PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool only = dacl != nullptr;  // no list at all lets everyone in
  bool selfHasAll = false;
  for (DWORD i = 0; only && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) only = false;
    if (!only || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (EqualSid(sid, self)) {
      selfHasAll = selfHasAll || (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
    } else if (!IsWellKnownSid(sid, WinLocalSystemSid) && !IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
      only = false;
    }
  }
  LocalFree(descriptor);
  return only && selfHasAll;
#else
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 07777) == 0600;
#endif
}

// Sets a file's last-write and last-access times.
inline bool setTimes(const std::string& path, long long written, long long read) {
#ifdef _WIN32
  __utimbuf64 times = {read, written};
  return _utime64(path.c_str(), &times) == 0;
#else
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(read);
  times[0].tv_nsec = 0;
  times[1].tv_sec = static_cast<time_t>(written);
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}

// Makes a symbolic link; false where the system refuses (Windows asks for a
// privilege or developer mode).
inline bool makeSymbolicLink(const std::string& target, const std::string& link) {
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) {
    std::filesystem::create_directory_symlink(target, link, ec);
  } else {
    std::filesystem::create_symlink(target, link, ec);
  }
  return !ec;
}

// A program built by the project, by its base name.
inline std::string program(const std::string& path) {
#ifdef _WIN32
  return path + ".exe";
#else
  return path;
#endif
}

// The system's words for a failure, as zeb reports them: the C library's
// for the errno value on POSIX, the system's own (FormatMessage) for the
// Win32 code on Windows.
inline std::string reason(int posixCode, unsigned long windowsCode) {
#ifdef _WIN32
  (void)posixCode;
  char* buffer = nullptr;
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(windowsCode), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                     reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = length != 0 && buffer != nullptr ? std::string(buffer, length) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
#else
  (void)windowsCode;
  return std::strerror(posixCode);
#endif
}

// Another program's hold on a file, as an editor, a log viewer or a virus
// scanner keeps one: the file open for reading, sharing only what share
// names ("r" read, "w" write, "d" delete; "" nothing), until release () or
// the end. POSIX has no such hold: nothing is held (holds () is false).
class HeldFile {
 public:
  HeldFile(const std::string& path, const std::string& share) {
#ifdef _WIN32
    DWORD mode = 0;
    for (char c : share) {
      mode |= c == 'r' ? FILE_SHARE_READ : c == 'w' ? FILE_SHARE_WRITE : c == 'd' ? FILE_SHARE_DELETE : 0;
    }
    handle_ =
        CreateFileA(path.c_str(), GENERIC_READ, mode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    (void)path;
    (void)share;
#endif
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { release(); }
  bool holds() const {
#ifdef _WIN32
    return handle_ != INVALID_HANDLE_VALUE;
#else
    return false;
#endif
  }
  void release() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace portable

// Skips the rest of a test on Windows, saying why.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "Windows: " << reason
#else
#define SKIP_ON_WINDOWS(reason) (void)0
#endif

// Makes a symbolic link, or skips the rest of the test where the system
// refuses links to this user.
#define MAKE_LINK_OR_SKIP(target, link)                              \
  if (!portable::makeSymbolicLink(target, link)) {                   \
    GTEST_SKIP() << "no symbolic link may be made here: " << (link); \
  }

#endif
