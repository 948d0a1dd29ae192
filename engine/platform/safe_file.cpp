#include "engine/platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/core/content_files.h"
#include "engine/platform/paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string os_error(int err) { return std::generic_category().message(err); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

fs::path temp_path_for(const fs::path& path) {
  fs::path tmp = path;
  tmp += ".tmp";
  return tmp;
}

std::string write_file_atomically(const fs::path& link, std::string_view bytes) {
  std::string link_error;
  const std::optional<fs::path> target = save_target(link, link_error);
  if (!target) return "cannot write " + link.string() + ": " + link_error;
  const fs::path& path = *target;
  const fs::path dir = path.parent_path();
  if (!dir.empty()) {
    if (std::string error = Paths::ensure_dir(dir); !error.empty()) return error;
  }
  const fs::path tmp = temp_path_for(path);
  remove_stale_temp(path);
  // O_NOFOLLOW|O_EXCL: the staging name is ours alone, never a link planted to send the bytes
  // elsewhere.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write " + tmp.string() + ": " + os_error(errno);
  // The data must be on disk before the rename makes it the real file; otherwise a power cut could
  // leave a correctly named but empty file.
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return "cannot write " + tmp.string() + ": " + os_error(err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return "cannot write " + tmp.string() + ": " + os_error(err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return "cannot rename " + tmp.string() + " to " + path.string() + ": " + os_error(err);
  }
  // Makes the rename itself durable. The new file is already in place, so a file system that
  // cannot sync folders does not make this save a failure.
  const fs::path sync_dir = dir.empty() ? fs::path(".") : dir;
  const int dir_fd = ::open(sync_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

bool remove_stale_temp(const fs::path& path) {
  const fs::path tmp = temp_path_for(path);
  struct stat st;
  if (::lstat(tmp.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(tmp.c_str()) == 0;
  if (::rmdir(tmp.c_str()) == 0) return true;
  for (int n = 1; n < 1000; ++n) {
    fs::path aside = tmp;
    aside += ".stale-" + std::to_string(n);
    if (::lstat(aside.c_str(), &st) == 0) continue;
    return ::rename(tmp.c_str(), aside.c_str()) == 0;
  }
  return false;
}

std::optional<fs::path> save_target(const fs::path& path, std::string& error) {
  fs::path at = path;
  // As many hops as the kernel itself follows before it calls a chain a loop.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) {
      if (hops == 0) return at;
      // Named as the folder really is ("/home/p/synced/keys.txt", not "data/../synced/keys.txt").
      const fs::path folder = fs::weakly_canonical(at.parent_path(), ec);
      return ec ? at : folder / at.filename();
    }
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) {
      error = ec.message();
      return std::nullopt;
    }
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  error = os_error(ELOOP);
  return std::nullopt;
}

PlayerFileRead read_player_file(const fs::path& path, size_t max_bytes) {
  PlayerFileRead r;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.outcome = errno == ENOENT ? PlayerFileRead::missing : PlayerFileRead::unreadable;
    r.why = os_error(errno);
    return r;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    r.outcome = PlayerFileRead::unreadable;
    r.why = os_error(errno);
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.outcome = PlayerFileRead::not_a_file;
    r.why = file_kind(st.st_mode);
    ::close(fd);
    return r;
  }
  const auto too_large = [&](uint64_t size) {
    r.outcome = PlayerFileRead::too_large;
    r.text.clear();
    r.why = std::to_string(size) + " bytes, more than the " + std::to_string(max_bytes) + " it may hold";
    ::close(fd);
    return r;
  };
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return too_large(static_cast<uint64_t>(st.st_size));
  // Read to the cap only: a file still growing while it is read cannot run on without end.
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.outcome = PlayerFileRead::unreadable;
      r.why = os_error(errno);
      ::close(fd);
      return r;
    }
    r.text.append(buf, static_cast<size_t>(n));
    if (r.text.size() > max_bytes) return too_large(r.text.size());
  }
  ::close(fd);
  r.outcome = PlayerFileRead::read;
  return r;
}

std::optional<fs::path> keep_aside(const fs::path& path, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    fs::path target = path;
    target += ".damaged-" + std::to_string(n);
    // link() refuses to replace an existing name, which rename() would do silently.
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());  // if this fails the copy is still safe under its new name
      return target;
    }
    const int err = errno;
    if (err == EEXIST) continue;
    if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK) {
      // A file system without hard links: check and rename, fine for a single game instance.
      struct stat st;
      if (::lstat(target.c_str(), &st) == 0) continue;
      if (::rename(path.c_str(), target.c_str()) == 0) return target;
      error = os_error(errno);
      return std::nullopt;
    }
    error = os_error(err);
    return std::nullopt;
  }
  error = "too many damaged copies already";
  return std::nullopt;
}

std::optional<std::string> read_whole_file(const fs::path& path, int& error_number) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_number = errno;
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
      ::close(fd);
      return std::nullopt;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace engine
