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
  // Read straight into the text, sized by what the file says it holds (one byte more, to see the
  // end in the same read); a file that grows meanwhile is read on to its end all the same.
  size_t used = 0;
  f.text.resize(std::min(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), kMaxContentBytes) + 1);
  for (;;) {
    if (used == f.text.size()) f.text.resize(used * 2);
    const ssize_t n = ::read(fd, f.text.data() + used, f.text.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail("cannot read the file (" + os_error(err) + ")");
    }
    used += static_cast<size_t>(n);
    if (used > kMaxContentBytes) {
      ::close(fd);
      fail("is larger than a content file may be (16 MB)");
    }
  }
  f.text.resize(used);
  ::close(fd);
  return f;  // an empty file is an empty table, like any TOML file with nothing in it
}

namespace {

fs::path normal_root(const fs::path& folder) {
  fs::path root = fs::absolute(folder).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  return root;
}

// Every *.toml below `folder`, sorted, named relative to `base`. Every one is content, whatever it
// is: a link to nothing, a FIFO or a folder so named is reported when it is read rather than
// skipped without a word.
void read_tree(const fs::path& folder, const fs::path& base, std::vector<ContentFile>& out) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  const auto name_of = [&](const fs::path& p) { return p.lexically_relative(base).generic_string(); };
  std::vector<fs::path> paths;
  fs::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".toml") paths.push_back(it->path());
  }
  if (ec) throw ContentError(name_of(folder) + ": cannot read the folder (" + ec.message() + ")");
  std::sort(paths.begin(), paths.end());
  out.reserve(out.size() + paths.size());
  for (const fs::path& p : paths) out.push_back(read_content_file(p, name_of(p)));
}

const char* folder_of(ContentKind kind) {
  switch (kind) {
    case ContentKind::templates: return "templates";
    case ContentKind::scenes: return "scenes";
    case ContentKind::models: return "models";
    case ContentKind::sounds: return "sounds";
    case ContentKind::ui: return "ui";
    case ContentKind::colours: return nullptr;
  }
  return nullptr;
}

// The file a zone folder holds of this kind beside its kind folders.
const char* zone_file_of(ContentKind kind) {
  switch (kind) {
    case ContentKind::templates: return "timeline.toml";
    case ContentKind::colours: return "colours.toml";
    default: return nullptr;
  }
}

}  // namespace

std::vector<ContentFile> read_content_files(const fs::path& folder) {
  const fs::path root = normal_root(folder);
  std::vector<ContentFile> files;
  read_tree(root, root.parent_path().parent_path(), files);
  return files;
}

std::vector<fs::path> zone_folders(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path zones = normal_root(root) / "zones";
  if (!fs::is_directory(zones, ec)) return out;
  for (const auto& entry : fs::directory_iterator(zones)) {
    if (entry.is_directory()) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<ContentFile> read_content_kind(const fs::path& root_in, ContentKind kind) {
  const fs::path root = normal_root(root_in);
  const fs::path base = root.parent_path();
  std::vector<ContentFile> files;
  const char* folder = folder_of(kind);
  const char* own = zone_file_of(kind);
  if (folder) read_tree(root / folder, base, files);
  for (const fs::path& zone : zone_folders(root)) {
    std::error_code ec;
    // A zone's own file, when there is anything by that name (what it is, read_content_file says).
    if (own && fs::exists(fs::symlink_status(zone / own, ec)))
      files.push_back(read_content_file(zone / own, (zone / own).lexically_relative(base).generic_string()));
    if (folder) read_tree(zone / folder, base, files);
  }
  return files;
}

}  // namespace engine
