// The visitor's pack: a private copy of the installed pack on a drive of its
// own, run as a user of its own under bubblewrap, with limits.
#include "sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace web {
namespace {

constexpr const char* kBwrap = "/usr/bin/bwrap";
constexpr const char* kDriveSource = "pack-web-drive";  // the mark of our mounts
constexpr const char* kDrivePrefix = "drive-";

bool chown_tree(const std::string& top, uid_t uid, gid_t gid, std::string* error) {
  if (geteuid() != 0) return true;  // the session runs as the server's user
  std::error_code ec;
  if (lchown(top.c_str(), uid, gid) != 0) {
    *error = "cannot give " + top + " to the session user: " + std::strerror(errno);
    return false;
  }
  for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (lchown(it->path().c_str(), uid, gid) != 0) {
      *error = "cannot give " + it->path().string() + " to the session user: " + std::strerror(errno);
      return false;
    }
  }
  if (ec) {
    *error = "cannot walk " + top + ": " + ec.message();
    return false;
  }
  return true;
}

// Only plain files and directories of the pack are copied: a link in the
// pack directory must not give the visitor a way out of the drive.
bool copy_pack(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::create_directory(to, ec);
  if (ec) {
    *error = "cannot make " + to.string() + ": " + ec.message();
    return false;
  }
  for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const fs::path target = to / entry.path().filename();
    auto status = entry.symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      if (!copy_pack(entry.path(), target, error)) return false;
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
      if (ec) break;
      fs::permissions(target, status.permissions(), ec);
      if (ec) break;
    }
  }
  if (ec) {
    *error = "cannot copy the pack from " + from.string() + ": " + ec.message();
    return false;
  }
  return true;
}

void set_limit(int resource, rlim_t value) {
  struct rlimit limit = {value, value};
  setrlimit(resource, &limit);
}

[[noreturn]] void child_fail(const char* what) {
  // The message lands on the session's terminal, where the visitor sees it.
  dprintf(STDERR_FILENO, "pack-web: %s: %s\r\n", what, std::strerror(errno));
  _exit(127);
}

}  // namespace

bool make_drive(const SandboxConfig& config, uid_t uid, SessionProcess* session,
                std::string* error) {
  std::string templ = config.drives + "/" + kDrivePrefix + "XXXXXX";
  if (!mkdtemp(templ.data())) {
    *error = "cannot make a private directory in " + config.drives + ": " + std::strerror(errno);
    return false;
  }
  session->root = templ;
  session->drive = templ + "/c";
  session->audio_socket = templ + "/run/audio";
  session->uid = uid;
  session->gid = static_cast<gid_t>(uid);
  if (config.mount_drives) {
    const Limits& l = config.limits;
    const std::string options = "size=" + std::to_string(l.drive_bytes) + ",nr_inodes=" +
                                std::to_string(l.drive_files) + ",mode=0700,uid=" + std::to_string(uid) +
                                ",gid=" + std::to_string(session->gid);
    if (mount(kDriveSource, templ.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      *error = "cannot mount the drive: " + std::string(std::strerror(errno));
      rmdir(templ.c_str());
      session->root.clear();
      return false;
    }
    session->mounted = true;
  }
  for (const std::string& dir : {session->drive, templ + "/run", templ + "/bin"}) {
    if (mkdir(dir.c_str(), 0755) != 0 ||
        (geteuid() == 0 && lchown(dir.c_str(), session->uid, session->gid) != 0)) {
      *error = "cannot make " + dir + ": " + std::strerror(errno);
      return false;
    }
  }
  if (geteuid() == 0 && lchown(templ.c_str(), session->uid, session->gid) != 0) {
    *error = "cannot give " + templ + " to the session user: " + std::strerror(errno);
    return false;
  }
  chmod(templ.c_str(), 0700);
  return true;
}

namespace {

// In the session's first process, before it becomes the session user: the
// pack onto the drive and the programs beside it, all given to the user.
bool fill_drive(const SandboxConfig& config, const SessionProcess& session, std::string* error) {
  if (!copy_pack(config.pack_dir, session.drive + "/DRAVPACK", error)) return false;
  std::vector<std::pair<std::string, std::string>> programs = {{config.interpreter, "doscmd"}};
  std::vector<std::string> tools = config.tools;
  const std::string shown = session.drive + "/PACKS/" + session.viewed_pack;
  if (!session.viewed_pack.empty()) {
    // The viewer, and the place in the drive where the pack shows,
    // read-only: the sandbox binds the server's file over it; without
    // the sandbox (loopback only) a copy no one may write stands there.
    tools.push_back(config.packview);
    std::error_code ec;
    fs::create_directory(session.drive + "/PACKS", ec);
    if (!ec && config.use_bwrap) std::ofstream(shown).close();
    else if (!ec) fs::copy_file(config.packs_dir + "/" + session.viewed_pack, shown, ec);
    if (ec) {
      *error = "cannot offer the pack " + session.viewed_pack + ": " + ec.message();
      return false;
    }
  }
  for (const auto& tool : tools) programs.emplace_back(tool, fs::path(tool).filename().string());
  for (const auto& [from, name] : programs) {
    const std::string to = session.root + "/bin/" + name;
    std::error_code ec;
    fs::copy_file(from, to, ec);
    if (ec) {
      *error = "cannot copy " + from + ": " + ec.message();
      return false;
    }
    chmod(to.c_str(), 0755);
  }
  if (!chown_tree(session.root, session.uid, session.gid, error)) return false;
  if (!session.viewed_pack.empty()) chmod(shown.c_str(), 0444);
  return true;
}

}  // namespace

std::vector<std::string> list_packs(const std::string& packs_dir) {
  std::vector<std::string> out;
  if (packs_dir.empty()) return out;
  std::error_code ec;
  for (fs::directory_iterator it(packs_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::error_code type_ec;
    // Only plain files of the folder itself: no links, nothing below.
    if (ext == ".zip" && name.size() <= 64 && name.find_first_of("\\ \"'") == std::string::npos &&
        it->symlink_status(type_ec).type() == fs::file_type::regular)
      out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

// The first command line: the front end, or packview on the pack picked.
std::string first_command(const SessionProcess& session) {
  return session.viewed_pack.empty() ? "dravpack" : "packview C:\\PACKS\\" + session.viewed_pack;
}

}  // namespace

std::vector<std::string> bwrap_arguments(const SandboxConfig& config,
                                         const SessionProcess& session) {
  std::vector<std::string> a = {
      kBwrap, "--unshare-all", "--unshare-user", "--disable-userns", "--die-with-parent",
      "--cap-drop", "ALL",
      // The system's programs and libraries, read-only; nothing else of the host.
      "--ro-bind", "/usr", "/usr", "--symlink", "usr/bin", "/bin", "--symlink", "usr/sbin", "/sbin",
      "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64",
      "--ro-bind", "/etc/ld.so.cache", "/etc/ld.so.cache",
      "--ro-bind", session.root + "/bin", "/pack",
      "--bind", session.drive, "/c",
      "--bind", session.root + "/run", "/run/pack",
      "--tmpfs", "/tmp", "--proc", "/proc", "--dev", "/dev",
      "--chdir", "/c/DRAVPACK",
      "--clearenv",
      "--setenv", "TERM", "xterm-256color", "--setenv", "COLORTERM", "truecolor",
      "--setenv", "LANG", "C.UTF-8", "--setenv", "HOME", "/c",
      "--setenv", "DOS_DRIVE_C", "/c", "--setenv", "COMSPEC", "/pack/doscmd",
      "--setenv", "PATH", "/pack",
      "--setenv", "PACK_AUDIO", "stream:/run/pack/audio",
      "--setenv", "PACK_SCREEN", config.screen,
  };
  if (!session.viewed_pack.empty()) {
    const std::vector<std::string> pack = {"--ro-bind", config.packs_dir + "/" + session.viewed_pack,
                                           "/c/PACKS/" + session.viewed_pack};
    a.insert(a.end(), pack.begin(), pack.end());  // after the drive's bind, over it
  }
  for (const char* s : {"--", "/pack/doscmd", "/C"}) a.push_back(s);
  a.push_back(first_command(session));
  return a;
}

bool start_pack(const SandboxConfig& config, SessionProcess* session, std::string* error) {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string dir;
  if (config.use_bwrap) {
    args = bwrap_arguments(config, *session);
    dir = session->root;
  } else {
    // Loopback only: the same program and drive, without the sandbox.
    args = {session->root + "/bin/doscmd", "/C", first_command(*session)};
    dir = session->drive + "/DRAVPACK";
    env = {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8",
           "HOME=" + session->drive, "DOS_DRIVE_C=" + session->drive,
           "COMSPEC=" + session->root + "/bin/doscmd", "PATH=" + session->root + "/bin",
           "PACK_AUDIO=stream:" + session->audio_socket, "PACK_SCREEN=" + config.screen};
  }
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    *error = std::string("cannot start a terminal: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    closefrom(3);
    std::string fill_error;
    if (!fill_drive(config, *session, &fill_error)) {
      dprintf(STDERR_FILENO, "pack-web: %s\r\n", fill_error.c_str());
      _exit(127);
    }
    const Limits& l = config.limits;
    set_limit(RLIMIT_AS, l.memory_bytes);
    set_limit(RLIMIT_CPU, l.cpu_seconds);
    set_limit(RLIMIT_FSIZE, l.file_bytes);
    set_limit(RLIMIT_CORE, 0);
    if (geteuid() == 0) {
      if (setgroups(0, nullptr) != 0) child_fail("setgroups");
      if (setgid(session->gid) != 0) child_fail("setgid");
      if (setuid(session->uid) != 0) child_fail("setuid");
    }
    // After the change of user: the count is that user's processes.
    set_limit(RLIMIT_NPROC, l.processes);
    if (chdir(dir.c_str()) != 0) child_fail("chdir");
    if (config.use_bwrap) {
      char* clean[] = {nullptr};
      environ = clean;
      execv(argv[0], argv.data());
    } else {
      execve(argv[0], argv.data(), envp.data());
    }
    child_fail(argv[0]);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  session->pid = pid;
  session->pty = master;
  return true;
}

void end_session(SessionProcess* session) {
  if (session->pid > 0) {
    kill(-session->pid, SIGKILL);
    kill(session->pid, SIGKILL);
    // Whatever else runs as the session's own user goes too.
    if (geteuid() == 0 && session->uid != 0) {
      pid_t killer = fork();
      if (killer == 0) {
        if (setuid(session->uid) == 0) kill(-1, SIGKILL);
        _exit(0);
      }
      if (killer > 0) waitpid(killer, nullptr, 0);
    }
    while (waitpid(session->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    session->pid = -1;
  }
  if (session->pty >= 0) {
    close(session->pty);
    session->pty = -1;
  }
  if (!session->root.empty()) {
    if (session->mounted) {
      // Detached at once; the kernel frees it when nothing holds it.
      umount2(session->root.c_str(), MNT_DETACH);
      session->mounted = false;
      rmdir(session->root.c_str());
    } else {
      std::error_code ec;
      fs::remove_all(session->root, ec);
    }
    session->root.clear();
  }
}

bool bwrap_works(uid_t uid, std::string* why) {
  if (access(kBwrap, X_OK) != 0) {
    *why = "bubblewrap (/usr/bin/bwrap) is not installed";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    if (geteuid() == 0 && uid != 0) {
      if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 || setuid(uid) != 0) _exit(126);
    }
    execl(kBwrap, kBwrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/usr", "/usr",
          "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64", "--symlink", "usr/bin",
          "/bin", "--proc", "/proc", "--dev", "/dev", "/usr/bin/true", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "bubblewrap cannot make a sandbox here (are user namespaces turned off?)";
    return false;
  }
  return true;
}

DriveUse drive_use(const SessionProcess& session) {
  DriveUse use;
  struct statvfs st;
  if (session.mounted && statvfs(session.root.c_str(), &st) == 0) {
    use.bytes = static_cast<uint64_t>(st.f_blocks - st.f_bfree) * st.f_frsize;
    use.files = static_cast<uint64_t>(st.f_files - st.f_ffree);
  }
  return use;
}

namespace {

// Mount points under `dir` of the drives mounted there, from the mount
// table (octal escapes as the kernel writes them: "\040" for a space).
std::vector<std::string> our_mounts(const std::string& dir) {
  std::vector<std::string> found;
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    auto dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
    std::string id, parent, devno, root, point, type, source;
    head >> id >> parent >> devno >> root >> point;
    tail >> type >> source;
    std::string unescaped;
    for (std::size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        unescaped += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        unescaped += point[i];
      }
    }
    if (type == "tmpfs" && source == kDriveSource && unescaped.starts_with(dir + "/" + kDrivePrefix))
      found.push_back(unescaped);
  }
  return found;
}

}  // namespace

bool open_drives(SandboxConfig* config, int* lock_fd, int* removed, std::string* mount_note,
                 std::string* error) {
  const std::string& dir = config->drives;
  *removed = 0;
  if (mkdir(dir.c_str(), 0711) != 0 && errno != EEXIST) {
    *error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 022) != 0) {
    *error = dir + " is not a directory of this user that only it may write";
    return false;
  }
  // The session users pass through it to their own drives.
  chmod(dir.c_str(), 0711);
  const std::string lock = dir + "/server.lock";
  *lock_fd = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (*lock_fd < 0) {
    *error = "cannot open " + lock + ": " + std::strerror(errno);
    return false;
  }
  if (flock(*lock_fd, LOCK_EX | LOCK_NB) != 0) {
    *error = "another pack-web is using " + dir;
    close(*lock_fd);
    *lock_fd = -1;
    return false;
  }
  // Held: whatever is here is an earlier server's.
  for (const std::string& point : our_mounts(dir)) {
    if (umount2(point.c_str(), MNT_DETACH) == 0) ++*removed;
  }
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kDrivePrefix)) continue;
    std::error_code gone;
    bool was_mounted_here = false;
    for (const std::string& point : our_mounts(dir)) was_mounted_here |= point == it->path().string();
    if (was_mounted_here) continue;  // still held (mounted twice): left alone
    auto count = fs::remove_all(it->path(), gone);
    if (!gone && count > 1) ++*removed;  // an empty one was a mount point, counted above
  }
  if (config->mount_drives) {
    // Can drives be file systems of their own here? (Root, or not.)
    std::string probe = dir + "/" + kDrivePrefix + "probe-XXXXXX";
    if (mkdtemp(probe.data())) {
      if (mount(kDriveSource, probe.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,nr_inodes=16") == 0) {
        umount2(probe.c_str(), MNT_DETACH);
      } else {
        *mount_note = std::string("cannot mount a file system for each drive (") + std::strerror(errno) +
                      "): the drives are plain directories, with no cap on their size";
        config->mount_drives = false;
      }
      rmdir(probe.c_str());
    }
  }
  return true;
}

bool uids_clear_of_systemd(uid_t first, int count, std::string* why) {
  struct Range {
    uint64_t low, high;
    const char* what;
  };
  static const Range ranges[] = {
      {60001, 60513, "the users of systemd-homed (60001 to 60513)"},
      {60514, 60577, "the users systemd maps for containers (60514 to 60577)"},
      {61184, 65519, "systemd's dynamic users (61184 to 65519)"},
      {65520, 65535, "nobody and the 16-bit -1 (65534, 65535)"},
      {524288, 4294967295ull, "systemd's container users (524288 and up)"},
  };
  const uint64_t low = first, high = static_cast<uint64_t>(first) + static_cast<uint64_t>(count) - 1;
  for (const Range& r : ranges) {
    if (low <= r.high && high >= r.low) {
      *why = "the session users " + std::to_string(low) + " to " + std::to_string(high) + " reach " + r.what;
      return false;
    }
  }
  return true;
}

}  // namespace web
