#include "engine/core/content_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/core/content_error.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// No content file comes near this; a bigger one is a mistake (a log or a core file renamed).
constexpr size_t kMaxContentBytes = 16u << 20;

std::string os_error(int err) { return std::generic_category().message(err); }

}  // namespace

std::string file_kind(unsigned mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

ContentFile read_content_file(const fs::path& path, const std::string& name) {
  ContentFile f{name, {}};
  const auto fail = [&](const std::string& why) { throw ContentError(name + ": " + why); };
  struct stat link_st;
  if (::lstat(path.c_str(), &link_st) != 0)
    fail(errno == ENOENT ? "is missing" : "cannot read the file (" + os_error(errno) + ")");
  // O_NONBLOCK: a FIFO must be refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (S_ISLNK(link_st.st_mode) && err == ENOENT)
      fail("is a link to nothing (" + fs::read_symlink(path).string() + ")");
    if (err == ELOOP) fail("is a loop of links");
    fail("cannot read the file (" + os_error(err) + ")");
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fail("cannot read the file (" + os_error(err) + ")");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    fail("is " + file_kind(st.st_mode) + ", not a file");
  }
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail("cannot read the file (" + os_error(err) + ")");
    }
    f.text.append(buf, static_cast<size_t>(n));
    if (f.text.size() > kMaxContentBytes) {
      ::close(fd);
      fail("is larger than a content file may be (16 MB)");
    }
  }
  ::close(fd);
  return f;  // an empty file is an empty table, like any TOML file with nothing in it
}

std::vector<ContentFile> read_content_files(const fs::path& folder) {
  fs::path root = fs::absolute(folder).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return {};
  const fs::path base = root.parent_path().parent_path();
  const auto name_of = [&](const fs::path& p) { return p.lexically_relative(base).generic_string(); };
  std::vector<fs::path> paths;
  // Every *.toml is content, whatever it is: a link to nothing, a FIFO or a folder so named is
  // reported when it is read rather than skipped without a word.
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".toml") paths.push_back(it->path());
  }
  if (ec) throw ContentError(name_of(root) + ": cannot read the folder (" + ec.message() + ")");
  std::sort(paths.begin(), paths.end());
  std::vector<ContentFile> files;
  files.reserve(paths.size());
  for (const fs::path& p : paths) files.push_back(read_content_file(p, name_of(p)));
  return files;
}

}  // namespace engine
